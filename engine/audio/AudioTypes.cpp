/*
 * Registers AudioSource and its authored fields under the names that templates use; the function's
 * static variable makes the registration run once, however often it is called.
 */
#include "engine/audio/Audio.h"
#include "engine/core/Reflect.h"

namespace engine {

void RegisterAudioTypes() {
    static const bool done = [] {
        // AudioSource
        RegisterComponent<AudioSource>("AudioSource", [](TypeBuilder<AudioSource>& t) {
            t.Field("clip", &AudioSource::clipPath);
            t.Field("volume", &AudioSource::volume);
            t.Field("loop", &AudioSource::loop);
            t.Field("playOnAwake", &AudioSource::playOnAwake);
        });
        return true;
    }();
    (void)done;
}

}  // namespace engine
