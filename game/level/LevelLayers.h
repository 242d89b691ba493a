#pragma once
// The physics layers of a level's objects, and which of them touch.

#include <cstdint>

namespace game {

inline constexpr int kPlayerLayer = 8;
inline constexpr int kEnemyLayer = 9;  // guards and their shields
inline constexpr int kObstacleLayer = 10;
inline constexpr int kPickupLayer = 11;  // gems and keys
inline constexpr int kBulletLayer = 12;
inline constexpr int kGroundLayer = 13;  // the walkable floor: seen by the pointer, touches nothing

// Turns off the layer pairs that no contact rule reads (gems among themselves, bullets inside
// the guard that fired them, guards against walls, ...), so the physics step only reports
// contacts that matter. Applies to the current world.
void SetLevelLayerCollisions();

// The layers a held pointer's ray sees: everything but gems, keys and bullets in flight.
std::uint32_t PointerRayMask();

}  // namespace game
