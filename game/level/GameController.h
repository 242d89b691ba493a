#pragma once
// The life of one level: picks the map for a level number, creates it, counts eliminations
// until the level is won, turns the character's death into a loss, continues or restarts a
// lost level, banks the keys of a won level and advances the level reached. It keeps the
// template of the map it plays only until another map spawns or the controller goes.
//
// One keep-alive instance, `GameController::Instance()`. Every delay here runs on real time.
// What a level schedules (the win and loss announcements, the fog's start) runs on the level
// map's own root and stops when the level is cleared; the fog's pause ends with it too. What a
// win earns (the level reached, the keys) is saved at the winning elimination, before the
// announcement, so leaving the level in between loses nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Core.h"
#include "game/core/Singleton.h"
#include "game/level/LevelData.h"

namespace game {

class LevelData;

class GameController : public SingletonFreeAlive<GameController> {
  public:
    // Loads and starts the level with zero-based number `level`. A missing map is logged and
    // leaves the controller idle.
    void SpawnLevel(int level);
    // Ends whatever level is loaded: the map is destroyed at once with everything it scheduled,
    // the pause is lifted and the counters reset. A won level left before its result was
    // announced banks its gems here, since no result screen will.
    void Clear();
    void Replay();
    void NextLevel();
    // The character's health ran out: the level is lost, announced 1.5 s later.
    void OnPlayerDie();
    // The character touched a key: counted for the level, and the key row flashes.
    void OnCollectKey();
    // A key already counted for the level (brought back by a continue) reached the character:
    // the key row flashes without counting it again.
    void ShowCollectedKeys();
    // The fog animation finished: the action goes on.
    void ResumeGame();

    // The zero-based map number that `level` plays (the map file is this + 1). Levels 0..49
    // play their own map; from 50 on maps are drawn from `random`, and multiples of 10 above 50
    // cycle through the bonus maps by `levelBonus` (10, 20, 30, 10, ...), which it advances.
    static int MapIndexFor(int level, engine::Random& random, int& levelBonus);
    // "Level_" + number written with at least three digits: LevelFileName(7) is "Level_007".
    static std::string LevelFileName(int mapNumber);

    // Set by the backend client while it exists: awards the token of a level won from the
    // fourth level on (the level flow does not know the backend).
    static inline std::function<void()> awardToken;

    int CurrentLevel() const { return currentLevel; }
    bool IsStart() const { return isStart; }
    void SetIsStart(bool value) { isStart = value; }
    bool IsFinish() const { return isFinish; }
    void SetIsFinish(bool value) { isFinish = value; }
    bool TakenDamage() const { return takenDamage; }
    void SetTakenDamage(bool value) { takenDamage = value; }
    bool Immortal() const { return immortal; }
    void SetImmortal(bool value) { immortal = value; }
    int TempGemInLevel() const { return tempGemInLevel; }
    // Once the level is won its gems are the player's: each change is saved as owed until the
    // result screen adds them to the total.
    void SetTempGemInLevel(int value);
    int TempKeyInLevel() const { return tempKeyInLevel; }
    void SetTempKeyInLevel(int value) { tempKeyInLevel = value; }
    int EnemyCount() const { return enemyCount; }
    int EnemyCondition() const { return enemyCondition; }
    LevelData* Level() const { return levelGO.Get(); }

    void Start() override;
    void OnDestroy() override;

    engine::Ref<LevelData> levelGO;
    // The guards' bullet; registered with the object pool.
    engine::Ref<engine::GameObject> bullet;
    // Resource folder of the level maps. The authored maps live in "Levels/"; the test maps in
    // "Levels/Test/".
    std::string levelsFolder = "Levels/";
    int currentLevel = 0;
    int enemyCondition = 0;
    int enemyCount = 0;
    bool isStart = false;
    int tempGemInLevel = 0;
    int tempKeyInLevel = 0;
    bool isFinish = false;
    bool IsPause = false;  // NOLINT: the game's own name for this public flag
    bool takenDamage = false;
    bool immortal = false;
    // The level was won: its progress is saved; `isWinAnnounced` once `EndGame` went out.
    bool isWon = false;
    bool isWinAnnounced = false;
    // `SaveData::LevelUnlocked` as it was just before the win saved it.
    int levelReachedAtWin = 0;

  private:
    void OnHitEnemy();
    void OnRetry();
    void WinLevel();
    // Saves what the winning elimination earned: the level reached and the level's keys.
    void BankWin();
    void BankKeys();
    void CountReleasedGems();
    // Frees the template of the map last played (the copy in the scene is not touched).
    void ReleaseMap();
    // Runs `routine` on the loaded level's root, so that clearing the level stops it.
    void StartLevelRoutine(engine::Coroutine routine);
    void Pulse();
    void DeathSound();
    engine::Coroutine WinLater();
    engine::Coroutine EndLostLater();
    engine::Coroutine ActivateFogLater();

    // The resource path of the map whose template this controller loaded and keeps.
    std::string loadedMap;
};

}  // namespace game
