/*
 * Registers the audio types before running the tests, whose templates name them.
 */
#include "engine/audio/Audio.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
    engine::RegisterAudioTypes();
    return engine::testing::RunTests(argc, argv);
}
