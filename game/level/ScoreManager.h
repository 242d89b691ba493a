#pragma once
// The older gem counter: a count kept in the preference key "Token", shown in `tokenText`, that
// the in-level reward button and the four-skin selector add to and take from. While the older
// scene manager says the game is over, nothing is added.

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"

namespace game {

// The older manager of the start, end, skin and pause panels; a scene carries one or none. Only
// its game-over flag is read, set once its end panel has been shown.
class GameManager : public engine::Component {
  public:
    bool gameIsOver = false;
    // The scene's manager, found on first use; nullptr when the scene has none.
    static GameManager* Instance();
};

class ScoreManager : public engine::Component {
  public:
    static constexpr const char* kTokenKey = "Token";

    engine::Ref<engine::Text> tokenText;
    int tempTokens = 0;  // gems added one at a time since the last reset

    // The counter of the running scene: the last one created.
    static ScoreManager* Instance() { return instance.Get(); }
    // The counter's value in the preferences store.
    static int Token();

    // One gem more, counted in `tempTokens` as well.
    void IncrementToken();
    // `countOfToken` gems more; `tempTokens` is left as it is.
    void IncrementToken(int countOfToken);
    // Takes `decreaseValue` gems, or all of `tempTokens` when `playerFailed` (which then
    // restarts from 0). The count may go below zero: callers check the price first.
    void DecrementToken(int decreaseValue, bool playerFailed);

    void Awake() override;
    // Shows the stored count from the first frame on.
    void Start() override;

  private:
    static bool GameIsOver();
    void Show();
    // The counter's little jump on every increase.
    void PlayTokenTextAnim();
    static inline engine::Ref<ScoreManager> instance;
    engine::Tween tokenTextAnim;
};

}  // namespace game
