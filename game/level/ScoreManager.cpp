/*
 * Keeps the gem count in the preferences store and treats the label as a copy of it. A change
 * reads the stored number, writes the new one and then redraws; increases also play the punch and
 * a sound, and are dropped while the scene's GameManager reports the game over. A scene without
 * that manager counts as still running.
 */
#include "game/level/ScoreManager.h"

#include <string>

#include "engine/prefs/Prefs.h"
#include "engine/tween/Shortcuts.h"
#include "game/level/AudioManager.h"

namespace game {

GameManager* GameManager::Instance() {
    engine::World* world = engine::World::Current();
    return world != nullptr ? world->FindObjectOfType<GameManager>() : nullptr;
}

int ScoreManager::Token() {
    return engine::Prefs::GetInt(kTokenKey, 0);
}

bool ScoreManager::GameIsOver() {
    const GameManager* manager = GameManager::Instance();
    return manager != nullptr && manager->gameIsOver;
}

void ScoreManager::Awake() {
    instance = this;
}

void ScoreManager::Start() {
    Show();
}

void ScoreManager::Show() {
    if (tokenText) {
        tokenText->SetText(std::to_string(Token()));
    }
}

void ScoreManager::PlayTokenTextAnim() {
    if (!tokenText) {
        return;
    }
    // The earlier punch is ended before the next begins, so quick pickups do not run two scale
    // tweens on one label.
    tokenTextAnim.Kill(true);
    tokenTextAnim = engine::tween::PunchScale(tokenText->transform(), {0.25f, 0.25f, 0}, 0.3f);
}

void ScoreManager::IncrementToken() {
    if (GameIsOver()) {
        return;
    }
    ++tempTokens;
    engine::Prefs::SetInt(kTokenKey, Token() + 1);
    Show();
    PlayTokenTextAnim();
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->TokenSound();
    }
}

void ScoreManager::IncrementToken(int countOfToken) {
    if (GameIsOver()) {
        return;
    }
    engine::Prefs::SetInt(kTokenKey, Token() + countOfToken);
    Show();
    PlayTokenTextAnim();
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->TokenSound();
    }
}

void ScoreManager::DecrementToken(int decreaseValue, bool playerFailed) {
    // With 20 stored and tempTokens at 3, a failed run writes 17 whatever decreaseValue is; a
    // second failed call then takes 0.
    const int amount = playerFailed ? tempTokens : decreaseValue;
    engine::Prefs::SetInt(kTokenKey, Token() - amount);
    Show();
    if (playerFailed) {
        tempTokens = 0;
    }
}

}  // namespace game
