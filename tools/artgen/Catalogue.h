#pragma once

#include "tools/artgen/Canvas.h"
#include "tools/artgen/Rng.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace artgen {

// One picture to draw. `name` is the path below the sprite folder without extension
// ("Character/skin_00/walk_0"); the game loads it as "Sprites/" + name.
struct SpriteSpec {
    std::string name;
    int width = 128;
    int height = 128;
    Vec2 pivot{0.5f, 0.5f};                 // fraction of the size, from the top-left
    float pixelsPerUnit = 128;              // pixels per world metre when drawn in a level
    std::array<int, 4> border{0, 0, 0, 0};  // nine-slice insets left, top, right, bottom [px]
    std::function<void(Canvas&, Rng&)> draw;
};

struct AnimationSpec {
    std::string name;
    std::vector<std::string> frames;  // sprite names
    float framesPerSecond = 8;
    bool loop = true;
};

// Everything the generator draws, plus data the game's tables may read (skin names).
struct Catalogue {
    std::vector<SpriteSpec> sprites;
    std::vector<AnimationSpec> animations;
    nlohmann::ordered_json skins = nlohmann::ordered_json::array();
    // Templates written beside the pictures (name below the folder, without ".json").
    std::vector<std::pair<std::string, nlohmann::ordered_json>> documents;
};

// An animation set the engine's Animator plays: "Idle" and "Walk" switched by the float
// parameter "Velocity", plus extra looping states (the menu pose of a skin).
nlohmann::ordered_json AnimatorTemplate(const std::string& name, const AnimationSpec& idle,
                                        const AnimationSpec& walk,
                                        const std::vector<std::string>& menuStates);

void AddCharacterArt(Catalogue& catalogue);
void AddGuardArt(Catalogue& catalogue);
void AddItemArt(Catalogue& catalogue);
void AddTileArt(Catalogue& catalogue);
void AddIconArt(Catalogue& catalogue);
void AddUiArt(Catalogue& catalogue);
void AddRewardArt(Catalogue& catalogue);

Catalogue BuildCatalogue();

}  // namespace artgen
