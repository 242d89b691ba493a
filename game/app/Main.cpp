// Entry point of the game: parses the command line, builds the world and runs the frame loop.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/settings/Settings.h"

namespace {

struct Options {
    bool headless = false;
    long frames = -1;  // -1: until the window closes
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            options.frames = std::strtol(argv[++i], nullptr, 10);
        }
    }
    return options;
}

void AddScenes(engine::World& world) {
    world.AddScene("Loadingsplash", [](engine::World& w) { w.CreateObject("Splash"); });
    world.AddScene("GameScene", [](engine::World& w) { w.CreateObject("Game"); });
}

// Headless: a virtual clock stepped by exactly one 60 Hz frame at a time.
int RunHeadless(long frames) {
    auto clock = std::make_unique<engine::VirtualClock>();
    engine::VirtualClock* c = clock.get();
    engine::World world(std::move(clock));
    AddScenes(world);
    world.LoadSceneNow("Loadingsplash");
    for (long i = 0; i < (frames < 0 ? 60 : frames); ++i) {
        c->Advance(1.0 / 60.0);
        world.Step();
    }
    engine::log::Info("headless run of " + std::to_string(frames) + " frames done");
    return 0;
}

int RunWindow(long frames) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        engine::log::Error(std::string("cannot start SDL video: ") + SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Vantrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          540, 960, SDL_WINDOW_RESIZABLE);
    engine::World world;
    AddScenes(world);
    world.LoadSceneNow("Loadingsplash");
    bool running = window != nullptr;
    for (long frame = 0; running && frame != frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            running = running && event.type != SDL_QUIT;
        }
        world.Step();
        SDL_Delay(16);
    }
    world.SendApplicationQuit();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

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

    const Options options = ParseOptions(argc, argv);
    return options.headless ? RunHeadless(options.frames) : RunWindow(options.frames);
}
