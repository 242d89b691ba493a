#include "game/level/GameController.h"

#include <cstdio>

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/nav/Nav.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/core/EventDispatcher.h"
#include "game/core/PoolManager.h"
#include "game/data/SaveData.h"
#include "game/level/AudioManager.h"
#include "game/level/LevelData.h"
#include "game/level/LevelLayers.h"
#include "game/level/Pickups.h"
#include "game/online/HomeScreen.h"

namespace game {

namespace {
constexpr int kAuthoredLevels = 50;
constexpr int kBulletPoolSize = 100;
constexpr float kWinDelay = 1.0f;   // [s] from the last elimination to the win
constexpr float kLossDelay = 1.5f;  // [s] from the death to the end of the level
constexpr float kFogDelay = 0.15f;  // [s] from the start of a fog level to the fog
// Levels before this one are the first lessons: no interstitial and no token for them.
constexpr int kFirstRewardedLevel = 3;
}  // namespace

int GameController::MapIndexFor(int level, engine::Random& random, int& levelBonus) {
    int a = level;
    if (level >= kAuthoredLevels) {
        a = random.RangeInt(1, 49);
        if (level != kAuthoredLevels) {
            if (level % 10 == 0) {
                a = levelBonus;
                levelBonus += 10;
                if (levelBonus > 30) {
                    levelBonus = 10;
                }
            } else if (a % 10 == 0) {
                a = random.RangeInt(1, 49);
            }
        }
    }
    return a;
}

std::string GameController::LevelFileName(int mapNumber) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", mapNumber);
    return std::string("Level_") + digits;
}

void GameController::Start() {
    SetLevelLayerCollisions();
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayBackgroundMusic();
    }
    EventDispatcher::Instance()->AddListener<EventKey::OnHitEnemy>(this,
                                                                   &GameController::OnHitEnemy);
    EventDispatcher::Instance()->AddListener<EventKey::RetryLevel>(this, &GameController::OnRetry);
    if (engine::GameObject* prefab = bullet.Get()) {
        PoolExtensions::RegisterPool(prefab, kBulletPoolSize);
    }
}

void GameController::OnDestroy() {
    EventDispatcher::Instance()->RemoveListener<EventKey::OnHitEnemy>(this,
                                                                      &GameController::OnHitEnemy);
    EventDispatcher::Instance()->RemoveListener<EventKey::RetryLevel>(this,
                                                                      &GameController::OnRetry);
    ReleaseMap();
}

void GameController::ReleaseMap() {
    if (!loadedMap.empty()) {
        engine::Resources::Unload(loadedMap);
        loadedMap.clear();
    }
}

void GameController::SpawnLevel(int level) {
    if (level < 0) {
        engine::log::Error("[GameController] no level number " + std::to_string(level));
        return;
    }
    const int a = MapIndexFor(level, engine::Random::Shared(), SaveData::levelBonus);
    currentLevel = level;
    const std::string path = levelsFolder + LevelFileName(a + 1);
    engine::GameObject* map = engine::Resources::Load(path);
    LevelData* data = map != nullptr ? map->GetComponent<LevelData>() : nullptr;
    if (data == nullptr) {
        engine::log::Error("[GameController] level " + std::to_string(level) + ": the map " + path +
                           (map == nullptr ? " is missing" : " has no LevelData"));
        return;
    }
    engine::log::Info("[GameController] level " + std::to_string(level + 1) + " plays " + path);
    engine::GameObject* copy = engine::Instantiate(*map);
    levelGO = engine::Ref<LevelData>(copy->GetComponent<LevelData>());
    // The map played before is not kept: a run plays every map once, and a replay loads the
    // same map, which stays.
    if (loadedMap != path) {
        ReleaseMap();
        loadedMap = path;
    }
    // The walkable mesh baked beside the map, or built from the map now when the baked one is
    // missing or out of date.
    gameObject().world()->GetSystem<engine::NavSystem>().LoadForScene(
        engine::Resources::Root() / (path + ".nav"), path);
    enemyCondition = levelGO->enemyCondition;
    EventDispatcher::Instance()->Dispatch(
        EventKey::StartNewGame(enemyCondition, levelGO->isLevelFOG));
    isStart = true;
    if (levelGO->isLevelFOG) {
        StartLevelRoutine(ActivateFogLater());
    }
}

void GameController::SetTempGemInLevel(int value) {
    tempGemInLevel = value;
    if (isWon) {
        SaveData::SetLevelGemsOwed(value);
    }
}

void GameController::Clear() {
    if (isWon && !isWinAnnounced) {
        engine::PrefsBatch bank;
        // Left between the winning elimination and its result screen: the gems the level gave
        // are the player's.
        CountReleasedGems();
        BankKeys();
        SaveData::SetGem(SaveData::Gem() + tempGemInLevel);
        SaveData::SetLevelGemsOwed(0);
    }
    isWon = false;
    isWinAnnounced = false;
    isFinish = false;
    immortal = false;
    // The fog's pause belongs to the level it held.
    IsPause = false;
    if (LevelData* level = levelGO.Get()) {
        // Its routines (announcements, the fog's start) stop with it.
        engine::DestroyImmediate(&level->gameObject());
    }
    levelGO.Reset();
    enemyCount = 0;
    isStart = false;
    takenDamage = false;
    tempGemInLevel = 0;
    tempKeyInLevel = 0;
}

void GameController::Replay() {
    Clear();
    SpawnLevel(currentLevel);
}

void GameController::NextLevel() {
    Clear();
    ++currentLevel;
    SpawnLevel(currentLevel);
    if (engine::GameObject* prefab = bullet.Get()) {
        PoolExtensions::RecycleAll(prefab);
    }
}

void GameController::OnPlayerDie() {
    Pulse();
    DeathSound();
    isStart = false;
    isFinish = true;
    StartLevelRoutine(EndLostLater());
}

void GameController::OnCollectKey() {
    ++tempKeyInLevel;
    if (isWon) {
        BankKeys();  // a key reaching the character after the win is banked at once
    }
    ShowCollectedKeys();
}

void GameController::ShowCollectedKeys() {
    EventDispatcher::Instance()->Dispatch(EventKey::OnCollectKey(SaveData::Key() + tempKeyInLevel));
}

void GameController::ResumeGame() {
    IsPause = false;
}

void GameController::OnHitEnemy() {
    ++enemyCount;
    Pulse();
    DeathSound();
    // Exact equality: eliminations beyond the goal do not win the level a second time.
    if (enemyCount == enemyCondition) {
        isFinish = true;
        BankWin();
        StartLevelRoutine(WinLater());
    }
}

void GameController::CountReleasedGems() {
    // Gems count themselves when they first run; those released this frame have not yet.
    if (LevelData* level = levelGO.Get()) {
        for (Token* token : level->gameObject().GetComponentsInChildren<Token>(true)) {
            token->CountForLevel();
        }
    }
}

void GameController::BankWin() {
    // The win, its keys and its gems (those the last guard just released included) reach the
    // saved data together.
    engine::PrefsBatch bank;
    CountReleasedGems();
    isWon = true;
    SaveData::SetLevelGemsOwed(tempGemInLevel);
    const int unlocked = SaveData::LevelUnlocked();
    levelReachedAtWin = unlocked;
    // Replaying an earlier level does not move the level reached.
    if (unlocked == currentLevel) {
        SaveData::SetLevelUnlocked(unlocked + 1);
    }
    BankKeys();
    if (SaveData::CountShowRate() > 0) {
        SaveData::SetCountWinRate(SaveData::CountWinRate() + 1);
    }
}

void GameController::BankKeys() {
    if (tempKeyInLevel != 0) {
        SaveData::SetKey(SaveData::Key() + tempKeyInLevel);
        tempKeyInLevel = 0;
    }
}

void GameController::StartLevelRoutine(engine::Coroutine routine) {
    if (LevelData* level = levelGO.Get()) {
        level->StartCoroutine(std::move(routine));
    }
}

void GameController::OnRetry() {
    immortal = true;
    isStart = true;
    isFinish = false;
}

void GameController::WinLevel() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->ClearedSound();
    }
    // The level reached and the keys were saved at the winning elimination (BankWin).
    isWinAnnounced = true;
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(true, takenDamage));
    // The level reached before this win (replays count too) decides the level flow's own
    // interstitial and the token award; the award is skipped when no backend client exists.
    if (levelReachedAtWin >= kFirstRewardedLevel) {
        if (HomeScreen* ads = HomeScreen::instance()) {
            ads->ShowInterstitial();
        }
        if (awardToken) {
            awardToken();
        }
    }
    isFinish = true;
}

void GameController::Pulse() {
    if (SaveData::Vibrate()) {
        engine::Platform::HapticPulse();
    }
}

void GameController::DeathSound() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->DeathSound();
    }
}

engine::Coroutine GameController::WinLater() {
    co_await engine::WaitForSecondsRealtime(kWinDelay);
    WinLevel();
}

engine::Coroutine GameController::EndLostLater() {
    co_await engine::WaitForSecondsRealtime(kLossDelay);
    EventDispatcher::Instance()->Dispatch(EventKey::EndGame(false, takenDamage));
}

engine::Coroutine GameController::ActivateFogLater() {
    co_await engine::WaitForSecondsRealtime(kFogDelay);
    EventDispatcher::Instance()->Dispatch(EventKey::ActiveFog());
    IsPause = true;
}

}  // namespace game
