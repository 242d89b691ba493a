#pragma once
// The player's progress in the preferences store: level reached, gems, keys, rate-us counters and
// the skin record (JSON under "SD"), plus a handful of settings that live for one run only.
//
// Stored properties read the store on every get and write it on every set; each set is
// committed before it returns. Nothing is cached but the skin record, which is loaded once per
// run (LoadPlayerData) and written whenever a skin is bought or worn.

#include <optional>
#include <string>

#include "game/data/MissionSoftData.h"
#include "game/data/SkinSoftData.h"
#include "game/data/SkinsData.h"

namespace game {

class SaveData {
  public:
    SaveData() = delete;

    // Preference keys.
    static inline const std::string levelUnlocked = "levelUnlocked";
    static inline const std::string gem = "Gem";
    static inline const std::string key = "Key";
    static inline const std::string hasRate = "HasRate";
    static inline const std::string counWinRate = "counWinRate";
    static inline const std::string counShowRate = "counShowRate";
    static inline const std::string skinRecordKey = "SD";
    static inline const std::string premiumKeyPrefix = "Premium";
    static inline const std::string missionRecordKey = "MD";
    static inline const std::string levelGemsOwed = "LevelGemsOwed";

    // Zero-based index of the level reached. Default 0.
    static int LevelUnlocked();
    static void SetLevelUnlocked(int value);
    // Saved gem total. Default 0. Every set publishes GemChange with the written value, also
    // when it did not change.
    static int Gem();
    static void SetGem(int value);
    // Saved keys. Default 0.
    static int Key();
    static void SetKey(int value);
    // Gems of a won level not yet added to the saved total: written with the win and whenever the
    // level's count changes after it, cleared in the same commit that adds them. A run that ends
    // in between (a kill, a crash) leaves them for the next start to add. Default 0; 0 removes
    // the key.
    static int LevelGemsOwed();
    static void SetLevelGemsOwed(int value);
    // Adds the gems owed to the saved total and clears them, in one commit.
    static void PayLevelGemsOwed();

    // Whether the player answered the rate-us pop-up: a stored value above 0. Stores 1 or 0.
    static bool HasRateUs();
    static void SetHasRateUs(bool value);
    static int CountShowRate();
    static void SetCountShowRate(int value);
    static int CountWinRate();
    static void SetCountWinRate(int value);

    // Rewarded videos watched toward a premium skin ("Premium" + id). Default 0.
    static int GetPremiumSkinAds(int indexSkin);
    static void SetPremiumSkinAds(int idSkin, int value);

    // Run-only settings, never stored.
    static bool Sound() { return sound; }
    static void SetSound(bool value) { sound = value; }
    static bool Vibrate() { return vibrate; }
    static void SetVibrate(bool value) { vibrate = value; }
    static int ValueEffect() { return valueEffect; }
    static void SetValueEffect(int value) { valueEffect = value; }
    static game::EffectType EffectType() { return effectType; }
    static void SetEffectType(game::EffectType value) { effectType = value; }
    static int CountUnlockRegular() { return countUnlockRegular; }
    static void SetCountUnlockRegular(int value) { countUnlockRegular = value; }
    static int CountGetGemAds() { return countGetGemAds; }
    static void SetCountGetGemAds(int value) { countGetGemAds = value; }

    // The skin record; loaded on first use when LoadPlayerData has not run yet.
    static SkinSoftData& Skins();
    static void SetSkins(SkinSoftData value) { skin = std::move(value); }

    static int GetCurrentSkin();
    static bool SkinOwned(int idSkin);
    // False when owned already; otherwise adds the skin and saves the record. Costs nothing:
    // callers charge gems or keys themselves.
    static bool BuySkin(int idSkin);
    // False when the skin is not owned; otherwise wears it, copies its effect from the skin
    // catalogue and saves the record.
    static bool SetCurrentSkin(int idSkin);
    // The icon of the catalogue entry whose id is `id` (searched in catalogue order), or null.
    static const std::string* GetIconSinById(int id);

    // Writes the skin record under "SD".
    static void SavePlayerData();
    // Reads "SD": absent or empty gives a new record owning and wearing skin 0 (nothing is
    // written). A text that is not a valid record also gives that new record, with one warning;
    // the text stays in the store until the record is written again, and no other progress is
    // touched.
    static void LoadPlayerData();

    // The mission slots; null until LoadMissionData ran (or when the mission pools are missing).
    static game::MissionSoftData* MissionSoftData() {
        return missionSoftData ? &*missionSoftData : nullptr;
    }
    static void SetMissionSoftData(game::MissionSoftData value) {
        missionSoftData = std::move(value);
    }
    // Writes "MD", then the slots' progress under "CM". Nothing before the missions are loaded.
    static void SaveMissionData();
    // Reads "MD": absent or empty gives freshly drawn slots (nothing is written); otherwise the
    // slots it lists, then their progress from "CM". An "MD" that is not a valid record gives
    // freshly drawn slots with one warning and stays in the store until the missions are saved.
    static void LoadMissionData();
    // Inserts a mission into the slot list at `indexSlot`.
    static void InsertMission(int indexSlot, MissionAction* mission);

    // Copies the worn skin's effect from the catalogue into ValueEffect and EffectType; a skin
    // the catalogue does not have gives no effect.
    static void ApplySkinEffect(int idSkin);
    // The start of a run, before any screen: reads the skin record and puts the worn skin's
    // effect in force, so that the bonus holds from the first level on.
    static void LoadAtLaunch();

    // Puts every run-only value back to its launch value and forgets the loaded records, as a new
    // launch does.
    static void ResetRunState();

    static inline bool sound = true;
    static inline bool vibrate = true;
    static inline int valueEffect = 0;
    static inline game::EffectType effectType = game::EffectType::Standard;
    static inline int countUnlockRegular = 1;
    static inline int countGetGemAds = 1;
    // Next bonus-level index beyond the authored levels: 10, 20, 30, then 10 again.
    static inline int levelBonus = 10;
    static inline std::optional<SkinSoftData> skin;
    static inline std::optional<game::MissionSoftData> missionSoftData;
};

}  // namespace game
