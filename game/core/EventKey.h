#pragma once
// The game events: small value records handed to every listener of their type through the
// event dispatcher. Records without fields are pure signals.

namespace game {

// Marker base of every event record.
struct IEventParams {};

class EventKey {
  public:
    // A level has just been loaded.
    struct StartNewGame : IEventParams {
        StartNewGame() = default;
        StartNewGame(int enemyConditon, bool isLevelFOG)
            : enemyConditon(enemyConditon), isLevelFOG(isLevelFOG) {}
        int enemyConditon = 0;  // eliminations that win the level
        bool isLevelFOG = false;
    };

    // The level is over.
    struct EndGame : IEventParams {
        EndGame() = default;
        EndGame(bool isWin, bool takenDamage) : isWin(isWin), takenDamage(takenDamage) {}
        bool isWin = false;
        bool takenDamage = false;  // the character was hit during the level
    };

    // An enemy (regular, shielded, bonus or tutorial) was eliminated.
    struct OnHitEnemy : IEventParams {};

    // The saved gem total was written; `gem` is the new total.
    struct GemChange : IEventParams {
        GemChange() = default;
        explicit GemChange(int gem) : gem(gem) {}
        int gem = 0;
    };

    // The player continues the current level after losing (the level is not reloaded).
    struct RetryLevel : IEventParams {};

    // A key was picked up; `totalKeys` counts the saved keys plus the keys of this level.
    struct OnCollectKey : IEventParams {
        OnCollectKey() = default;
        explicit OnCollectKey(int totalKeys) : totalKeys(totalKeys) {}
        int totalKeys = 0;
    };

    // The character walked into a tutorial step area.
    struct OnNextStepTut : IEventParams {};

    // The result screen's continue countdown ran out and the game went back to the home screen.
    struct OnOutTime : IEventParams {};

    // The fog of a fog level closes in.
    struct ActiveFog : IEventParams {};

    // The player switched the light back on; the fog opens.
    struct DeActiveFog : IEventParams {};
};

}  // namespace game
