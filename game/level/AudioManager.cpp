#include "game/level/AudioManager.h"

#include "engine/core/Core.h"
#include "engine/tween/Shortcuts.h"
#include "game/data/SaveData.h"

namespace game {

using engine::AudioSource;
using engine::Ref;

void AudioManager::PlayIfSoundOn(const Ref<AudioSource>& source) {
    if (SaveData::Sound() && source) {
        source->Play();
    }
}

void AudioManager::PlayBackgroundMusic() {
    PlayIfSoundOn(backgroundMusic);
}
void AudioManager::TokenSound() {
    PlayIfSoundOn(tokenSound);
}
void AudioManager::ScoreSound() {
    PlayIfSoundOn(scoreSound);
}
void AudioManager::ButtonClickSound() {
    PlayIfSoundOn(buttonClickSound);
}
void AudioManager::SkinSwitchSound() {
    PlayIfSoundOn(skinSwitchSound);
}
void AudioManager::NotEnoughTokenSound() {
    PlayIfSoundOn(notEnoughTokenSound);
}
void AudioManager::ClearedSound() {
    PlayIfSoundOn(clearedSound);
}

void AudioManager::StopBackgroundMusic() {
    if (backgroundMusic) {
        backgroundMusic->Stop();
    }
}

void AudioManager::DeathSound() {
    if (!SaveData::Sound() || !deathSound) {
        return;
    }
    // Without variants the source keeps its own clip.
    if (!audioKills.empty()) {
        const int last = static_cast<int>(audioKills.size()) - 1;
        deathSound->SetClip(audioKills[engine::Random::Shared().RangeInt(0, last)]);
    }
    deathSound->Play();
}

void AudioManager::ShootSound() {
    if (!SaveData::Sound() || !shootSound) {
        return;
    }
    if (!shootSound->isPlaying()) {
        shootSound->Play();
        return;
    }
    // A fresh source with the shot's settings, rather than a copy of the shot's whole object:
    // that object may carry other components (this manager, in a flat layout) that must not be
    // duplicated.
    engine::GameObject* object = gameObject().world()->CreateObject(
        shootSound->gameObject().name() + "(Copy)", &transform());
    auto* copy = object->AddComponent<AudioSource>();
    copy->volume = shootSound->volume;
    copy->loop = false;
    copy->SetClip(shootSound->clip());
    copy->Play();
    const Ref<engine::GameObject> ref(object);
    engine::tween::DelayedCall(kShotCopySeconds, [ref] {
        if (ref) {
            engine::Destroy(ref.Get());
        }
    });
}

}  // namespace game
