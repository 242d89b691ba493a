/*
 * Turns a tap on a star into a rating and picks the way out after a short delay. Start wires the
 * buttons once; OnEnable counts the showing and puts the pop-up back to its unrated look.
 * ButtonStarClicked reads the rating from the tapped button's name, lights that many stars and
 * schedules either the store page or the low-rating view.
 */
#include "game/screens/RateUsPopup.h"

#include <charconv>

#include "engine/platform/Platform.h"
#include "engine/settings/Settings.h"
#include "engine/tween/Shortcuts.h"
#include "game/data/SaveData.h"
#include "game/screens/HomePanel.h"
#include "game/screens/UIManagerSystem.h"

namespace game {

using engine::Ref;
namespace tween = engine::tween;

namespace {

constexpr int kHighRating = 5;
constexpr float kLowRatingDelay = 0.5f;    // [s]
constexpr float kHighRatingDelay = 0.75f;  // [s]

void Bind(const Ref<RippleButton>& button, RateUsPopup* popup, void (RateUsPopup::*handler)()) {
    if (button) {
        button->onClick.AddListener([ref = Ref<RateUsPopup>(popup), handler] {
            if (RateUsPopup* p = ref.Get()) {
                (p->*handler)();
            }
        });
    }
}

}  // namespace

void RateUsPopup::Start() {
    Bind(laterButton, this, &RateUsPopup::RateLater);
    Bind(closeButton, this, &RateUsPopup::buttonClose);
    for (const Ref<RippleButton>& star : starButtons) {
        if (!star) {
            continue;
        }
        // The name carries the rating and is copied into the handler, so renaming the object later
        // has no effect.
        star->onClick.AddListener([ref = Ref<RateUsPopup>(this), name = star->gameObject().name()] {
            if (ref) {
                ref->ButtonStarClicked(name);
            }
        });
    }
    if (link.empty()) {
        link = engine::Settings::Current().GetString("store.pageUrl");
    }
}

void RateUsPopup::OnEnable() {
    // ResultPanel::RateDue applies a different condition once this count is above 0.
    SaveData::SetCountShowRate(SaveData::CountShowRate() + 1);
    if (mainRate) {
        mainRate->SetActive(true);
    }
    if (popupLowRate) {
        popupLowRate->SetActive(false);
    }
    for (const auto& star : stars) {
        if (star) {
            star->SetActive(false);
        }
    }
}

void RateUsPopup::ButtonStarClicked(const std::string& buttonName) {
    int count = 0;
    auto [ptr, ec] =
        std::from_chars(buttonName.data(), buttonName.data() + buttonName.size(), count);
    // The whole name must be a number: "4" passes, while "Star4" does not start with a digit and
    // "4b" leaves a rest, so both are ignored.
    if (ec != std::errc() || ptr != buttonName.data() + buttonName.size()) {
        return;  // not a star button
    }
    starCount = count;
    for (std::size_t i = 0; i < stars.size(); ++i) {
        if (stars[i]) {
            stars[i]->SetActive(static_cast<int>(i) < starCount);
        }
    }
    SaveData::SetHasRateUs(true);
    Ref<RateUsPopup> ref(this);
    if (starCount >= kHighRating) {
        // The pop-up may be gone when the delay ends, so the handle is tested first. With an empty
        // link the player still gets home and no page opens.
        tween::DelayedCall(kHighRatingDelay, [ref] {
            if (RateUsPopup* popup = ref.Get()) {
                popup->Hide({});
                popup->GoHome();
                if (!popup->link.empty()) {
                    engine::Platform::OpenUrl(popup->link);
                }
            }
        });
    } else {
        tween::DelayedCall(kLowRatingDelay, [ref] {
            if (RateUsPopup* popup = ref.Get()) {
                if (popup->popupLowRate) {
                    popup->popupLowRate->SetActive(true);
                }
                if (popup->mainRate) {
                    popup->mainRate->SetActive(false);
                }
            }
        });
    }
}

void RateUsPopup::GoHome() {
    if (auto* manager = UIManagerSystem::Instance()) {
        manager->Show<HomePanel>({}, UIManagerSystem::ShowType::KeepCurrent);
    }
}

void RateUsPopup::RateLater() {
    // Unlike buttonClose, this clears the saved flag, even when a low rating has just set it.
    SaveData::SetHasRateUs(false);
    GoHome();
    Hide({});
}

void RateUsPopup::buttonClose() {
    GoHome();
    Hide({});
}

}  // namespace game
