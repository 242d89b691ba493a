#pragma once
// The world: every live GameObject, the scenes, the frame loop and the engine systems.
//
// One frame (Step), in order:
//   input -> Start of components not yet started -> fixed steps (0.02 s of scaled time each, as
//   many as are due; each runs FixedUpdate, then every system's PhysicsStep with its trigger
//   callbacks, then routines waiting for the fixed step) -> Update -> routines (next frame,
//   seconds, predicates) -> systems' AfterCoroutines (tweens) -> LateUpdate -> systems' Render
//   -> routines waiting for the end of the frame -> deferred destruction -> pending scene load.
//
// There is one current world (World::Current()); Time and the static helpers read it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Fwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/coroutine/Coroutine.h"
#include "engine/time/Time.h"

namespace engine {

namespace detail {
class WorldInternals;
}  // namespace detail

// An engine service that takes part in the frame (physics, tweens, rendering, audio, HTTP).
// Systems are created on first use by World::GetSystem<T>() and live as long as the world.
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    virtual void BeforeFrame() {}              // after input, before Starts
    virtual void PhysicsStep(float /*dt*/) {}  // once per fixed step, after FixedUpdate
    virtual void AfterCoroutines() {}          // after the routines of the frame (tweens)
    virtual void Render() {}                   // after LateUpdate
    virtual void AfterFrame() {}               // after deferred destruction
    virtual void OnSceneUnloaded() {}          // the objects of the old scene are gone
};

// Builds the objects of a scene; called by LoadScene.
using SceneBuilder = std::function<void(World&)>;

class World {
  public:
    // Uses `clock` for real time; a default world uses the machine's clock.
    explicit World(std::unique_ptr<Clock> clock = std::make_unique<RealClock>());
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();

    // --- objects ---
    // A new active object at the origin of the current scene.
    GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Ends at the end of the frame (the object stays usable until then). Components too.
    void Destroy(Object* object);
    // Ends at once: OnDisable, OnDestroy, then the object and its subtree are freed.
    void DestroyImmediate(Object* object);
    // The object (a root, or the root of this object) survives scene loads.
    void KeepAlive(GameObject* object);

    // Active objects only, in creation order.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    GameObject* Find(std::string_view name) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objectList; }

    // --- scenes ---
    // Scenes have build indices in the order they are added.
    void AddScene(std::string name, SceneBuilder builder);
    // Unloads every object not kept alive and builds the scene at the end of this frame.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    // Same, at once (boot and tests).
    bool LoadSceneNow(std::string_view name);
    const std::string& activeSceneName() const { return sceneName; }
    int activeSceneIndex() const { return sceneIndex; }

    // --- frame ---
    // Runs one frame with the time elapsed on the clock since the previous frame.
    void Step();
    TimeState& time() { return timeState; }
    const TimeState& time() const { return timeState; }
    Clock& clock() const { return *worldClock; }
    CoroutineScheduler& coroutines() { return scheduler; }

    // Sends OnApplicationPause / OnApplicationFocus / OnApplicationQuit to every active
    // component.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool hasFocus);
    void SendApplicationQuit();

    // --- systems ---
    template <class T>
    T& GetSystem() {
        auto it = systemIndex.find(std::type_index(typeid(T)));
        if (it != systemIndex.end()) {
            return static_cast<T&>(*systemList[it->second]);
        }
        auto system = std::make_unique<T>(*this);
        T& ref = *system;
        systemIndex.emplace(std::type_index(typeid(T)), systemList.size());
        systemList.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        auto it = systemIndex.find(std::type_index(typeid(T)));
        return it == systemIndex.end() ? nullptr : static_cast<T*>(systemList[it->second].get());
    }

  private:
    // Reached by the object model through detail::WorldInternals.
    friend class detail::WorldInternals;
    GameObject* AdoptObject(std::unique_ptr<GameObject> object);
    void OnComponentAttached(Component& component);
    void Activate(GameObject& object);    // Awake/OnEnable pass after creation or activation
    void Deactivate(GameObject& object);  // OnDisable pass and routines stopped
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    std::unique_ptr<GameObject> MakeTemplateObject(std::string name) const;
    // While a build is open, new components get no hooks; Activate runs them afterwards, so
    // every object of a scene or a template copy exists before the first Awake.
    void BeginBuild() { ++buildDepth; }
    void EndBuild() {
        VANTREL_ASSERT(buildDepth > 0, "World::EndBuild without a matching BeginBuild");
        --buildDepth;
    }

    void RunStarts();
    void RunFixedSteps();
    void DestroyPending();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void UnloadScene();
    void BuildScene(std::size_t index);
    void CompactLists();
    template <class F>
    void ForEachBehaviour(F&& f);

    std::unique_ptr<Clock> worldClock;
    TimeState timeState;
    double lastClock = 0;
    double fixedAccumulator = 0;
    CoroutineScheduler scheduler;

    std::vector<std::unique_ptr<GameObject>> objectList;
    std::vector<Component*> behaviours;  // every attached component but Transforms; may hold null
    std::vector<Ref<Component>> pendingStart;
    std::vector<Object*> pendingDestroy;
    bool listsDirty = false;
    int buildDepth = 0;

    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<SceneEntry> scenes;
    std::string sceneName;
    int sceneIndex = -1;
    int pendingScene = -1;

    std::vector<std::unique_ptr<WorldSystem>> systemList;
    std::unordered_map<std::type_index, std::size_t> systemIndex;
};

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (const auto& go : objectList) {
        if (go && !go->destroying && (includeInactive || go->activeInHierarchy())) {
            if (T* c = go->GetComponent<T>()) {
                return c;
            }
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& go : objectList) {
        if (go && !go->destroying && (includeInactive || go->activeInHierarchy())) {
            for (T* c : go->GetComponents<T>()) {
                out.push_back(c);
            }
        }
    }
    return out;
}

// Shorthands on the current world.
void Destroy(Object* object);
void DestroyImmediate(Object* object);

}  // namespace engine
