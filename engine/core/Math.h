#pragma once
// Maths helpers with the engine's conventions: left-handed, y up, z forward, angles in degrees,
// Euler angles applied z, then x, then y (q = qY * qX * qZ), Euler read back in [0, 360).

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <random>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Color = glm::vec4;  // r, g, b, a in [0, 1]

namespace math {

constexpr float kEpsilon = 1.17549435e-38f;

Quat Euler(const Vec3& degrees);
Vec3 EulerAngles(const Quat& q);            // each component in [0, 360)
float Angle(const Quat& a, const Quat& b);  // degrees
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped, shorter arc

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);
float Angle(const Vec3& from, const Vec3& to);  // degrees in [0, 180]
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
float Distance(const Vec3& a, const Vec3& b);

float Clamp01(float v);
float Clamp(float v, float lo, float hi);  // checks lo first
int Clamp(int v, int lo, int hi);
float Lerp(float a, float b, float t);  // t clamped
float InverseLerp(float a, float b, float v);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float Repeat(float t, float length);
float PingPong(float t, float length);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float Sign(float f);      // Sign(0) = 1
int RoundToInt(float f);  // halves to the even neighbour
float Round(float f);
int FloorToInt(float f);
int CeilToInt(float f);
bool Approximately(float a, float b);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float maxSpeed, float deltaTime);

}  // namespace math

// Seeded random numbers. Both ends of a range are included, for floats and for integers.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : engine(seed) {}
    void Seed(std::uint64_t seed) { engine.seed(seed); }
    float Range(float a, float b);  // [min, max]
    int RangeInt(int a, int b);     // a..b, both included
    float Value();                  // [0, 1]
    Vec2 InsideUnitCircle();
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();

    // A generator of its own whose seed comes from this one's state and `stream`, leaving this
    // one untouched: a subsystem draws from the launch's seed without shifting the numbers that
    // everything else draws from the shared generator.
    Random Fork(std::uint64_t stream) const;

    // The game's shared generator. It starts from a fixed seed; the game seeds it once at launch
    // (from SystemSeed() unless a run must repeat), tests and tools seed it themselves.
    static Random& Shared();
    // A seed from the operating system's random source, different on every call.
    static std::uint64_t SystemSeed();

  private:
    std::mt19937_64 engine;
};

}  // namespace engine
