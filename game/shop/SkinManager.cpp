/*
 * Turns a press on one of the selector's buttons into a purchase or a change of skin, with the
 * saved keys as the only record of what is owned and chosen. Awake binds the buttons to Choose,
 * which checks the tokens, writes the keys and then calls SkinCheck to redraw the selector and
 * dress the character from them. Start runs the same SkinCheck, so the first display and later
 * ones follow one path.
 */
#include "game/shop/SkinManager.h"

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Shortcuts.h"
#include "game/level/AudioManager.h"
#include "game/level/RewardButton.h"
#include "game/level/ScoreManager.h"

namespace game {

namespace {

constexpr engine::Color kUnlockedTint{1, 1, 1, 1};

// Gives null both for a position outside the list and for an empty reference, so a layout with
// fewer than four entries is simply skipped at the missing ones.
template <class T>
T* At(const std::vector<engine::Ref<T>>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index].Get() : nullptr;
}

}  // namespace

std::string SkinManager::UnlockedKey(int n) {
    return "Skin" + std::to_string(n) + "Unlocked";
}

bool SkinManager::IsUnlocked(int n) {
    return engine::Prefs::GetInt(UnlockedKey(n), 0) == 1;
}

void SkinManager::Awake() {
    for (int i = 0; i < static_cast<int>(buttons.size()) && i < kSkinCount; ++i) {
        if (RippleButton* button = buttons[i].Get()) {
            // The listener holds a Ref and looks it up on each press, so a press after the
            // selector is gone does nothing. Button 0 is bound to skin 1.
            button->onClick.AddListener([self = engine::Ref<SkinManager>(this), n = i + 1] {
                if (SkinManager* s = self.Get()) {
                    s->Choose(n);
                }
            });
        }
    }
}

void SkinManager::Start() {
    // Written before SkinCheck so that skin 1 already shows as unlocked, with its price hidden, on
    // the first pass.
    engine::Prefs::SetInt(UnlockedKey(1), 1);
    SkinCheck();
    for (int i = 0; i < kSkinCount; ++i) {
        if (engine::Text* price = At(requiredTokenTexts, i)) {
            price->SetText(std::to_string(StaticVariables::requiredTokensToUnlock[i]));
        }
    }
}

void SkinManager::OnDisable() {
    // Killing messageHide also cancels the call that would hide the message, so it is hidden here;
    // otherwise it would still be showing when the selector is enabled again.
    messageTween.Kill();
    messageHide.Kill();
    if (notEnoughTokensText) {
        notEnoughTokensText->SetActive(false);
    }
}

void SkinManager::SkinCheck() {
    for (int n = 1; n <= kSkinCount; ++n) {
        if (!IsUnlocked(n)) {
            continue;
        }
        if (engine::Image* image = At(players, n - 1)) {
            image->SetColor(kUnlockedTint);
        }
        if (engine::Text* price = At(requiredTokenTexts, n - 1)) {
            price->gameObject().SetActive(false);
        }
    }
    const int k = engine::Prefs::GetInt(kChosenKey, 0);
    engine::GameObject* dressed = character.Get();
    if (dressed == nullptr) {
        return;
    }
    if (k < 0 || k >= static_cast<int>(skins.size())) {
        engine::log::Warning(
            "[SkinManager] \"Skin\" holds " + std::to_string(k) +
            ", which is none of the selector's skins; the character stays as it is");
        return;
    }
    if (auto* image = dressed->GetComponent<engine::Image>()) {
        image->SetSprite(skins[k]);
    }
    if (auto* sprite = dressed->GetComponent<engine::SpriteRenderer>()) {
        sprite->SetSprite(skins[k]);
    }
    // A missing animation set leaves the animator with its current one, although the picture has
    // already changed.
    engine::AnimatorController* set = At(animators, k);
    if (auto* animator = dressed->GetComponent<engine::Animator>(); animator && set) {
        animator->SetController(set);
    }
}

void SkinManager::Choose(int n) {
    if (n < 1 || n > kSkinCount) {
        return;
    }
    const int price = StaticVariables::requiredTokensToUnlock[n - 1];
    AudioManager* audio = AudioManager::Instance();
    if (!IsUnlocked(n)) {
        // A count equal to the price is enough: 50 tokens buy a skin priced at 50 and leave 0.
        if (ScoreManager::Token() < price) {
            ShowNotEnough();
            if (audio != nullptr) {
                audio->NotEnoughTokenSound();
            }
            return;
        }
        // The skin and its price reach the saved file together.
        engine::PrefsBatch together;
        engine::Prefs::SetInt(UnlockedKey(n), 1);
        if (ScoreManager* score = ScoreManager::Instance()) {
            score->DecrementToken(price, false);
        } else {
            // Without a ScoreManager in the scene the price is taken straight from the saved
            // count, so the skin is still paid for.
            engine::Prefs::SetInt(ScoreManager::kTokenKey, ScoreManager::Token() - price);
        }
    }
    engine::Prefs::SetInt(kChosenKey, n - 1);
    SkinCheck();
    if (audio != nullptr) {
        audio->SkinSwitchSound();
    }
}

void SkinManager::ShowNotEnough() {
    engine::GameObject* message = notEnoughTokensText.Get();
    if (message == nullptr) {
        return;
    }
    // A second press during the message restarts it: the old hide call would cut the new message
    // short, and a jump stopped halfway could leave the scale off 1, hence the reset below.
    messageTween.Kill();
    messageHide.Kill();
    message->SetActive(true);
    message->transform().SetLocalScale({1, 1, 1});
    messageTween =
        engine::tween::PunchScale(message->transform(), {0.2f, 0.2f, 0}, 0.4f).SetIgnoreTimeScale();
    messageHide = engine::tween::DelayedCall(kMessageSeconds, [ref = notEnoughTokensText] {
        if (engine::GameObject* m = ref.Get()) {
            m->SetActive(false);
        }
    });
}

}  // namespace game
