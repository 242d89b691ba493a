/*
 * Shows a short notice that slides up into place while fading in, waits, then slides on upward
 * while fading out and hides the panel. Enabling the panel starts the run, and the end of the
 * first move starts the second half. isShowing spans the whole run, so enabling the panel again
 * midway changes nothing. All tweens ignore the time scale, so the notice also plays while the
 * game is paused.
 */
#include "game/screens/NotifyPopup.h"

#include "engine/platform/Reachability.h"
#include "engine/tween/Shortcuts.h"

namespace game {

using engine::Ease;
using engine::Ref;
namespace tween = engine::tween;

namespace {

// One run lasts 1.1 s: 0.3 s in, 0.5 s at rest and 0.3 s out.
constexpr float kSlideSeconds = 0.3f;
constexpr float kStaySeconds = 0.5f;

}  // namespace

void NotifyPopup::Awake() {
    // The start and end points are computed from this saved position. The group's current position
    // would not do, since a finished run leaves it kTravel below.
    if (group) {
        restPosition = group->transform().localPosition();
    }
}

void NotifyPopup::OnEnable() {
    if (isShowing || !group) {
        return;
    }
    tweenFade.Kill();
    tweenMove.Kill();
    // The network state is read anew for each showing, so the text fits the moment the notice
    // appears.
    if (notifyContent) {
        const bool online =
            engine::ReachabilityProbe::Current() != engine::NetworkReachability::NotReachable;
        notifyContent->SetText(online ? "THE ADS IS NOT READY YET" : "NO INTERNET CONNECTION!");
    }
    isShowing = true;
    engine::CanvasGroup* g = group.Get();
    engine::Transform& t = g->transform();
    // Made transparent before it is activated, so the group does not flash at its old opacity.
    g->SetAlpha(0);
    g->gameObject().SetActive(true);
    const engine::Vec3 below = restPosition - engine::Vec3(0, kTravel, 0);
    const engine::Vec3 above = restPosition + engine::Vec3(0, kTravel, 0);
    t.SetLocalPosition(below);
    auto fade = [g](float to, float seconds) {
        return tween::Value(
                   *g, [g] { return g->alpha; }, [g](float a) { g->SetAlpha(a); }, to, seconds)
            .SetEase(Ease::Linear)
            .SetIgnoreTimeScale();
    };
    tweenFade = fade(1, kSlideSeconds);
    Ref<NotifyPopup> ref(this);
    tweenMove = tween::LocalMove(t, restPosition, kSlideSeconds)
                    .SetEase(Ease::Linear)
                    .SetIgnoreTimeScale()
                    .OnComplete([ref, fade, above, below] {
                        NotifyPopup* popup = ref.Get();
                        // `fade` works on a raw pointer to the group, so the group must be known
                        // to exist before `fade` is called again.
                        if (popup == nullptr || !popup->group) {
                            return;
                        }
                        engine::Transform& gt = popup->group->transform();
                        // The fade and the move share the same delay and duration, so the notice
                        // turns fully transparent just as it reaches its upper point.
                        popup->tweenFade = fade(0, kSlideSeconds).SetDelay(kStaySeconds);
                        popup->tweenMove = tween::LocalMove(gt, above, kSlideSeconds)
                                               .SetDelay(kStaySeconds)
                                               .SetEase(Ease::Linear)
                                               .SetIgnoreTimeScale()
                                               .OnComplete([ref, below] {
                                                   NotifyPopup* p = ref.Get();
                                                   if (p == nullptr || !p->group) {
                                                       return;
                                                   }
                                                   p->group->gameObject().SetActive(false);
                                                   p->group->transform().SetLocalPosition(below);
                                                   // Cleared before Hide, so the next time the panel is
                                                   // enabled a new run can start.
                                                   p->isShowing = false;
                                                   p->Hide({});
                                               });
                    });
}

}  // namespace game
