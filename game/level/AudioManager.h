#pragma once
// The game's sounds: one authored sound source per sound, all silent while the player has sound
// switched off (SaveData::Sound). Lives across scenes; reached as AudioManager::Instance().
//
//     if (auto* audio = AudioManager::Instance()) audio->ShootSound();
//
// Shots overlap: a shot fired while the previous one still sounds plays on a short-lived copy
// of the shot source instead of cutting it off.

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "game/core/Singleton.h"

namespace game {

class AudioManager : public SingletonFreeAlive<AudioManager> {
  public:
    static constexpr float kShotCopySeconds = 1.0f;  // [s] a shot copy lives

    // Each starts its source from the beginning (restarting it when it already plays), and does
    // nothing while sound is off or when the source is not set.
    void PlayBackgroundMusic();
    void TokenSound();
    void ScoreSound();
    void ButtonClickSound();
    void SkinSwitchSound();
    void NotEnoughTokenSound();
    void ClearedSound();
    // Puts a clip drawn from `audioKills` on the death source and plays it.
    void DeathSound();
    // Plays the shot source, or a copy of it when the source is still playing.
    void ShootSound();
    // Stops the music whatever the sound setting.
    void StopBackgroundMusic();

    engine::Ref<engine::AudioSource> backgroundMusic;
    engine::Ref<engine::AudioSource> tokenSound;
    engine::Ref<engine::AudioSource> scoreSound;
    engine::Ref<engine::AudioSource> deathSound;
    engine::Ref<engine::AudioSource> buttonClickSound;
    engine::Ref<engine::AudioSource> skinSwitchSound;
    engine::Ref<engine::AudioSource> notEnoughTokenSound;
    engine::Ref<engine::AudioSource> clearedSound;
    engine::Ref<engine::AudioSource> shootSound;
    // Resource paths of the death sound's variants ("Sounds/Kill_1").
    std::vector<std::string> audioKills;

  private:
    static void PlayIfSoundOn(const engine::Ref<engine::AudioSource>& source);
};

}  // namespace game
