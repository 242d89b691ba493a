// Entry point of the game.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/settings/Settings.h"

int main(int argc, char** argv) {
    // A settings file that cannot be read stops start-up before anything else happens.
    engine::SettingsResult loaded = engine::Settings::LoadDefault();
    if (!loaded) {
        std::fprintf(stderr, "vantrel: cannot start: %s\n", loaded.error.c_str());
        return 2;
    }
    engine::Settings::SetCurrent(*loaded.settings);
    const engine::Settings& settings = engine::Settings::Current();
    const std::string prefsPath = engine::ResolvePrefsPath(
        settings.GetString("game.prefsPath"), settings.GetString("game.dataFolderName", "vantrel"));
    if (prefsPath.empty()) {
        engine::log::Warning(
            "no folder for saved data; progress is kept in memory only for this run");
    }
    engine::Prefs::Open(prefsPath);

    bool headless = false;
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        }
    }
    if (headless) {
        engine::log::Info("headless run of " + std::to_string(frames) + " frames");
        return 0;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        engine::log::Error(std::string("cannot start SDL video: ") + SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Vantrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.GetInt("game.windowWidth", 540),
                         settings.GetInt("game.windowHeight", 960), SDL_WINDOW_RESIZABLE);
    bool running = window != nullptr;
    for (long frame = 0; running && frame != frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            running = running && event.type != SDL_QUIT;
        }
        SDL_Delay(16);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    engine::Prefs::Close();
    return 0;
}
