#pragma once
// What the object model's own files (GameObject, Component, Transform, templates) ask of the
// world: attaching components, running the activation passes, and template builds. Internal to
// the core module; game code creates, activates and destroys through the public API.

#include <memory>
#include <string>

#include "engine/core/World.h"

namespace engine::detail {

class WorldInternals {
  public:
    static void OnComponentAttached(World& world, Component& component) {
        world.OnComponentAttached(component);
    }
    // Awake/OnEnable pass after creation or activation.
    static void Activate(World& world, GameObject& object) { world.Activate(object); }
    // OnDisable pass and routines stopped.
    static void Deactivate(World& world, GameObject& object) { world.Deactivate(object); }
    static void EnableComponent(World& world, Component& component) {
        world.EnableComponent(component);
    }
    static void DisableComponent(World& world, Component& component) {
        world.DisableComponent(component);
    }
    // While a build is open, new components get no hooks; Activate runs them afterwards, so
    // every object of a scene or a template copy exists before the first Awake.
    static void BeginBuild(World& world) { world.BeginBuild(); }
    static void EndBuild(World& world) { world.EndBuild(); }
};

}  // namespace engine::detail
