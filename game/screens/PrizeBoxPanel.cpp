/*
 * Draws the prizes of a showing up front, then hands them out in opening order, whichever chest is
 * tapped. OnEnable drives it: it advances the stored showing number, fills dataBox with the chest
 * contents, draws reward from dataBox and lets OnOpenBox set the keys and buttons. GetBox then
 * walks through reward by timeOpenBox. OnOpenBox decides between playing on, offering more keys
 * and leaving for home, from the saved key count and isGetKey.
 */
#include "game/screens/PrizeBoxPanel.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Shortcuts.h"
#include "game/core/Shown.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "game/data/WeightedPick.h"
#include "game/level/AudioManager.h"
#include "game/screens/HomePanel.h"
#include "game/screens/UIManagerSystem.h"

namespace game {

using engine::Ref;
namespace tween = engine::tween;

namespace {

constexpr int kGemStep = 25;             // gems of chest i: 25 x (i + 1)
constexpr float kChestChance = 12.5f;    // percent of each of the eight gem chests
constexpr float kHomeDelay = 0.75f;      // [s] real time after the last key
constexpr float kNoThanksDelay = 1.75f;  // [s] real time before leaving is offered

std::string Format(const char* pattern, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

}  // namespace

// The counter moves on past the end while the index is clamped: with six rewards a seventh call
// gives reward[5] again. An empty reward list makes the index -1 and yields the default, a gem
// prize worth 0.
PrizeBoxData PrizeBoxPanel::GetBox() {
    const int last = static_cast<int>(reward.size()) - 1;
    const int index = timeOpenBox < 0 ? 0 : (timeOpenBox > last ? last : timeOpenBox);
    ++timeOpenBox;
    return index >= 0 ? reward[index] : PrizeBoxData{};
}

// With six pairs, showing 6 gives 0 % 3 + 3 = 3, showing 8 gives 5 and showing 9 is back at 3. The
// cycle is fixed to indexes 3 to 5, so with four pairs showing 5 lands on 4, past the end, and -1
// says there is no pair.
int PrizeBoxPanel::PairIndex(int showing, int count) {
    int k = 0;
    if (showing < 0) {
        k = 0;
    } else if (showing < count) {
        k = showing;
    } else {
        k = (showing - count) % 3 + 3;
    }
    return k < count ? k : -1;
}

void PrizeBoxPanel::InitTimeOpenPrizeBox() {
    times.assign(PrizeBoxTimes::kPairs, TimeOpenPrizeBox{100, 100});
}

void PrizeBoxPanel::Awake() {
    skinData = Ref<SkinHardData>(ResourcesData::Instance()->Skin());
    const std::string file = std::string(PrizeBoxTimes::kPath) + ".json";
    // The empty list is the fallback for both early returns: PairIndex then gives -1 and InitPrize
    // works with chances of 0.
    times.clear();
    if (!std::filesystem::exists(engine::Resources::Root() / file)) {
        engine::log::Error("[PrizeBox] " + file +
                           " is missing: no skin chest is placed, the chests hold gems only");
        return;
    }
    auto* asset = engine::Resources::Load<PrizeBoxTimes>(PrizeBoxTimes::kPath);
    if (asset == nullptr) {
        return;  // the loader's line names the file and the problem
    }
    times = asset->times;
    if (static_cast<int>(times.size()) < PrizeBoxTimes::kPairs) {
        engine::log::Error("[PrizeBox] " + file + " holds " + std::to_string(times.size()) +
                           " chance pairs, " + std::to_string(PrizeBoxTimes::kPairs) +
                           " are needed: the showings without one hold gems only");
    }
}

void PrizeBoxPanel::Start() {
    for (const Ref<SlotPrizeBox>& slot : slots) {
        if (slot) {
            slot->SetMain(this);
        }
    }
    if (getKey) {
        getKey->onClick.AddListener([ref = Ref<PrizeBoxPanel>(this)] {
            if (ref) {
                ref->GetKeyByAds();
            }
        });
    }
    if (noThanks) {
        noThanks->onClick.AddListener([ref = Ref<PrizeBoxPanel>(this)] {
            if (ref) {
                ref->OnNoThank();
            }
        });
    }
}

void PrizeBoxPanel::OnEnable() {
    // The chests may be tapped before the panel's first frame: they know their panel now.
    for (const Ref<SlotPrizeBox>& slot : slots) {
        if (slot) {
            slot->SetMain(this);
        }
    }
    timeOpenPrize = engine::Prefs::GetInt(kShowingKey, -1) + 1;
    // Saved at once: a showing cut short by a kill is not played again.
    engine::Prefs::SetInt(kShowingKey, timeOpenPrize);
    // InitPrize copies from dataBox, so the chests must be filled first.
    InitPrizeBox();
    InitPrize();
    // Cleared before OnOpenBox reads it: left over from the last showing, it would send a player
    // without keys home instead of offering them more.
    isGetKey = false;
    for (const Ref<SlotPrizeBox>& slot : slots) {
        if (slot) {
            slot->ResetData();
        }
    }
    OnOpenBox();
}

void PrizeBoxPanel::OnDisable() {
    engine::Prefs::SetInt(kShowingKey, timeOpenPrize);
    // A timer left running would act on a closed panel: homeLater would bring up the home screen
    // over whatever is open by then.
    tweenNoThank.Kill();
    homeLater.Kill();
}

void PrizeBoxPanel::InitPrizeBox() {
    std::vector<const SkinsData*> candidates;
    percentage.clear();
    maxRandom = 0;
    if (const SkinHardData* catalogue = skinData.Get()) {
        for (const SkinsData& skin : catalogue->SkinDatas()) {
            if (skin.skinType == SkinType::PrizeRoom && !SaveData::SkinOwned(skin.id)) {
                // The two lists grow in step, so the index picked from percentage fits candidates.
                candidates.push_back(&skin);
                percentage.push_back(skin.valuePercent);
                maxRandom += skin.valuePercent;
            }
        }
    }
    dataBox.assign(kChests, PrizeBoxData{});
    for (int i = 0; i < kChests; ++i) {
        dataBox[i] = {ClassifyPrizeBox::Gem, kGemStep * (i + 1)};
    }
    if (candidates.empty()) {
        SetShown(iconSkin, false);
        return;
    }
    // The shop's weighted rule: a draw on a boundary goes to the first candidate, so the skin
    // chest always holds a skin still to win.
    const int r = maxRandom > 0 ? engine::Random::Shared().RangeInt(0, maxRandom - 1) : 0;
    const SkinsData& won = *candidates[WeightedPick(percentage, r)];
    rewardSkinId = won.id;
    if (iconSkin) {
        iconSkin->SetSprite(won.icon);
        SetShown(iconSkin, true);
    }
    dataBox[kChests - 1] = {ClassifyPrizeBox::Box, rewardSkinId};
}

void PrizeBoxPanel::InitPrize() {
    const int k = PairIndex(timeOpenPrize, static_cast<int>(times.size()));
    const TimeOpenPrizeBox t = k >= 0 ? times[k] : TimeOpenPrizeBox{};
    reward.assign(kOpenings, PrizeBoxData{});
    engine::Random& random = engine::Random::Shared();
    const float a = random.Range(0.0f, 100.0f);
    float b = 0;
    // The comparison is strict, so a chance of 0 never places the skin chest. With 40 needed, a
    // draw of 25 places it and a draw of 40 does not.
    if (t.PercentLastBox > a) {
        b = random.Range(0.0f, 100.0f);
        if (t.PercentFirstTimeOpen > b) {
            reward[0] = dataBox[kChests - 1];
        } else {
            // The second or third opening, still within one set of three keys.
            reward[random.RangeInt(1, 2)] = dataBox[kChests - 1];
        }
    }
    std::string line = "Prize box Time: " + std::to_string(timeOpenPrize) + "\n";
    line +=
        Format("Percent last chest: %g", a) + Format(", percent needed %g.\n", t.PercentLastBox);
    line += Format("Get last chest on first: %g", b) +
            Format(", percent needed %g.", t.PercentFirstTimeOpen);
    for (int i = 0; i < kOpenings; ++i) {
        // Tests the prize, not the place: with no skin left to win, the placed prize is the ninth
        // chest's 225 gems and is drawn again here.
        if (reward[i].TypePrize == ClassifyPrizeBox::Box) {
            continue;
        }
        const float c = random.Range(0.0f, 100.0f);
        int j = 0;
        // The eight gem chests share the range, 8 x 12.5 = 100. A draw of 30 leaves 17.5, then 5,
        // so j is 2 and the prize is 75 gems. A draw of 100 stops at 12.5 with j at 7, so the
        // ninth chest is never drawn.
        for (float left = c; left > kChestChance; left -= kChestChance) {
            ++j;
        }
        reward[i] = dataBox[j];
        line += "\nBox: " + std::to_string(i) + ":" + Format("Random percent: %.2f%%. ", c) +
                "=> Chest " + std::to_string(j) + " ";
    }
    timeOpenBox = 0;
    engine::log::Info(line);
}

void PrizeBoxPanel::OnOpenBox() {
    const int keys = SaveData::Key();
    for (int i = 0; i < static_cast<int>(keyObj.size()); ++i) {
        SetShown(keyObj[i], keys > i);
    }
    if (keys > 0) {
        SetShown(groupKey, true);
        SetShown(getKey, false);
        SetShown(noThanks, false);
        return;
    }
    // No keys are left and the extra set was already taken, so the panel leaves by itself. Two
    // sets of three keys match the six drawn openings.
    if (isGetKey) {
        homeLater.Kill();
        homeLater = tween::DelayedCall(kHomeDelay, [ref = Ref<PrizeBoxPanel>(this)] {
            if (ref) {
                ref->GoHome();
            }
        });
        return;
    }
    SetShown(groupKey, false);
    SetShown(getKey, true);
    tweenNoThank.Kill();
    tweenNoThank = tween::DelayedCall(kNoThanksDelay, [ref = Ref<PrizeBoxPanel>(this)] {
        if (ref) {
            SetShown(ref->noThanks, true);
        }
    });
}

void PrizeBoxPanel::GetKeyByAds() {
    if (auto* audio = AudioManager::Instance()) {
        audio->ButtonClickSound();
    }
    tweenNoThank.Kill();
    SaveData::SetKey(kKeys);
    OnOpenBox();
    // OnOpenBox has just seen three keys and did not read this flag; from now on, running out of
    // keys leads home.
    isGetKey = true;
}

void PrizeBoxPanel::OnNoThank() {
    if (auto* audio = AudioManager::Instance()) {
        audio->ButtonClickSound();
    }
    GoHome();
}

void PrizeBoxPanel::GoHome() {
    Hide({});
    if (auto* manager = UIManagerSystem::Instance()) {
        manager->Show<HomePanel>({}, UIManagerSystem::ShowType::KeepCurrent);
    }
}

}  // namespace game
