#include "game/level/AutoShake.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Shortcuts.h"

namespace game {

void AutoShake::Start() {
    startPos = transform().position();
    isInit = true;
}

void AutoShake::OnEnable() {
    Shake();
    if (isInit) {
        // The shake reads its start when it first updates, so it swings around this place.
        transform().SetPosition(startPos);
    }
}

void AutoShake::OnDisable() {
    Stop();
}

void AutoShake::Stop() {
    tweenShake.Kill();
    // The rest is stopped too: a rest left running would start a shake while the object is
    // inactive, and a second cycle beside the new one once it is active again.
    rest.Kill();
}

void AutoShake::Shake() {
    Stop();
    const engine::Ref<AutoShake> self(this);
    tweenShake = engine::tween::ShakePosition(transform(), kShakeSeconds, kStrength, kVibrato,
                                              kRandomness, /*snapping=*/true, /*fadeOut=*/true)
                     .SetEase(engine::Ease::Flash)
                     .OnComplete([self] {
                         if (self) {
                             self->rest = engine::tween::DelayedCall(kRestSeconds, [self] {
                                 if (self) {
                                     self->Shake();
                                 }
                             });
                         }
                     });
}

}  // namespace game
