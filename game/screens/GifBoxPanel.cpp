/*
 * Runs a gift box from preparation to payout. `InitGift` puts the pieces back and draws the gift,
 * `OnEnable` starts the idle shake and the timer for the decline button, and `OnGetGif` saves the
 * gift before it plays the opening that leads to `Reveal`. Idle tweens and opening tweens live in
 * separate lists, so opening can stop the shake and a new gift can cancel what is left of the last
 * opening. `opened` guards against a second payout and ends the idle loop.
 */
#include "game/screens/GifBoxPanel.h"

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Shortcuts.h"
#include "game/core/Shown.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "game/data/WeightedPick.h"
#include "game/level/AudioManager.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/UIManagerSystem.h"

namespace game {

using engine::Ease;
using engine::Ref;
using engine::Vec3;
namespace tween = engine::tween;

namespace {

// Calls `step` on the panel later, when it still exists.
engine::TweenCallback Later(GifBoxPanel* panel, void (*step)(GifBoxPanel&)) {
    // `step` is a plain function pointer, so the lambdas passed in cannot capture anything and
    // reach their state through the panel argument. The reference is tested when the call comes
    // due.
    return [ref = Ref<GifBoxPanel>(panel), step] {
        if (GifBoxPanel* p = ref.Get()) {
            step(*p);
        }
    };
}

}  // namespace

void GifBoxPanel::Start() {
    if (buttonOpen) {
        buttonOpen->onClick.AddListener(Later(this, [](GifBoxPanel& p) { p.OnGetGif(); }));
    }
    if (buttonNoThank) {
        buttonNoThank->onClick.AddListener(Later(this, [](GifBoxPanel& p) { p.OnNoThank(); }));
    }
    // The resting places are remembered before an animation moves the pieces; `InitGift` puts them
    // back from here.
    if (capBox) {
        posCap = capBox->localPosition();
    }
    if (objSkin) {
        posSkin = objSkin->transform().localPosition();
    }
    if (objGemBonus) {
        posGem = objGemBonus->transform().localPosition();
    }
    if (bgSkin) {
        spriteCard = bgSkin->sprite;
    }
    // From now on the stored places and the card sprite are valid for `InitGift` to restore.
    isInit = true;
}

void GifBoxPanel::InitGift(bool giftSkin) {
    // Delayed calls from the last opening could otherwise hide the panel or change the card during
    // the new gift.
    for (engine::Tween& t : tweens) {
        t.Kill();
    }
    tweens.clear();
    opened = false;
    SetShown(buttonOpen, true);
    SetShown(objGemBonus, false);
    // Before `Start` has run the stored places are still zero, and restoring them would move the
    // pieces to the origin.
    if (isInit) {
        if (capBox) {
            capBox->SetLocalPosition(posCap);
            capBox->SetLocalEulerAngles({0, 0, 0});
        }
        if (objSkin) {
            objSkin->transform().SetLocalPosition(posSkin);
        }
        if (objGemBonus) {
            objGemBonus->transform().SetLocalPosition(posGem);
        }
        if (Box) {
            Box->SetLocalEulerAngles({0, 0, 0});
            Box->SetLocalScale({1, 1, 1});
        }
        if (bgSkin) {
            bgSkin->SetSprite(spriteCard);
        }
    }
    SetShown(iconLock, false);
    SetShown(capBox, true);
    // The card is hidden by scale zero; `Reveal` sets it back to one.
    if (objSkin) {
        objSkin->transform().SetLocalScale({0, 0, 0});
    }
    isGiftSkin = giftSkin;
    outOfSkin = false;
    if (!giftSkin) {
        valueGift = kGiftGems;
        return;
    }
    // Candidates: every skin not owned that is not won in the prize box, in catalogue order.
    std::vector<const SkinsData*> candidates;
    // `percentage` runs parallel to `candidates`: the same index means the same skin, which is how
    // the pick below finds its winner.
    percentage.clear();
    maxRandom = 0;
    if (const SkinHardData* catalogue = ResourcesData::Instance()->Skin()) {
        for (const SkinsData& skin : catalogue->SkinDatas()) {
            if (skin.skinType != SkinType::PrizeRoom && !SaveData::SkinOwned(skin.id)) {
                candidates.push_back(&skin);
                percentage.push_back(skin.valuePercent);
                maxRandom += skin.valuePercent;
            }
        }
    }
    // With no skin left the gift turns into gems. `isGiftSkin` stays true, so `OnGetGif` and
    // `Reveal` test `outOfSkin` as well.
    if (candidates.empty()) {
        valueGift = kGiftGems;
        outOfSkin = true;
        return;
    }
    // The draw is made against the total weight: weights 10 and 30 give `maxRandom` 40 and a range
    // of 0 to 39. If all weights are 0 there is no range to draw from, and r is 0.
    const int r = maxRandom > 0 ? engine::Random::Shared().RangeInt(0, maxRandom - 1) : 0;
    const SkinsData& won = *candidates[WeightedPick(percentage, r)];
    // Kept until the box is opened; nothing is saved at this point.
    rewardSkinId = won.id;
    if (iconSkin) {
        iconSkin->SetSprite(won.icon);
    }
    if (textEffectValue) {
        textEffectValue->SetText("+" + std::to_string(won.valueEffect) + "%");
    }
    if (textEffect) {
        textEffect->SetText(EffectTypeName(won.effectType));
    }
}

void GifBoxPanel::OnEnable() {
    SetShown(buttonNoThank, false);
    // Ends the timer of an earlier showing, so the button keeps its full delay this time.
    nothankTween.Kill();
    nothankTween = tween::DelayedCall(kNoThankDelay, Later(this, [](GifBoxPanel& p) {
                                          if (!p.opened) {
                                              SetShown(p.buttonNoThank, true);
                                          }
                                      }));
    DefaultShake();
}

void GifBoxPanel::OnDisable() {
    StopShake();
    nothankTween.Kill();
}

// Shakes cap and box once, then repeats through the box's completion: 0.4 s of shaking and a 1.5 s
// pause make a round of about 1.9 s. The loop hangs on `Box`, so without it the cap shakes a
// single time.
void GifBoxPanel::DefaultShake() {
    // Each round starts from upright pieces and an empty list, so finished tweens do not pile up.
    StopShake();
    if (capBox) {
        idleTweens.push_back(tween::ShakeRotation(*capBox, 0.42f, Vec3(0, 0, 25), 15)
                                 .SetEase(Ease::Flash)
                                 .SetIgnoreTimeScale());
    }
    if (Box) {
        idleTweens.push_back(tween::ShakeRotation(*Box, 0.4f, Vec3(0, 0, 30), 20)
                                 .SetEase(Ease::Flash)
                                 .SetIgnoreTimeScale()
                                 .OnComplete(Later(this, [](GifBoxPanel& p) {
                                     p.idleTweens.push_back(
                                         tween::DelayedCall(1.5f, Later(&p, [](GifBoxPanel& q) {
                                                                // The box may have been opened during the pause, and
                                                                // the idle shake must not start over the opening
                                                                // animation.
                                                                if (!q.opened) {
                                                                    q.DefaultShake();
                                                                }
                                                            })));
                                 })));
    }
}

void GifBoxPanel::StopShake() {
    for (engine::Tween& t : idleTweens) {
        t.Kill();
    }
    idleTweens.clear();
    // A shake stopped halfway leaves its piece tilted, so both are set upright again.
    if (Box) {
        Box->SetLocalEulerAngles({0, 0, 0});
    }
    if (capBox) {
        capBox->SetLocalEulerAngles({0, 0, 0});
    }
}

// Declining pays nothing and goes on to the result panel.
void GifBoxPanel::OnNoThank() {
    if (auto* audio = AudioManager::Instance()) {
        audio->ButtonClickSound();
    }
    Hide({});
    if (auto* manager = UIManagerSystem::Instance()) {
        manager->Show<ResultPanel>({}, UIManagerSystem::ShowType::KeepCurrent);
    }
}

void GifBoxPanel::OnGetGif() {
    // A second click during the animation would pay the gift again.
    if (opened) {
        return;
    }
    opened = true;
    // The idle shake turns the same box as the opening sequence, so it has to end first.
    StopShake();
    SetShown(buttonOpen, false);
    SetShown(buttonNoThank, false);
    nothankTween.Kill();
    // The gift is saved now, so that leaving or a kill during the animation keeps it.
    if (isGiftSkin && !outOfSkin) {
        // Lives to the end of this block and so spans both writes, the purchase and the change of
        // skin.
        engine::PrefsBatch together;
        SaveData::BuySkin(rewardSkinId);
        SaveData::SetCurrentSkin(rewardSkinId);
    } else {
        SaveData::SetGem(SaveData::Gem() + valueGift);
    }
    // Without the pieces to animate, the gift is shown at once; it is already saved.
    if (Box == nullptr || capBox == nullptr) {
        Reveal();
        return;
    }
    engine::Transform& box = *Box;
    engine::Transform& cap = *capBox;
    // The steps run one after another: 0.3 s squash, 0.4 s shake, 0.3 s stretch and 0.3 s for the
    // cap to lift by 200, so the gift appears after 1.3 s.
    Track(
        tween::Sequence()
            .Append(tween::ScaleY(box, 0.7f, 0.3f).SetEase(Ease::Flash))
            .Append(tween::ShakeRotation(box, 0.4f, Vec3(0, 0, 60), 45).SetEase(Ease::Flash))
            .Append(tween::ScaleY(box, 1.0f, 0.3f).SetEase(Ease::Flash))
            .Append(tween::LocalMoveY(cap, cap.localPosition().y + 200, 0.3f).SetEase(Ease::Flash))
            .SetIgnoreTimeScale()
            .OnComplete(Later(this, [](GifBoxPanel& p) {
                SetShown(p.capBox, false);
                p.Reveal();
            })));
}

// Shows what `OnGetGif` has already saved. It changes no saved data, so cutting it short costs the
// player nothing.
void GifBoxPanel::Reveal() {
    if (isGiftSkin && !outOfSkin) {
        SetShown(iconLock, true);
        if (objSkin) {
            objSkin->transform().SetLocalScale({1, 1, 1});
        }
        if (engine::Animator* a = anim.Get()) {
            const SkinHardData* catalogue = ResourcesData::Instance()->Skin();
            // The animator list is indexed by skin id, so an id outside it leaves the controller
            // as it was.
            if (catalogue != nullptr && rewardSkinId >= 0 &&
                rewardSkinId < static_cast<int>(catalogue->animators.size())) {
                a->SetController(engine::Resources::Load<engine::AnimatorController>(
                    catalogue->animators[rewardSkinId] + "/animator"));
            }
            // State names count from 1 while ids count from 0: skin 0 plays "Char_UI_Aim 1".
            a->Play("Char_UI_Aim " + std::to_string(rewardSkinId + 1));
        }
        // The lock goes and the card changes to its worn look after 1.5 s. This is display alone,
        // as the skin was put on when the box was opened.
        Track(tween::DelayedCall(1.5f, Later(this, [](GifBoxPanel& p) {
                                     SetShown(p.iconLock, false);
                                     if (p.bgSkin) {
                                         p.bgSkin->SetSprite(p.spriteEquip);
                                     }
                                 })));
        if (objSkin) {
            engine::Transform& card = objSkin->transform();
            // The card rises by 100 in 0.35 s and stays for 3.5 s, so the panel hides after about
            // 3.85 s. `InitGift` takes the rise back for the next gift.
            Track(tween::LocalMoveY(card, card.localPosition().y + 100, 0.35f)
                      .SetEase(Ease::Flash)
                      .SetIgnoreTimeScale()
                      .OnComplete(Later(this, [](GifBoxPanel& p) {
                          p.Track(tween::DelayedCall(
                              3.5f, Later(&p, [](GifBoxPanel& q) { q.Hide({}); })));
                      })));
        }
        return;
    }
    SetShown(objGemBonus, true);
    ShowEffectCoin();
    if (objGemBonus) {
        engine::Transform& card = objGemBonus->transform();
        // Hides after about 2.85 s, which leaves room for the coins: the slowest starts after 1 s
        // and flies for 0.75 s.
        Track(tween::LocalMoveY(card, card.localPosition().y + 100, 0.35f)
                  .SetEase(Ease::Flash)
                  .SetIgnoreTimeScale()
                  .OnComplete(Later(this, [](GifBoxPanel& p) {
                      p.Track(
                          tween::DelayedCall(2.5f, Later(&p, [](GifBoxPanel& q) { q.Hide({}); })));
                  })));
    }
}

void GifBoxPanel::ShowEffectCoin() {
    if (!gemTarget || !objGemBonus) {
        return;
    }
    auto& random = engine::Random::Shared();
    // Start and end are both local positions, so the flight fits the picture while card, target
    // and coins share one parent space.
    const Vec3 start = objGemBonus->transform().localPosition();
    const Vec3 end = gemTarget->localPosition();
    for (const auto& coinRef : effectCoin) {
        engine::GameObject* coin = coinRef.Get();
        if (coin == nullptr) {
            continue;
        }
        coin->SetActive(true);
        // The random offset spreads the coins around the card, and the random delay below keeps
        // them from flying as one block.
        coin->transform().SetLocalPosition(
            start + Vec3(random.Range(-100.0f, 100.0f), random.Range(-50.0f, 50.0f), 0));
        Track(tween::LocalMove(coin->transform(), end, 0.75f)
                  .SetEase(Ease::InExpo)
                  .SetDelay(random.Range(0.0f, 1.0f))
                  .SetIgnoreTimeScale()
                  .OnComplete([ref = Ref<engine::GameObject>(coin)] {
                      // The coin can be gone before its flight ends. One that arrives is hidden
                      // and put back at the origin for the next use.
                      if (ref) {
                          ref->SetActive(false);
                          ref->transform().SetLocalPosition({0, 0, 0});
                      }
                  }));
    }
}

}  // namespace game
