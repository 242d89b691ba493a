#pragma once
// A periodic attention shake: 1.5 s of shaking, 3 s of rest, again and again while the object
// is active. Reactivating the object puts it back where it stood in its first frame and starts
// the cycle over.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace game {

class AutoShake : public engine::Component {
  public:
    static constexpr float kShakeSeconds = 1.5f;  // [s]
    static constexpr float kRestSeconds = 3.0f;   // [s] between the end of a shake and the next
    static constexpr float kStrength = 25.0f;     // [position units]
    static constexpr int kVibrato = 15;
    static constexpr float kRandomness = -30.0f;  // [deg]

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Starts a shake now (stopping a running one and a pending rest).
    void Shake();

    engine::Vec3 startPos{0};
    bool isInit = false;

  private:
    void Stop();

    engine::Tween tweenShake;
    engine::Tween rest;  // the wait before the next shake
};

}  // namespace game
