#pragma once
// The pickups of a level. A gem (`Token`) counts itself into the level's gem total the moment
// it appears, scatters a little and, after about half a second, flies into the character. A
// key (`Key`) lies in the level, spins, and is picked up by touch; gems and keys spilled at the
// character's death fly back to it when the player continues.

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"

namespace game {

// Flight speed of every pickup [m/s]; the authored `speed` fields are not read.
inline constexpr float kPickupFlightSpeed = 20;
// A pickup this close to the character [m] is collected.
inline constexpr float kPickupReach = 0.1f;

class Token : public engine::Component {
  public:
    // Begins the flight to the character; nothing when no active character exists.
    void StartMoving();
    // Adds this gem to the level's gems, once: when it starts, or earlier when its level is
    // left before that.
    void CountForLevel();

    void Start() override;
    void OnDestroy() override;

    float speed = 1000;

  private:
    bool counted = false;
    void StartNewGame();
    void RetryLevel();
    engine::Coroutine StartMovingAfter(float delay);
    engine::Coroutine MoveTowardsPlayer(engine::Ref<engine::Transform> player);
};

class Key : public engine::Component {
  public:
    void StartMoving();
    // True once a continue counted this key for the level: touching it then only removes it.
    bool CountedOnRetry() const { return countedOnRetry; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    engine::Tween rotate;
    float speed = 1000;

  private:
    void RetryLevel();
    engine::Coroutine StartMovingAfter(float delay);
    engine::Coroutine MoveTowardsPlayer(engine::Ref<engine::Transform> player);

    bool countedOnRetry = false;
};

}  // namespace game
