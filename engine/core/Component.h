#pragma once
// A behaviour attached to a GameObject. The world calls its hooks in this order:
// Awake (once, when its object is first active), OnEnable (each time it becomes active and
// enabled), Start (once, at the start of the frame after it was created, before its first
// fixed step or Update), then every frame FixedUpdate (per fixed step), Update and LateUpdate,
// and OnDisable / OnDestroy on the way out.
//
// Property-style getters are named like the property (`gameObject()`, `enabled()`); setters are
// `SetX`; actions are PascalCase verbs.

#include <string>
#include <vector>

#include "engine/core/Fwd.h"
#include "engine/core/Object.h"
#include "engine/coroutine/Coroutine.h"

namespace engine {

class Collider;  // defined by the physics module

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    // The component takes part in the frame: enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // The registered type name ("Enemy"), or the C++ name of an unregistered type.
    std::string TypeName() const;

    template <class T>
    T* GetComponent() const;

    RoutineId StartCoroutine(Coroutine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Hooks; the default does nothing.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    // The primary pointer went down over this object's collider.
    virtual void OnPointerDown() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // The game's window gained or lost the focus (leaving for the browser loses it).
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationQuit() {}

  private:
    friend class GameObject;
    friend class World;
    friend class TemplateBuilder;

    GameObject* owner = nullptr;
    bool isEnabled = true;
    bool awoken = false;
    bool started = false;
    bool enableCalled = false;  // OnEnable ran and OnDisable has not yet
    bool destroying = false;
    int listIndex = -1;  // slot in the world's list of behaviours
};

}  // namespace engine
