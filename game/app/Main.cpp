// Entry point of the game.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log/Log.h"

int main(int argc, char** argv) {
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
    SDL_Window* window = SDL_CreateWindow("Vantrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          540, 960, SDL_WINDOW_RESIZABLE);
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
    return 0;
}
