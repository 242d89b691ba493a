#pragma once
// The game's two scenes: the boot scene "Loadingsplash" (its layout under
// "Prefabs/UI/Boot/Loadingsplash") and "GameScene" (camera, sound, level controller and the
// screen manager with the toast views). The advert manager starts with the first of them and
// lives on; the boot scene's loading bar shows the app-open advert and the banner when full.

namespace engine {
class World;
}

namespace game {

inline constexpr const char* kBootSceneName = "Loadingsplash";
inline constexpr const char* kGameSceneName = "GameScene";

// Adds both scenes to `world`, the boot scene first (build position 0).
void AddGameScenes(engine::World& world);
void BuildBootScene(engine::World& world);
void BuildGameScene(engine::World& world);
// The advert manager on an object of its own, unless one is already there.
void AddAdvertManager(engine::World& world);

}  // namespace game
