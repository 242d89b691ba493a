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
// The home screen's layout, whose pictures the boot screen decodes while it is shown.
inline constexpr const char* kHomeLayout = "Prefabs/UI/Panels/HomePanel/HomePanel";

// Adds both scenes to `world`, the boot scene first (build position 0). With `online` the game
// scene also brings the backend client and its panels (the game itself; tools and tests of the
// offline game leave it out).
void AddGameScenes(engine::World& world, bool online = false);
void BuildBootScene(engine::World& world);
void BuildGameScene(engine::World& world);
// The advert manager on an object of its own, unless one is already there.
void AddAdvertManager(engine::World& world);
// The backend client with the online panels, once per world (it survives scene loads).
void AddOnline(engine::World& world);

// A start-up step of a module built on the screens (the shop's advert rewards): every build of
// the game scene runs the added steps, in the order added, after its own set-up. Adding the same
// step again keeps one.
using GameSceneStep = void (*)(engine::World& world);
void AddGameSceneStep(GameSceneStep step);

}  // namespace game
