#pragma once
// Forward declarations of the physics module.

#include <cstdint>

namespace engine::physics {

using LayerMask = std::uint32_t;

struct BodyId;
struct ColliderId;
struct BodyDef;
struct ColliderDef;
struct QueryFilter;
struct RayHit;
struct FanHit;
struct TriggerEvent;
class PhysicsWorld;

}  // namespace engine::physics
