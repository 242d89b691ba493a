/*
 * Keeps the player's progress in the preferences store and connects it with the skin catalogue and
 * the mission pools. Counters go straight to the store, while the skin record and the mission
 * slots are held in memory and written back as JSON text. LoadAtLaunch prepares gems and skins;
 * missions need a separate LoadMissionData call. Buying or wearing a skin saves at once, whereas
 * InsertMission leaves saving to its caller.
 */
#include "game/data/SaveData.h"

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/core/EventDispatcher.h"
#include "game/data/ResourcesData.h"

namespace game {

using engine::Prefs;

int SaveData::LevelUnlocked() {
    return Prefs::GetInt(levelUnlocked, 0);
}
void SaveData::SetLevelUnlocked(int value) {
    Prefs::SetInt(levelUnlocked, value);
}

int SaveData::Gem() {
    return Prefs::GetInt(gem, 0);
}
void SaveData::SetGem(int value) {
    Prefs::SetInt(gem, value);
    // Dispatched after the write, so a listener that calls Gem() reads the new total.
    EventDispatcher::Instance()->Dispatch(EventKey::GemChange(value));
}

int SaveData::Key() {
    return Prefs::GetInt(key, 0);
}
void SaveData::SetKey(int value) {
    Prefs::SetInt(key, value);
}

int SaveData::LevelGemsOwed() {
    return Prefs::GetInt(levelGemsOwed, 0);
}
void SaveData::SetLevelGemsOwed(int value) {
    if (value > 0) {
        Prefs::SetInt(levelGemsOwed, value);
    } else {
        // Negative values land here too, and the missing key then reads as 0.
        Prefs::DeleteKey(levelGemsOwed);
    }
}

void SaveData::PayLevelGemsOwed() {
    const int owed = LevelGemsOwed();
    if (owed <= 0) {
        return;
    }
    engine::log::Info("SaveData: adding the " + std::to_string(owed) +
                      " gems of a won level the last run ended before collecting");
    // Holds both writes for one commit. If they were committed apart, a run ending between them
    // would add the same gems again at the next start. With 100 saved and 15 owed, the store goes
    // to 115 and nothing owed in one step, and a second call returns early.
    engine::PrefsBatch payment;
    SetGem(Gem() + owed);
    SetLevelGemsOwed(0);
}

bool SaveData::HasRateUs() {
    return Prefs::GetInt(hasRate, 0) > 0;
}
void SaveData::SetHasRateUs(bool value) {
    Prefs::SetInt(hasRate, value ? 1 : 0);
}

int SaveData::CountShowRate() {
    return Prefs::GetInt(counShowRate, 0);
}
void SaveData::SetCountShowRate(int value) {
    Prefs::SetInt(counShowRate, value);
}

int SaveData::CountWinRate() {
    return Prefs::GetInt(counWinRate, 0);
}
void SaveData::SetCountWinRate(int value) {
    Prefs::SetInt(counWinRate, value);
}

// Each skin has its own key: id 7 is stored under "Premium7".
int SaveData::GetPremiumSkinAds(int indexSkin) {
    return Prefs::GetInt(premiumKeyPrefix + std::to_string(indexSkin), 0);
}
void SaveData::SetPremiumSkinAds(int idSkin, int value) {
    Prefs::SetInt(premiumKeyPrefix + std::to_string(idSkin), value);
}

SkinSoftData& SaveData::Skins() {
    // The record is loaded at game-scene start; a caller that comes earlier loads it rather
    // than find nothing.
    if (!skin) {
        LoadPlayerData();
    }
    // LoadPlayerData fills the optional on each of its paths, so there is a record to return. The
    // reference points into that optional and must not be kept across ResetRunState.
    return *skin;
}

int SaveData::GetCurrentSkin() {
    return Skins().GetCurrentSkin();
}

bool SaveData::SkinOwned(int idSkin) {
    return Skins().SkinOwned(idSkin);
}

bool SaveData::BuySkin(int idSkin) {
    if (!Skins().BuySkin(idSkin)) {
        return false;
    }
    SavePlayerData();
    return true;
}

bool SaveData::SetCurrentSkin(int idSkin) {
    if (!Skins().SetCurrentSkin(idSkin)) {
        return false;
    }
    // Reached only once the record has accepted the skin, so a refused one leaves both the effect
    // and the store unchanged.
    ApplySkinEffect(idSkin);
    SavePlayerData();
    return true;
}

void SaveData::ApplySkinEffect(int idSkin) {
    ResourcesData* resources = ResourcesData::Instance();
    SkinHardData* catalogue = resources != nullptr ? resources->Skin() : nullptr;
    const SkinsData* entry = catalogue != nullptr ? catalogue->At(idSkin) : nullptr;
    if (entry == nullptr) {
        engine::log::Warning("[SaveData] the skin catalogue has no entry " +
                             std::to_string(idSkin) + "; the worn skin gives no effect");
        // Both values are cleared so that the effect of the skin worn before does not stay in
        // force.
        valueEffect = 0;
        effectType = game::EffectType::Standard;
        return;
    }
    valueEffect = entry->valueEffect;
    effectType = entry->effectType;
}

const std::string* SaveData::GetIconSinById(int id) {
    ResourcesData* resources = ResourcesData::Instance();
    SkinHardData* catalogue = resources != nullptr ? resources->Skin() : nullptr;
    if (catalogue == nullptr) {
        return nullptr;
    }
    for (const SkinsData& entry : catalogue->SkinDatas()) {
        if (entry.id == id) {
            // Points into the catalogue asset, so it is usable only while that asset stays loaded.
            return &entry.icon;
        }
    }
    return nullptr;
}

void SaveData::SavePlayerData() {
    // Going through Skins() means that a save before any load first reads the stored record
    // instead of having nothing to write.
    Prefs::SetString(skinRecordKey, Skins().ToJson());
}

void SaveData::LoadPlayerData() {
    const std::string text = Prefs::GetString(skinRecordKey, "");
    if (text.empty()) {
        skin = SkinSoftData(0);
        return;
    }
    engine::Result<SkinSoftData> parsed = SkinSoftData::FromJson(text);
    if (parsed) {
        skin = *std::move(parsed);
        return;
    }
    engine::log::Warning("[SaveData] the saved skin record \"" + skinRecordKey +
                         "\" is not valid (" + parsed.Error() +
                         "); starting from skin 0 until a skin is bought or worn");
    skin = SkinSoftData(0);
}

void SaveData::SaveMissionData() {
    if (!missionSoftData) {
        return;
    }
    // Both records are written from the same slot list, so entry k of one belongs to entry k of
    // the other.
    Prefs::SetString(missionRecordKey, missionSoftData->ToJson());
    missionSoftData->SaveCurrentMission();
}

void SaveData::LoadMissionData() {
    ResourcesData* resources = ResourcesData::Instance();
    const game::MissionData* pools = resources != nullptr ? resources->MissionData() : nullptr;
    if (pools == nullptr) {
        engine::log::Error("[SaveData] the mission pools \"" +
                           std::string(ResourcesData::kMissionDataPath) +
                           "\" did not load; there are no missions this run");
        // Drops slots from an earlier load, so that MissionSoftData() returns null as the message
        // says.
        missionSoftData.reset();
        return;
    }
    // A stream of its own, so that drawing missions leaves the levels' random numbers as they are.
    constexpr std::uint64_t kMissionStream = 5;
    // Must come before the slots are built, since the constructor below draws from this generator;
    // later replacements continue the same sequence.
    game::MissionSoftData::Draws() = engine::Random::Shared().Fork(kMissionStream);
    const std::string text = Prefs::GetString(missionRecordKey, "");
    if (text.empty()) {
        // This path does not read "CM", so progress stored there is not applied to freshly drawn
        // slots.
        missionSoftData.emplace(*pools, game::MissionSoftData::Draws());
        return;
    }
    engine::Result<game::MissionSoftData> parsed = game::MissionSoftData::FromJson(text, *pools);
    if (!parsed) {
        engine::log::Warning("[SaveData] the saved missions \"" + missionRecordKey +
                             "\" are not valid (" + parsed.Error() +
                             "); drawing new missions until they are saved again");
        missionSoftData.emplace(*pools, game::MissionSoftData::Draws());
        return;
    }
    missionSoftData = *std::move(parsed);
    // The slots named by "MD" serve as the fallback: a usable "CM" replaces them all, and an
    // absent or invalid one leaves them in place.
    missionSoftData->LoadCurrentMission(*pools);
}

void SaveData::InsertMission(int indexSlot, MissionAction* mission) {
    if (missionSoftData) {
        missionSoftData->InsertMissionToList(indexSlot, mission);
    }
}

void SaveData::LoadAtLaunch() {
    // Runs first so that the gem total is complete before anything later in the launch reads it.
    // The effect comes last because it needs the worn skin from the loaded record.
    PayLevelGemsOwed();
    LoadPlayerData();
    ApplySkinEffect(GetCurrentSkin());
}

// These values repeat the initialisers in the class and have to change together with them; a new
// run-only setting needs a line here as well. The preferences store and the progress held in the
// pools' mission objects are not touched.
void SaveData::ResetRunState() {
    sound = true;
    vibrate = true;
    valueEffect = 0;
    effectType = game::EffectType::Standard;
    countUnlockRegular = 1;
    countGetGemAds = 1;
    levelBonus = 10;
    skin.reset();
    missionSoftData.reset();
}

}  // namespace game
