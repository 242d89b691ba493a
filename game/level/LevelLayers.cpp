/*
 * Sets which physics layers ignore each other, and builds the layer mask for pointer rays.
 */
#include "game/level/LevelLayers.h"

#include "engine/physics/Physics.h"

namespace game {

void SetLevelLayerCollisions() {
    struct Pair {
        int a, b;
    };
    // Pairs not listed here keep their current setting, such as the player with pickups, bullets
    // or guards.
    const Pair ignored[] = {
        {kPickupLayer, kPickupLayer},
        {kPickupLayer, kBulletLayer},
        {kPickupLayer, kEnemyLayer},
        {kPickupLayer, kObstacleLayer},
        {kBulletLayer, kBulletLayer},
        {kBulletLayer, kEnemyLayer},
        {kEnemyLayer, kObstacleLayer},
        {kPlayerLayer, kObstacleLayer},
        {kPickupLayer, 0},
        {kBulletLayer, 0},
        {kEnemyLayer, 0},
    };
    for (const Pair& p : ignored) {
        engine::Physics::IgnoreLayerCollision(p.a, p.b, true);
    }
    // The range covers kGroundLayer itself, so ground objects ignore one another too.
    for (int layer = 0; layer < engine::physics::kLayerCount; ++layer) {
        engine::Physics::IgnoreLayerCollision(kGroundLayer, layer, true);
    }
}

std::uint32_t PointerRayMask() {
    return engine::physics::kDefaultRaycastLayers & ~engine::physics::LayerBit(kPickupLayer) &
           ~engine::physics::LayerBit(kBulletLayer);
}

}  // namespace game
