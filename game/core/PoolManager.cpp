/*
 * Moves copies between two maps: pooledObjects holds a queue per template id, and spawnedObjects
 * links a copy's id to its template's id. Spawn takes a copy from the queue or lets GetObject
 * instantiate one, and GetObject places, activates and tracks it; Recycle goes the other way
 * through the stored template id. A tracked copy always has a pool entry, because its template is
 * registered first and no method erases from pooledObjects. Stored references can die at any time,
 * so spawning and counting skip dead ones. PoolRegister and PoolExtensions work through the single
 * manager instance.
 */
#include "game/core/PoolManager.h"

#include <string>

#include "engine/core/Resources.h"

namespace game {

using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Transform;
using engine::Vec3;

void PoolManager::LogNullComponent() {
    Logs::LogError("[PoolManager] Cannot spawn a null object. Return value=null");
}

PoolManager::Pool* PoolManager::FindPool(const GameObject* prefab) {
    if (prefab == nullptr) {
        return nullptr;
    }
    auto it = pooledObjects.find(prefab->InstanceId());
    return it != pooledObjects.end() ? &it->second : nullptr;
}

void PoolManager::RegisterPool(GameObject* prefab, int initialPoolSize) {
    if (prefab == nullptr) {
        return;
    }
    Pool& pool = pooledObjects[prefab->InstanceId()];
    pool.prefab = prefab;
    // Copies destroyed from outside do not count towards the size.
    std::erase_if(pool.queue, [](const Ref<GameObject>& copy) { return !copy; });
    // Only queued copies count, not those handed out: with size 5, two copies out and three
    // queued, two more are made.
    while (static_cast<int>(pool.queue.size()) < initialPoolSize) {
        GameObject* copy = engine::Instantiate(*prefab, &transform());
        copy->SetActive(false);
        pool.queue.emplace_back(copy);
    }
}

GameObject* PoolManager::Spawn(GameObject* prefab, Transform* parent, Vec3 position, Vec3 scale,
                               Quat rotation, bool createPoolIfNeed) {
    if (prefab == nullptr) {
        Logs::LogError("[PoolManager] Cannot spawn a null prefab!");
        return nullptr;
    }
    bool track = createPoolIfNeed || prefab->GetComponent<IPoolable>() != nullptr;
    bool registerPool = track;
    GameObject* copy = nullptr;
    if (Pool* pool = FindPool(prefab)) {
        // Pops until a live copy turns up: a queue of dead, A, B hands out A and keeps B. If none
        // is left, copy stays null and GetObject instantiates one.
        while (copy == nullptr && !pool->queue.empty()) {
            copy = pool->queue.front().Get();
            pool->queue.pop_front();
        }
        // Copies of a registered template are tracked even when createPoolIfNeed is false;
        // otherwise Recycle would destroy them instead of queueing them.
        track = true;
        registerPool = false;
    }
    return GetObject(prefab, copy, parent, position, scale, rotation, track, registerPool);
}

GameObject* PoolManager::GetObject(GameObject* prefab, GameObject* copy, Transform* parent,
                                   Vec3 position, Vec3 scale, Quat rotation, bool track,
                                   bool registerPool) {
    if (registerPool) {
        RegisterPool(prefab, 0);
    }
    if (copy == nullptr) {
        copy = engine::Instantiate(*prefab, position, rotation, parent);
    }
    // A reused copy still has the manager as parent and its last placement, so everything is set
    // anew; the parent goes first because the local scale is relative to it.
    copy->transform().SetParent(parent, true);
    copy->transform().SetPosition(position);
    copy->transform().SetLocalScale(scale);
    copy->transform().SetRotation(rotation);
    // Activation can run the copy's own code, so the reference is taken beforehand; the raw
    // pointer could not show that the object has gone.
    const Ref<GameObject> alive(copy);
    copy->SetActive(true);
    if (!alive) {
        return nullptr;  // its own activation destroyed it
    }
    if (track && !spawnedObjects.contains(copy->InstanceId())) {
        spawnedObjects[copy->InstanceId()] = Spawned{copy, prefab->InstanceId()};
    }
    // Called last, so the callback finds the copy placed, active and, for a pooled template,
    // already tracked.
    if (auto* poolable = copy->GetComponent<IPoolable>()) {
        poolable->OnSpawnCallback();
    }
    return copy;
}

void PoolManager::Recycle(GameObject* copy) {
    if (copy == nullptr) {
        return;
    }
    auto it = spawnedObjects.find(copy->InstanceId());
    if (it == spawnedObjects.end()) {
        Logs::Log("[PoolManager] Destroy '" + copy->name() +
                  "' cause of it never register with pooled.");
        engine::Destroy(copy);
        return;
    }
    // Copied out first, because erasing the entry invalidates the iterator.
    const std::uint64_t prefabId = it->second.prefabId;
    spawnedObjects.erase(it);
    pooledObjects[prefabId].queue.emplace_back(copy);
    copy->transform().SetParent(&transform(), true);
    // The copy is still active here but already queued and no longer tracked, so the callback must
    // not recycle it again: that call would take the destroy branch above.
    if (auto* poolable = copy->GetComponent<IPoolable>()) {
        poolable->OnRecycleCallback();
    }
    copy->SetActive(false);
}

void PoolManager::RecycleAll(GameObject* prefab) {
    if (prefab == nullptr) {
        return;
    }
    // One pass drops the entries of destroyed copies of any template and collects the matching
    // live ones. Recycling waits until the walk is over, because Recycle erases from the same map.
    std::vector<Ref<GameObject>> copies;
    for (auto it = spawnedObjects.begin(); it != spawnedObjects.end();) {
        if (!it->second.copy) {
            it = spawnedObjects.erase(it);  // destroyed while out of the pool
            continue;
        }
        if (it->second.prefabId == prefab->InstanceId()) {
            copies.push_back(it->second.copy);
        }
        ++it;
    }
    for (const Ref<GameObject>& copy : copies) {
        Recycle(copy.Get());
    }
}

void PoolManager::RecycleAll() {
    // Taken as a list first: recycling (and the copies' own callbacks) change the map.
    std::vector<Ref<GameObject>> copies;
    for (const auto& [id, spawned] : spawnedObjects) {
        copies.push_back(spawned.copy);
    }
    // Recycle returns early on null and so cannot remove the entries of destroyed copies; they are
    // swept here.
    std::erase_if(spawnedObjects, [](const auto& entry) { return !entry.second.copy; });
    for (const Ref<GameObject>& copy : copies) {
        Recycle(copy.Get());
    }
}

bool PoolManager::IsRegistered(GameObject* obj) {
    if (obj == nullptr) {
        Logs::LogError("[PoolManager] Cannot check 'IsPoolable' with null game object.");
        return false;
    }
    return HasPooled(obj) || HasSpawned(obj) || obj->GetComponent<IPoolable>() != nullptr;
}

bool PoolManager::HasPooled(GameObject* obj) const {
    return obj != nullptr && pooledObjects.contains(obj->InstanceId());
}

bool PoolManager::HasSpawned(GameObject* obj) const {
    return obj != nullptr && spawnedObjects.contains(obj->InstanceId());
}

void PoolManager::UnRegisterPool(GameObject* prefab) {
    if (prefab == nullptr || !IsRegistered(prefab)) {
        return;
    }
    // Recycling has to come first so that active copies reach the queue: with three out and seven
    // queued, DestroyPooled then gets all ten.
    RecycleAll(prefab);
    DestroyPooled(prefab);
}

void PoolManager::DestroyPooled(GameObject* prefab) {
    Pool* pool = FindPool(prefab);
    if (pool == nullptr) {
        return;
    }
    for (const Ref<GameObject>& copy : pool->queue) {
        engine::Destroy(copy.Get());
    }
    // Destruction waits for the end of the frame, so without this Spawn could still hand out one
    // of these copies before then.
    pool->queue.clear();
}

void PoolManager::DestroyAll() {
    RecycleAll();
    for (auto& [id, pool] : pooledObjects) {
        for (const Ref<GameObject>& copy : pool.queue) {
            engine::Destroy(copy.Get());
        }
        pool.queue.clear();
    }
}

int PoolManager::PooledCount(GameObject* prefab) const {
    if (prefab == nullptr) {
        return 0;
    }
    auto it = pooledObjects.find(prefab->InstanceId());
    if (it == pooledObjects.end()) {
        return 0;
    }
    // Dead references stay queued until Spawn or RegisterPool drops them, so the queue's size can
    // be too high: five queued with two destroyed gives 3.
    int alive = 0;
    for (const Ref<GameObject>& copy : it->second.queue) {
        alive += copy ? 1 : 0;
    }
    return alive;
}

int PoolManager::SpawnedCount() const {
    int alive = 0;
    for (const auto& [id, spawned] : spawnedObjects) {
        alive += spawned.copy ? 1 : 0;
    }
    return alive;
}

// ------------------------------------------------------------------------------ PoolRegister

void PoolRegister::RegisterPools() {
    PoolManager* pool = PoolManager::Instance();
    if (pool == nullptr) {
        return;
    }
    for (const PoolInfo& info : pools) {
        // A template listed twice ends up with the larger size, not the sum: 10 and 30 give 30
        // copies. Entries without a template are skipped by RegisterPool.
        pool->RegisterPool(info.prefab.Get(), info.size);
    }
}

void PoolRegister::UnRegisterPools(bool destroyOnFinished) {
    if (PoolManager* pool = PoolManager::Instance()) {
        for (const PoolInfo& info : pools) {
            pool->UnRegisterPool(info.prefab.Get());
        }
    }
    if (destroyOnFinished) {
        engine::Destroy(&gameObject());
    } else {
        SetEnabled(false);
    }
}

void PoolRegister::Awake() {
    // With mode None neither Awake nor Start registers anything, and the pools wait for a direct
    // RegisterPools call.
    if (startupPoolMode == StartupPoolMode::Awake) {
        RegisterPools();
    }
}

void PoolRegister::Start() {
    if (startupPoolMode == StartupPoolMode::Start) {
        RegisterPools();
    }
}

// ---------------------------------------------------------------------------- PoolExtensions

namespace PoolExtensions {

void RegisterPool(GameObject* prefab, int initialPoolSize) {
    if (PoolManager* pool = PoolManager::Instance()) {
        pool->RegisterPool(prefab, initialPoolSize);
    }
}

void UnRegisterPool(GameObject* prefab) {
    if (PoolManager* pool = PoolManager::Instance()) {
        pool->UnRegisterPool(prefab);
    }
}

GameObject* Spawn(GameObject* prefab, Transform* parent, Vec3 position, Vec3 scale, Quat rotation,
                  bool registerPoolIfNeed) {
    PoolManager* pool = PoolManager::Instance();
    // Null also stands for a missing manager, so callers have to check the result.
    return pool != nullptr
               ? pool->Spawn(prefab, parent, position, scale, rotation, registerPoolIfNeed)
               : nullptr;
}

GameObject* Spawn(GameObject* prefab, Vec3 position, Quat rotation, bool registerPoolIfNeed) {
    return Spawn(prefab, nullptr, position, Vec3(1), rotation, registerPoolIfNeed);
}

void Recycle(GameObject* copy) {
    // Without a manager the copy is left as it is, neither queued nor destroyed.
    if (PoolManager* pool = PoolManager::Instance()) {
        pool->Recycle(copy);
    }
}

void RecycleAll(GameObject* prefab) {
    if (PoolManager* pool = PoolManager::Instance()) {
        pool->RecycleAll(prefab);
    }
}

}  // namespace PoolExtensions

}  // namespace game
