/*
 * Runs the shop screen: its tabs, the animated gem counter, gems for adverts and the paid random
 * unlock of a regular skin. An unlock settles its result and saves price and skin first; the
 * highlights that follow are for show. pendingSkin holds a won skin until FinishUnlock wears it
 * and raises the price count, whether the animation ends or is cut short by a new unlock,
 * disabling or destruction. Tweens of a run are kept in unlockTweens so that FinishUnlock can stop
 * them, and isRandomDone blocks a second purchase until OnTabRegular sets it again.
 */
#include "game/shop/ShopPanel.h"

#include <algorithm>

#include "engine/prefs/Prefs.h"
#include "engine/tween/Shortcuts.h"
#include "game/core/Shown.h"
#include "game/data/SaveData.h"
#include "game/data/WeightedPick.h"
#include "game/level/AudioManager.h"
#include "game/online/HomeScreen.h"
#include "game/online/RewardLedger.h"
#include "game/screens/HomePanel.h"
#include "game/screens/PanelFields.h"
#include "game/screens/UIManagerSystem.h"
#include "game/shop/ItemRegular.h"

namespace game {

using engine::Ease;
using engine::Ref;
namespace tween = engine::tween;

namespace {

constexpr engine::Color kTabActive{1, 1, 1, 1};
constexpr engine::Color kTabIdle{0.5f, 0.5f, 0.5f, 1};
constexpr float kHighlightScale = 1.2f;

void ClickSound() {
    if (auto* audio = AudioManager::Instance()) {
        audio->ButtonClickSound();
    }
}

// The listener holds a reference and not a bare pointer, so a tap that comes after the panel is
// gone does nothing.
void Bind(const Ref<RippleButton>& button, ShopPanel* shop, void (ShopPanel::*handler)()) {
    if (!button) {
        return;
    }
    button->onClick.AddListener([ref = Ref<ShopPanel>(shop), handler] {
        if (ShopPanel* s = ref.Get()) {
            (s->*handler)();
        }
    });
}

void Tint(const Ref<RippleButton>& tab, bool active) {
    if (!tab) {
        return;
    }
    if (auto* image = tab->gameObject().GetComponent<engine::Image>()) {
        image->SetColor(active ? kTabActive : kTabIdle);
    }
}

void SetMarker(ItemRegular* row, bool shown) {
    if (row != nullptr) {
        SetShown(row->Current(), shown);
    }
}

}  // namespace

// The count rises in FinishUnlock and not at the purchase, so the counter goes on showing the old
// price while the highlights run: at a count of 3 the text holds three price steps until the
// reveal, then four.
int ShopPanel::UnlockPrice() {
    return SaveData::CountUnlockRegular() * kUnlockPricePerStep;
}

std::string ShopPanel::GemPriceText(int gems, int price) {
    return std::to_string(gems) + "/" + std::to_string(price);
}

void ShopPanel::Awake() {
    if (!instance) {
        instance = Ref<ShopPanel>(this);
    }
    Bind(tabRegular, this, &ShopPanel::OnTabRegular);
    Bind(tabPremium, this, &ShopPanel::OnTabPremium);
    Bind(tabPrizeRoom, this, &ShopPanel::OnTabPrizeRoom);
    Bind(closeButton, this, &ShopPanel::OnClose);
    Bind(btnUnlockRandom, this, &ShopPanel::UnlockRandomSkin);
    Bind(btnGetGemByAds, this, &ShopPanel::GetGemByAds);
}

void ShopPanel::OnDestroy() {
    FinishUnlock();
    if (instance.Get() == this) {
        instance.Reset();
    }
}

void ShopPanel::OnEnable() {
    OnTabRegular();
}

void ShopPanel::OnDisable() {
    FinishUnlock();
    if (counterRoutine) {
        StopCoroutine(counterRoutine);
        counterRoutine = {};
    }
}

void ShopPanel::ShowTab(int tab) {
    SetShown(objRegular, tab == 0);
    SetShown(objPremium, tab == 1);
    SetShown(objPrizeRoom, tab == 2);
    SetShown(botRegular, tab == 0);
    SetShown(botPrizeRoom, tab == 2);
    Tint(tabRegular, tab == 0);
    Tint(tabPremium, tab == 1);
    Tint(tabPrizeRoom, tab == 2);
}

void ShopPanel::OnTabRegular() {
    ClickSound();
    // RefreshLater comes here at the end of a run, which opens the unlock button again. A tap on
    // the tab during a run opens it early.
    isRandomDone = true;
    const int gems = SaveData::Gem();
    if (textGemUnlockRandom) {
        textGemUnlockRandom->SetText(GemPriceText(gems, UnlockPrice()));
    }
    if (prizeAds) {
        prizeAds->SetText("+" + std::to_string(AdvertPrize()));
    }
    ShowTab(0);
    StartCounter(gems);
}

void ShopPanel::OnTabPremium() {
    ClickSound();
    ShowTab(1);
}

void ShopPanel::OnTabPrizeRoom() {
    ClickSound();
    ShowTab(2);
}

void ShopPanel::OnClose() {
    ClickSound();
    Hide({});
    if (auto* manager = UIManagerSystem::Instance()) {
        manager->Show<HomePanel>({}, UIManagerSystem::ShowType::KeepCurrent);
    }
}

void ShopPanel::StartCounter(int target) {
    if (counterRoutine) {
        // Two counters at once would write different amounts to the same text.
        StopCoroutine(counterRoutine);
    }
    counterRoutine = StartCoroutine(IETextCounter(CurrentValue, target));
}

engine::Coroutine ShopPanel::IETextCounter(int current, int target) {
    float t = 0;
    while (t < kCounterSeconds) {
        if (textGemUnlockRandom) {
            // Linear between the two amounts: from 100 to 50, half the time gives 75. The cast
            // below drops the fraction.
            const float shown = static_cast<float>(current) +
                                static_cast<float>(target - current) * (t / kCounterSeconds);
            textGemUnlockRandom->SetText(GemPriceText(static_cast<int>(shown), UnlockPrice()));
        }
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
    }
    // The loop ends without showing the exact target, so the saved balance is written here.
    // CurrentValue is set at this point and not during the count, so after a counter stopped early
    // the next one starts from the earlier amount.
    CurrentValue = SaveData::Gem();
    if (textGemUnlockRandom) {
        textGemUnlockRandom->SetText(GemPriceText(CurrentValue, UnlockPrice()));
    }
    counterRoutine = {};
}

void ShopPanel::GetGemByAds() {
    ClickSound();
    if (HomeScreen* ads = HomeScreen::instance()) {
        ads->ShowRewardedAd();
        RewardLedger::SetPendingCode(kRewardCode);
    }
}

int ShopPanel::AdvertPrize() {
    return SaveData::CountGetGemAds() * kGemsPerAdvert;
}

void ShopPanel::RegisterRewardReceiver() {
    RewardReceiver receiver;
    receiver.pay = [] {
        ShopPanel* shop = instance.Get();
        if (shop == nullptr) {
            return false;
        }
        shop->AddGems();
        return true;
    };
    // The prize grows within a run; a reward left unpaid by a killed run pays the prize it was
    // earned at.
    receiver.value = [] { return AdvertPrize(); };
    // A negative stored value is raised to 0, so recovery does not take gems away; the advert
    // count stays as it is.
    receiver.recover = [](int gems) { SaveData::SetGem(SaveData::Gem() + std::max(gems, 0)); };
    RewardLedger::SetReceiver(kRewardCode, std::move(receiver));
}

void ShopPanel::AddGems() {
    // Paid before the count rises, so the player gets the amount on the button: at a count of 2
    // this adds two times kGemsPerAdvert, and the button then offers three.
    SaveData::SetGem(SaveData::Gem() + AdvertPrize());
    SaveData::SetCountGetGemAds(SaveData::CountGetGemAds() + 1);
    OnTabRegular();
}

int ShopPanel::GetResult(int resultRandom) const {
    return WeightedPick(percentage, resultRandom);
}

ItemRegular* ShopPanel::RowAt(int position) const {
    engine::Transform* content = contentRegular.Get();
    if (content == nullptr || position < 0 || position >= content->childCount()) {
        return nullptr;
    }
    return content->GetChild(position)->gameObject().GetComponent<ItemRegular>();
}

void ShopPanel::UnlockRandomSkin() {
    ClickSound();
    const int price = UnlockPrice();
    ShopContainer* lists = container.Get();
    if (!isRandomDone || SaveData::Gem() < price || lists == nullptr) {
        return;
    }
    const std::vector<SkinsData>& regular = lists->ListSkinRegular();
    listSkinLock.clear();
    percentage.clear();
    maxRandom = 0;
    // Positions and weights are collected side by side, so an index into one fits the other. With
    // five skins of which positions 1 and 3 are owned, listSkinLock is 0, 2, 4; weights of 10, 30
    // and 60 make maxRandom 100 and the draw 0 to 99.
    for (int i = 0; i < static_cast<int>(regular.size()); ++i) {
        if (!SaveData::SkinOwned(regular[i].id)) {
            listSkinLock.push_back(i);
            percentage.push_back(regular[i].valuePercent);
            maxRandom += regular[i].valuePercent;
        }
    }
    if (listSkinLock.empty()) {
        return;
    }
    FinishUnlock();  // a run still showing (the regular tab was tapped during it)
    isRandomDone = false;
    // The result is fixed before any animation.
    const int r = maxRandom > 0 ? engine::Random::Shared().RangeInt(0, maxRandom - 1) : 0;
    // GetResult gives an index into percentage, which listSkinLock turns into a row position:
    // index 1 of 0, 2, 4 is row 2.
    resultPosition = listSkinLock[GetResult(r)];
    const int won = regular[resultPosition].id;
    {
        // The price and the skin reach the saved file together.
        engine::PrefsBatch together;
        SaveData::SetGem(SaveData::Gem() - price);
        SaveData::BuySkin(won);
    }
    // Set after the FinishUnlock call above, which resets it to -1; from here on FinishUnlock has
    // this skin to wear.
    pendingSkin = won;
    StartCounter(SaveData::Gem());

    const Ref<ShopPanel> self(this);
    // A lone locked skin gets a single pulse, since Highlight looks for a row other than the
    // previous one and would loop without end.
    if (listSkinLock.size() == 1) {
        ItemRegular* row = RowAt(resultPosition);
        if (row == nullptr) {
            RevealResult();
            return;
        }
        unlockTweens.push_back(tween::Scale(row->transform(), kHighlightScale, kScaleSeconds)
                                   .SetEase(Ease::Flash)
                                   .SetIgnoreTimeScale()
                                   .OnComplete([self, rowRef = Ref<ItemRegular>(row)] {
                                       if (rowRef) {
                                           rowRef->transform().SetLocalScale({1, 1, 1});
                                       }
                                       if (self) {
                                           self->RevealResult();
                                       }
                                   }));
        return;
    }
    previousPick = 0;
    // All steps are scheduled at once, step 0 without delay and step 3 after three intervals, and
    // stored so that FinishUnlock can cancel those still waiting.
    for (int step = 0; step < kHighlightSteps; ++step) {
        unlockTweens.push_back(
            tween::DelayedCall(static_cast<float>(step) * kHighlightInterval, [self, step] {
                if (self) {
                    self->Highlight(step);
                }
            }));
    }
}

void ShopPanel::Highlight(int step) {
    if (listSkinLock.empty()) {
        return;
    }
    // A new row every step: the previous pick starts at position 0, so the first step never
    // lands on the first regular skin.
    engine::Random& random = engine::Random::Shared();
    const int last = static_cast<int>(listSkinLock.size()) - 1;
    int pick = listSkinLock[random.RangeInt(0, last)];
    // Ends because at least two positions are locked here: with 2 and 5, a previous pick of 2
    // leaves 5.
    while (pick == previousPick) {
        pick = listSkinLock[random.RangeInt(0, last)];
    }
    previousPick = pick;
    ItemRegular* row = RowAt(pick);
    const bool isLast = step == kHighlightSteps - 1;
    const Ref<ShopPanel> self(this);
    if (row == nullptr) {
        // The last step has to reveal even without a row, or the run would not end by itself.
        if (isLast) {
            RevealResult();
        }
        return;
    }
    SetMarker(row, true);
    unlockTweens.push_back(tween::Scale(row->transform(), kHighlightScale, kScaleSeconds)
                               .SetEase(Ease::Flash)
                               .SetIgnoreTimeScale()
                               .OnComplete([self, rowRef = Ref<ItemRegular>(row), isLast] {
                                   if (ItemRegular* r = rowRef.Get()) {
                                       r->transform().SetLocalScale({1, 1, 1});
                                       SetMarker(r, false);
                                   }
                                   if (self && isLast) {
                                       self->RevealResult();
                                   }
                               }));
}

void ShopPanel::RevealResult() {
    SetMarker(RowAt(resultPosition), true);
    // FinishUnlock empties unlockTweens, so RefreshLater has to follow it; the other way round the
    // refresh would be killed with the highlights.
    FinishUnlock();
    RefreshLater();
}

void ShopPanel::RefreshLater() {
    unlockTweens.push_back(tween::DelayedCall(kRefreshDelay, [self = Ref<ShopPanel>(this)] {
        // Disabling the panel does not cancel this call, as FinishUnlock returns early once the
        // skin is settled, hence the check that the panel is still showing.
        if (ShopPanel* s = self.Get(); s != nullptr && s->gameObject().activeInHierarchy()) {
            if (s->container) {
                s->container->InitShop();
            }
            s->OnTabRegular();
        }
    }));
}

void ShopPanel::FinishUnlock() {
    // Reached on several paths; a second call stops here, so a won skin is counted once.
    if (pendingSkin < 0) {
        return;
    }
    const int won = pendingSkin;
    pendingSkin = -1;
    SaveData::SetCurrentSkin(won);
    SaveData::SetCountUnlockRegular(SaveData::CountUnlockRegular() + 1);
    // Cut short: stop the highlights and put the rows back; the next refresh shows the states.
    for (engine::Tween& t : unlockTweens) {
        t.Kill();
    }
    unlockTweens.clear();
    if (engine::Transform* content = contentRegular.Get()) {
        for (int i = 0; i < content->childCount(); ++i) {
            content->GetChild(i)->SetLocalScale({1, 1, 1});
        }
    }
}

}  // namespace game
