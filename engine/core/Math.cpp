/*
 * Rotation, angle, interpolation and smoothing helpers over glm types, followed by a seeded random
 * source. Callers pass and receive angles in degrees; radians appear only around the trigonometric
 * calls. The random draws share one engine member, so each draw shifts the results of later ones,
 * while Fork works on a copy and leaves its parent's sequence alone.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <random>

#include "engine/log/Log.h"

namespace engine {
namespace math {
namespace {
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

// One step is enough because the inputs come from asin and atan2 and lie within -180..180. The
// band is about 0.0057 degrees: -90 becomes 270, while -0.001 stays as it is, so rounding noise
// around zero does not jump to nearly 360.
float WrapEuler(float degrees) {
    // A component just below zero reads as the same angle plus 360, one just below 360 as
    // itself minus 360, so negative angles are never reported.
    constexpr float kBand = 0.0001f * kRadToDeg;
    if (degrees < -kBand) {
        degrees += 360.0f;
    } else if (degrees > 360.0f - kBand) {
        degrees -= 360.0f;
    }
    return degrees;
}
}  // namespace

Quat Euler(const Vec3& degrees) {
    const Quat qx = glm::angleAxis(degrees.x * kDegToRad, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(degrees.y * kDegToRad, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(degrees.z * kDegToRad, Vec3(0, 0, 1));
    // Applied to a vector, this turns about z first, then x, then y. EulerAngles reads its matrix
    // entries on the basis of this order, so the two must change together.
    return qy * qx * qz;
}

Vec3 EulerAngles(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    auto at = [&](int row, int col) { return m[col][row]; };
    // For the y * x * z order this entry is minus the sine of x. Rounding can push it slightly
    // past 1, where asin would return NaN, hence the clamp.
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    if (std::abs(sx) < 0.9999999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // With x at 90 or -90 degrees, y and z turn about the same axis and cannot be told apart.
        // z is fixed at 0 and y takes the whole turn: Euler(90, 30, 10) reads back as about (90,
        // 20, 0).
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return {WrapEuler(x * kRadToDeg), WrapEuler(y * kRadToDeg), WrapEuler(z * kRadToDeg)};
}

// The dot product is the cosine of half the angle, and its sign is dropped because q and -q are
// the same rotation. Angles below roughly 0.16 degrees count as 0, which makes RotateTowards
// finish exactly on its target.
float Angle(const Quat& a, const Quat& b) {
    const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) {
        return to;
    }
    const float t = std::min(1.0f, maxDegrees / angle);
    Quat target = to;
    if (glm::dot(from, to) < 0) {
        // The negated quaternion is the same rotation but lies on the shorter arc from the start.
        target = -to;
    }
    return glm::normalize(glm::slerp(from, target, t));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    if (glm::dot(forward, forward) < 1e-12f) {
        log::Warning("[Math] LookRotation with a zero forward vector");
        return Quat(1, 0, 0, 0);
    }
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    // up is parallel to forward, or zero, so it gives no sideways direction. The x axis stands in
    // for it, and the z axis does when forward itself runs along x.
    if (glm::dot(r, r) < 1e-12f) {
        r = glm::cross(Vec3(1, 0, 0), f);
        if (glm::dot(r, r) < 1e-12f) {
            r = glm::cross(Vec3(0, 0, 1), f);
        }
    }
    r = glm::normalize(r);
    // up is only a hint: the final up axis is rebuilt from f and r so that the three columns are
    // perpendicular.
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;  // columns: the rotation maps x to r, y to u, z to f
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat target = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(glm::slerp(a, target, t));
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 v = target - current;
    const float sq = glm::dot(v, v);
    // Squaring would hide the sign of maxDelta, so it is tested separately: a negative value moves
    // away from the target instead of snapping to it.
    if (sq == 0.0f || (maxDelta >= 0 && sq <= maxDelta * maxDelta)) {
        return target;
    }
    return current + v / std::sqrt(sq) * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}

float Angle(const Vec3& from, const Vec3& to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) {
        return 0.0f;
    }
    return std::acos(std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * kRadToDeg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    // A zero product counts as positive, so opposite vectors give 180, not -180.
    const float s = glm::dot(axis, glm::cross(from, to)) >= 0 ? 1.0f : -1.0f;
    return Angle(from, to) * s;
}

float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float InverseLerp(float a, float b, float v) {
    // Also works for descending ranges: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75. An empty
    // range gives 0 instead of dividing by zero.
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

// floor rounds down, so negative input wraps upwards: Repeat(-30, 360) is -30 + 360 = 330. The
// clamp absorbs rounding at the ends; length must be positive.
float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Folds a wrap of twice the length: PingPong(5, 3) wraps to 5 within 6, then gives 3 - |5 - 3| =
// 1.
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::abs(t - length);
}

// The shortest signed turn: from 350 to 10 it is 20, from 10 to 350 it is -20, and an exact half
// turn stays +180.
float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}

float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: going from 350 to 10 ends at 370.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Sign(float f) {
    return f >= 0 ? 1.0f : -1.0f;
}

float Round(float f) {
    // Halves go to the even neighbour, as the default floating-point rounding mode does.
    const int previous = std::fegetround();
    // nearbyint obeys the thread's current rounding mode, so the mode is set for this one call and
    // then put back. 2.5 gives 2 and 3.5 gives 4.
    std::fesetround(FE_TONEAREST);
    const float r = std::nearbyint(f);
    std::fesetround(previous);
    return r;
}

int RoundToInt(float f) {
    return static_cast<int>(Round(f));
}
int FloorToInt(float f) {
    return static_cast<int>(std::floor(f));
}
int CeilToInt(float f) {
    return static_cast<int>(std::ceil(f));
}

bool Approximately(float a, float b) {
    // The tolerance is relative for large values; the fixed floor of about 9.5e-7 takes over near
    // zero, where a relative one would shrink to nothing.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)),
                                      std::numeric_limits<float>::epsilon() * 8.0f);
}

// A critically damped spring advanced by one step. The caller keeps velocity between calls, and k
// approximates exp(-x), which keeps long steps stable.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    // Speed is limited by shortening the distance the spring sees, so target moves closer to
    // current. The real target stays in original for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * k;
    float output = target + (change + temp) * k;
    // True when the step has passed the real target, from either side. The result then lands on it
    // with zero velocity, and the deltaTime test avoids 0 / 0.
    if ((original - current > 0.0f) == (output > original)) {
        output = original;
        velocity = deltaTime > 0 ? (output - original) / deltaTime : 0.0f;
    }
    return output;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& targetIn, Vec3& velocity, float smoothTime,
                float maxSpeed, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - targetIn;
    const Vec3 original = targetIn;
    const float maxChange = maxSpeed * smoothTime;
    const float sq = glm::dot(change, change);
    // Limits the length and not each component, so the direction of travel is kept.
    if (sq > maxChange * maxChange) {
        change = change / std::sqrt(sq) * maxChange;
    }
    const Vec3 target = current - change;
    const Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * k;
    Vec3 output = target + (change + temp) * k;
    // A positive product means the output lies beyond the target as seen from the start.
    if (glm::dot(original - current, output - original) > 0) {
        output = original;
        velocity = deltaTime > 0 ? (output - original) / deltaTime : Vec3(0);
    }
    return output;
}

}  // namespace math

float Random::Range(float a, float b) {
    if (a > b) {
        std::swap(a, b);
    }
    // Both ends included: draw on a grid that reaches b exactly.
    std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
    // A float holds each integer up to 2^24 exactly, so the fraction takes evenly spaced values
    // from 0 to 1 inclusive.
    return a + (b - a) * (static_cast<float>(d(engine)) / static_cast<float>(1u << 24));
}

int Random::RangeInt(int a, int b) {
    if (a > b) {
        std::swap(a, b);
    }
    // Both ends can come up: RangeInt(1, 6) may return 6.
    std::uniform_int_distribution<int> d(a, b);
    return d(engine);
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

// Points are drawn in the enclosing square until one falls inside the circle, which keeps them
// evenly spread. The number of draws therefore varies from call to call.
Vec2 Random::InsideUnitCircle() {
    for (;;) {
        const Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) {
            return p;
        }
    }
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        const Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) {
            return p;
        }
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        const Vec3 p = InsideUnitSphere();
        const float len = glm::length(p);
        // Very short vectors are redrawn, since dividing by a length near zero would give a poor
        // or undefined direction.
        if (len > 1e-4f) {
            return p / len;
        }
    }
}

// The same state and stream give the same child. The multiplier is odd, so different streams from
// one state get different seeds; stream 0 uses the copy's next output unchanged.
Random Random::Fork(std::uint64_t stream) const {
    std::mt19937_64 copy = engine;
    return Random(copy() ^ (stream * 0x9E3779B97F4A7C15ull));
}

Random& Random::Shared() {
    // Created on first use with a fixed seed, so the same order of draws repeats from run to run.
    static Random shared(20261222);
    return shared;
}

std::uint64_t Random::SystemSeed() {
    std::random_device device;  // the kernel's random source on Linux and Android
    // Each call to the device yields 32 bits, so two are joined to fill the seed.
    const std::uint64_t high = device();
    return (high << 32) ^ device();
}

}  // namespace engine
