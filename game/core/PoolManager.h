#pragma once
// Reuse of scene objects that appear and disappear often (bullets, hit effects). For every
// template the pool keeps a queue of inactive copies, children of the pool manager's object, and
// remembers for every copy it handed out which template it came from.
//
//     PoolManager::Instance()->RegisterPool(bullet, 100);        // 100 copies made up front
//     GameObject* b = PoolExtensions::Spawn(bullet, muzzle, rotation, true);
//     PoolManager::Instance()->Recycle(b);                      // back to the queue
//
// Templates are resource templates (Resources::Load) or live objects; either is copied with
// Instantiate. A copy destroyed by someone else is simply dropped. Diagnostics go through Logs
// and are silent unless Logs::Settings::LogEnable is on.

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "engine/core/Core.h"
#include "game/core/Singleton.h"

namespace game {

// Optional on a template's components: told when a copy is handed out and when it comes back.
class IPoolable {
  public:
    virtual ~IPoolable() = default;
    virtual void OnSpawnCallback() = 0;
    virtual void OnRecycleCallback() = 0;
};

// An IPoolable component with empty steps, for pooled objects to override.
class Poolable : public engine::Component, public IPoolable {
  public:
    void OnRecycleCallback() override {}
    void OnSpawnCallback() override {}
};

class PoolManager : public SingletonFreeAlive<PoolManager> {
  public:
    // Makes sure the template has a queue holding at least `initialPoolSize` copies; never
    // removes copies. Null: nothing.
    void RegisterPool(engine::GameObject* prefab, int initialPoolSize);

    // An active copy of `prefab` under `parent` (null: the scene root), placed at the world
    // `position` and `rotation` with the local `scale`. A registered template hands out a queued
    // copy when it has one; an unregistered one is registered (with an empty queue) when
    // `createPoolIfNeed` is set or it carries an IPoolable, and is otherwise simply copied and
    // not tracked. Null (with an error line) for a null template.
    engine::GameObject* Spawn(engine::GameObject* prefab, engine::Transform* parent,
                              engine::Vec3 position, engine::Vec3 scale, engine::Quat rotation,
                              bool createPoolIfNeed);
    // The same for a component's object; returns the copy's component of type T.
    template <class T>
    T* Spawn(T* prefab, engine::Transform* parent, engine::Vec3 position, engine::Vec3 scale,
             engine::Quat rotation, bool createPoolIfNeed = true) {
        if (prefab == nullptr) {
            LogNullComponent();
            return nullptr;
        }
        engine::GameObject* copy =
            Spawn(&prefab->gameObject(), parent, position, scale, rotation, createPoolIfNeed);
        return copy != nullptr ? copy->GetComponent<T>() : nullptr;
    }

    // Queues a copy the pool handed out (deactivated, under the pool manager); any other object
    // is destroyed.
    void Recycle(engine::GameObject* copy);
    template <class T>
    void Recycle(T* component) {
        if (component != nullptr) {
            Recycle(&component->gameObject());
        }
    }
    // Recycles every active copy of `prefab`, or of every template.
    void RecycleAll(engine::GameObject* prefab);
    template <class T>
    void RecycleAll(T* component) {
        if (component != nullptr) {
            RecycleAll(&component->gameObject());
        }
    }
    void RecycleAll();

    // A registered template, an active copy, or an object carrying an IPoolable.
    bool IsRegistered(engine::GameObject* obj);
    bool HasPooled(engine::GameObject* obj) const;   // a registered template
    bool HasSpawned(engine::GameObject* obj) const;  // an active copy

    // Recycles the template's active copies, then destroys every queued copy.
    void UnRegisterPool(engine::GameObject* prefab);
    template <class T>
    void UnRegisterPool(T* component) {
        if (component != nullptr) {
            UnRegisterPool(&component->gameObject());
        }
    }
    // Destroys the queued copies of a template; it stays registered with an empty queue.
    void DestroyPooled(engine::GameObject* prefab);
    template <class T>
    void DestroyPooled(T* component) {
        if (component != nullptr) {
            DestroyPooled(&component->gameObject());
        }
    }
    // Recycles every active copy, then destroys every queued one.
    void DestroyAll();

    // Copies waiting in the template's queue (0 for an unregistered one).
    int PooledCount(engine::GameObject* prefab) const;
    // Active copies handed out and not yet back.
    int SpawnedCount() const;

  private:
    struct Pool {
        engine::Ref<engine::GameObject> prefab;
        std::deque<engine::Ref<engine::GameObject>> queue;  // front: next to hand out
    };
    struct Spawned {
        engine::Ref<engine::GameObject> copy;
        std::uint64_t prefabId = 0;
    };

    static void LogNullComponent();
    Pool* FindPool(const engine::GameObject* prefab);
    engine::GameObject* GetObject(engine::GameObject* prefab, engine::GameObject* copy,
                                  engine::Transform* parent, engine::Vec3 position,
                                  engine::Vec3 scale, engine::Quat rotation, bool track,
                                  bool registerPool);

    // Keyed by instance id (unique for the process), so the order is the order of creation.
    std::map<std::uint64_t, Pool> pooledObjects;
    std::map<std::uint64_t, Spawned> spawnedObjects;
};

// Registers pools from authored settings, when created, in its first frame or when asked.
class PoolRegister : public engine::Component {
  public:
    enum class StartupPoolMode : int { None = 0, Awake = 1, Start = 2 };
    struct PoolInfo {
        engine::Ref<engine::GameObject> prefab;
        int size = 0;
    };

    StartupPoolMode startupPoolMode = StartupPoolMode::None;
    std::vector<PoolInfo> pools;

    void RegisterPools();
    // Unregisters every listed pool; then destroys this object, or only disables this component.
    void UnRegisterPools(bool destroyOnFinished);

    void Awake() override;
    void Start() override;
};

// Call-site helpers that read as spawning a template at a place; all forward to
// PoolManager::Instance() (and do nothing once it is gone).
namespace PoolExtensions {

void RegisterPool(engine::GameObject* prefab, int initialPoolSize);
void UnRegisterPool(engine::GameObject* prefab);
engine::GameObject* Spawn(engine::GameObject* prefab, engine::Transform* parent,
                          engine::Vec3 position, engine::Vec3 scale, engine::Quat rotation,
                          bool registerPoolIfNeed);
// No parent, scale (1, 1, 1).
engine::GameObject* Spawn(engine::GameObject* prefab, engine::Vec3 position, engine::Quat rotation,
                          bool registerPoolIfNeed);
void Recycle(engine::GameObject* copy);
void RecycleAll(engine::GameObject* prefab);

template <class T>
T* Spawn(T* prefab, engine::Transform* parent, engine::Vec3 position, engine::Vec3 scale,
         engine::Quat rotation, bool registerPoolIfNeed) {
    PoolManager* pool = PoolManager::Instance();
    return pool != nullptr
               ? pool->Spawn(prefab, parent, position, scale, rotation, registerPoolIfNeed)
               : nullptr;
}
// No parent, scale (1, 1, 1), no rotation.
template <class T>
T* Spawn(T* prefab, engine::Vec3 position, bool registerPoolIfNeed) {
    return Spawn(prefab, nullptr, position, engine::Vec3(1), engine::Quat(1, 0, 0, 0),
                 registerPoolIfNeed);
}

}  // namespace PoolExtensions

}  // namespace game
