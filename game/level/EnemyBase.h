#pragma once
// What the armed guards (Enemy) and the tutorial guard (EnemyTut) share: the authored
// references, the patrol state, the speed-up to the fast pace and the glow. The guard tags live
// here too, in the orders the rules walk them.

#include <string>

#include "engine/core/Core.h"
#include "engine/core/Reflect.h"

namespace engine {
class Animator;
class NavMeshAgent;
class ParticleBurst;
class SpriteRenderer;
}  // namespace engine

namespace game {

class FieldOfView;

// The armed guards' tags: regular, bonus, shielded. The alarm and the character's dash list
// walk them in this order.
inline constexpr const char* kGuardTags[] = {"Enemy", "EnemyBonus", "EnemyShield"};
// The order in which the guards near an elimination hear it.
inline constexpr const char* kHearingTags[] = {"Enemy", "EnemyShield", "EnemyBonus"};
// Tagged as one of the armed guards (the tutorial guard is not).
bool IsGuardTag(const engine::GameObject& object);

class EnemyBase : public engine::Component {
  public:
    // Authored.
    engine::Ref<engine::GameObject> bullet;
    engine::Ref<engine::GameObject> parent;
    float reloadTime;  // [s] between two shots of one firing loop
    engine::Ref<engine::Transform> bulletTransform;
    engine::Ref<engine::SpriteRenderer> spriteEnemy;
    std::string deadSprite;  // resource path of the picture after death
    engine::Ref<FieldOfView> fieldOfView;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::NavMeshAgent> agent;
    bool isEnemyBonus = false;
    engine::Ref<engine::GameObject> effectSlash;  // template, spawned from the pool
    engine::Ref<engine::ParticleBurst> effectGlow;

    // Set on the first frame (never for a tutorial guard: its bounds and fast speed stay 0).
    float mapWidthMax = 0, mapHeightMax = 0, mapWidthMin = 0, mapHeightMin = 0;
    float fastSpeed = 0;
    engine::Ref<engine::Transform> player;

    bool searchingForPlayer = true;
    bool fasterPatrol = false;
    bool movingToDeathPoint = false;
    bool startedTurning = false;
    bool protectByShield = false;

  protected:
    explicit EnemyBase(float reloadTime) : reloadTime(reloadTime) {}

    // The pace factors between the fast and the slow patrol.
    static constexpr float kPaceFactor = 2.5f;   // fast speed / slow speed
    static constexpr float kTurnFactor = 0.5f;   // slow turning / fast turning
    static constexpr float kAccelFactor = 3.0f;  // fast acceleration / slow acceleration
    // Speeds are scaled by 2.5 and back; a float round trip may land a hair below the fast
    // speed, which must still count as the fast pace.
    static constexpr float kSpeedTolerance = 1e-4f;
    static constexpr float kGlowDelay = 0.5f;         // [s] real time after the first frame
    static constexpr float kAnimSpeedFactor = 0.25f;  // walk playback speed per m/s

    // To the fast pace (speed x 2.5, turning / 0.5, acceleration x 3); only from below the fast
    // speed, so it never applies twice in a row.
    void SpeedUpAgent();
    void PlayGlow();
    engine::Coroutine GlowLater();
    // The walk animation follows the agent's speed.
    void AnimateWalk();

  public:
    // Registers the shared authored fields of a guard component T.
    template <class T>
    static void SharedFields(engine::TypeBuilder<T>& t) {
        t.Field("bullet", As<T>(&EnemyBase::bullet));
        t.Field("parent", As<T>(&EnemyBase::parent));
        t.Field("reloadTime", As<T>(&EnemyBase::reloadTime));
        t.Field("bulletTransform", As<T>(&EnemyBase::bulletTransform));
        t.Field("spriteEnemy", As<T>(&EnemyBase::spriteEnemy));
        t.Field("deadSprite", As<T>(&EnemyBase::deadSprite));
        t.Field("fieldOfView", As<T>(&EnemyBase::fieldOfView));
        t.Field("animator", As<T>(&EnemyBase::animator));
        t.Field("agent", As<T>(&EnemyBase::agent));
        t.Field("isEnemyBonus", As<T>(&EnemyBase::isEnemyBonus));
        t.Field("effectSlash", As<T>(&EnemyBase::effectSlash));
        t.Field("effectGlow", As<T>(&EnemyBase::effectGlow));
    }

  private:
    template <class T, class F>
    static F T::*As(F EnemyBase::*member) {
        return member;
    }
};

}  // namespace game
