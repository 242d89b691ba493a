/*
 * Owns the objects and drives their life: attaching, activating, starting, updating and destroying
 * components, frame by frame in Step. Hooks may create or destroy things in the middle of a pass,
 * so lists are walked by index, removed entries become null, and CompactLists closes the gaps
 * later. Flags on each component (awoken, enableCalled, started, destroying) keep hooks paired and
 * stop them from running twice. Destroy and LoadScene only leave a request, which Step carries out
 * near the end of the frame. A scene is built with hooks held back, then its roots are activated.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"

namespace engine {
namespace {
// Set by the newest World and read by World::Current and the free Destroy functions; null when
// there is none.
World* currentWorld = nullptr;
}  // namespace

World::World(std::unique_ptr<Clock> clock) : worldClock(std::move(clock)) {
    if (currentWorld != nullptr) {
        log::Warning("[World] a second world was created; it becomes the current one");
    }
    currentWorld = this;
    timeState.clock = worldClock.get();
    Time::Bind(&timeState);
    // Taken here so that the first Step measures from construction rather than from the clock's
    // zero.
    lastClock = worldClock->Now();
}

World::~World() {
    // Everything goes: objects kept alive too. Hooks still run so that listeners detach.
    for (auto& go : objectList) {
        // DestroyNow takes the whole subtree, so only roots are passed to it.
        if (go && go->transform().parent() == nullptr && !go->destroying) {
            DestroyNow(*go);
        }
    }
    objectList.clear();
    scheduler.StopAll();
    // Newest first: a system made by another's constructor (the UI's renderer) outlives it,
    // so that the other may still detach from it when it ends.
    while (!systemList.empty()) {
        systemList.pop_back();
    }
    // A newer world may have taken over; its time binding must then stay.
    if (currentWorld == this) {
        currentWorld = nullptr;
        Time::Bind(nullptr);
    }
}

World* World::Current() {
    return currentWorld;
}

// ---------------------------------------------------------------------------------- objects

std::unique_ptr<GameObject> World::MakeTemplateObject(std::string name) const {
    // The object gets no world and isn't listed, so updates and searches don't reach it until
    // AdoptObject sets ownerWorld.
    return std::unique_ptr<GameObject>(new GameObject(nullptr, std::move(name)));
}

GameObject* World::AdoptObject(std::unique_ptr<GameObject> object) {
    object->ownerWorld = this;
    GameObject* raw = object.get();
    // The list becomes the owner. The raw pointer stays valid because moving a unique_ptr doesn't
    // move the object.
    objectList.push_back(std::move(object));
    return raw;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* raw = AdoptObject(std::move(object));
    if (parent != nullptr) {
        // Passing false keeps the local pose, so the new object appears at its parent's place
        // instead of at the world origin.
        raw->transform().SetParent(parent, false);
    }
    return raw;
}

void World::OnComponentAttached(Component& component) {
    if (dynamic_cast<Transform*>(&component) == nullptr) {
        // listIndex is the component's slot in behaviours, so destruction can clear it without a
        // search. CompactLists must keep the two in step.
        component.listIndex = static_cast<int>(behaviours.size());
        behaviours.push_back(&component);
    }
    if (buildDepth > 0 || !component.owner->activeInHierarchy()) {
        return;  // hooks run when the object (or the build) becomes active
    }
    // Set before the call, so an activation triggered inside Awake doesn't run it again.
    component.awoken = true;
    component.Awake();
    // Checked afresh because Awake may have disabled the component or deactivated its object.
    if (component.isEnabled && component.owner->activeInHierarchy() && !component.destroying) {
        component.enableCalled = true;
        component.OnEnable();
    }
    // Queued even when disabled; RunStarts holds it back until it is active and enabled.
    pendingStart.push_back(&component);
}

void World::Activate(GameObject& root) {
    if (buildDepth > 0) {
        return;  // the build's owner activates the finished tree
    }
    std::vector<GameObject*> subtree;
    // Inactive branches are left out; they get their hooks when they are activated themselves.
    root.CollectSubtree(subtree, false);
    for (GameObject* go : subtree) {
        Ref<GameObject> alive(go);
        // Index loop: an Awake may add components to its own object.
        for (std::size_t i = 0; alive && i < go->componentList.size(); ++i) {
            Component& c = *go->componentList[i];
            // A hook may have switched the object off, in which case its remaining components wait
            // for the next activation.
            if (!go->activeInHierarchy() || c.destroying) {
                break;
            }
            if (c.listIndex < 0) {
                continue;  // the Transform has no hooks
            }
            if (!c.awoken) {
                c.awoken = true;
                c.Awake();
                // Sits inside the first-Awake branch, so switching an object off and on again
                // sends OnEnable but doesn't queue another Start.
                if (!c.started) {
                    pendingStart.push_back(&c);
                }
            }
            if (alive && c.isEnabled && go->activeInHierarchy() && !c.enableCalled) {
                c.enableCalled = true;
                c.OnEnable();
            }
        }
    }
}

void World::Deactivate(GameObject& root) {
    if (buildDepth > 0) {
        return;
    }
    std::vector<GameObject*> subtree;
    // Inactive objects must be included: the active flags are already refreshed, so the objects to
    // be notified count as inactive by now.
    root.CollectSubtree(subtree, true);
    std::vector<Ref<GameObject>> alive(subtree.begin(), subtree.end());
    for (const Ref<GameObject>& ref : alive) {
        // An OnDisable may destroy objects of this subtree at once: skip what is gone.
        GameObject* go = ref.Get();
        if (go == nullptr || go->activeInHierarchy()) {
            continue;  // gone, or still active through another path
        }
        for (std::size_t i = 0; ref && i < go->componentList.size(); ++i) {
            Component& c = *go->componentList[i];
            // Routines end for disabled components too, since those may still have some running.
            scheduler.StopAllOf(c.InstanceId());
            if (c.enableCalled) {
                // Cleared before the call, so a nested deactivation doesn't send OnDisable twice.
                c.enableCalled = false;
                c.OnDisable();
            }
        }
    }
}

// Catches up on whatever the component missed, in the order Awake, OnEnable, Start. On an inactive
// object nothing happens, as Activate will do the same work later.
void World::EnableComponent(Component& c) {
    if (!c.owner->activeInHierarchy() || c.destroying) {
        return;
    }
    if (!c.awoken) {
        c.awoken = true;
        c.Awake();
    }
    if (!c.enableCalled && c.isEnabled) {
        c.enableCalled = true;
        c.OnEnable();
    }
    if (!c.started) {
        // This can queue a component that is already waiting; RunStarts skips the second entry
        // because started is set by then.
        pendingStart.push_back(&c);
    }
}

// OnDisable is sent only if OnEnable was. Routines aren't stopped here, unlike in Deactivate.
void World::DisableComponent(Component& c) {
    if (c.enableCalled) {
        c.enableCalled = false;
        c.OnDisable();
    }
}

void World::Destroy(Object* object) {
    VANTREL_ASSERT_MAIN_THREAD("World::Destroy");
    if (object == nullptr) {
        return;
    }
    // Only queued: DestroyPending does the work after the end-of-frame routines.
    pendingDestroy.push_back(object);
}

// The object is freed before this returns, so the caller must not use the pointer afterwards.
void World::DestroyImmediate(Object* object) {
    VANTREL_ASSERT_MAIN_THREAD("World::DestroyImmediate");
    if (object == nullptr) {
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyNow(*go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        DestroyComponentNow(*c);
    }
}

void World::DestroyComponentNow(Component& c) {
    if (c.destroying) {
        return;
    }
    // Parent links and subtree walks go through the Transform, so it ends only together with its
    // object.
    if (dynamic_cast<Transform*>(&c) != nullptr) {
        log::Error("[World] a Transform cannot be destroyed on its own: " + c.owner->Path());
        return;
    }
    // Set before any hook, so a hook that destroys the same component again returns at once.
    c.destroying = true;
    scheduler.StopAllOf(c.InstanceId());
    if (c.enableCalled) {
        c.enableCalled = false;
        c.OnDisable();
    }
    // A component that never had Awake gets no OnDestroy either.
    if (c.awoken) {
        c.OnDestroy();
    }
    // Stopped a second time because OnDisable or OnDestroy may have started new routines.
    scheduler.StopAllOf(c.InstanceId());
    if (c.listIndex >= 0 && static_cast<std::size_t>(c.listIndex) < behaviours.size()) {
        // Nulled rather than erased: ForEachBehaviour may be in the middle of its loop, and
        // erasing would shift the components after this one.
        behaviours[static_cast<std::size_t>(c.listIndex)] = nullptr;
        listsDirty = true;
    }
    auto& list = c.owner->componentList;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        list.erase(it);  // frees the component
    }
}

// Works in passes over the whole subtree: mark, OnDisable, OnDestroy, clear the slots, unlink from
// the parent, free. Each pass finishes before the next starts, so a hook can still reach the other
// objects of the tree.
void World::DestroyNow(GameObject& root) {
    if (root.destroying) {
        return;
    }
    std::vector<GameObject*> subtree;
    root.CollectSubtree(subtree, true);
    // Marked first so that searches skip these objects and a nested destroy of one of them returns
    // at once.
    for (GameObject* go : subtree) {
        go->destroying = true;
    }
    // Hooks first, on the whole subtree, while every object still exists.
    for (GameObject* go : subtree) {
        for (std::size_t i = 0; i < go->componentList.size(); ++i) {
            Component& c = *go->componentList[i];
            c.destroying = true;
            scheduler.StopAllOf(c.InstanceId());
            if (c.enableCalled) {
                c.enableCalled = false;
                c.OnDisable();
            }
        }
    }
    for (GameObject* go : subtree) {
        for (std::size_t i = 0; i < go->componentList.size(); ++i) {
            Component& c = *go->componentList[i];
            if (c.awoken) {
                // Cleared before the call so that OnDestroy is sent once.
                c.awoken = false;
                c.OnDestroy();
            }
            scheduler.StopAllOf(c.InstanceId());
        }
    }
    for (GameObject* go : subtree) {
        for (const auto& c : go->componentList) {
            if (c->listIndex >= 0 && static_cast<std::size_t>(c->listIndex) < behaviours.size() &&
                behaviours[static_cast<std::size_t>(c->listIndex)] == c.get()) {
                behaviours[static_cast<std::size_t>(c->listIndex)] = nullptr;
            }
        }
    }
    listsDirty = true;
    // Only the root has a parent that survives; without this step that parent would keep a pointer
    // to a freed child.
    if (Transform* parent = root.transform().parent()) {
        auto& siblings = parent->childList;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.transform()),
                       siblings.end());
        root.transform().parentTransform = nullptr;
    }
    // Free children before parents so no child points at a freed parent.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* go = *it;
        for (auto& slot : objectList) {
            if (slot.get() == go) {
                // The slot stays as an empty entry until CompactLists, which is why loops over
                // objectList test for null.
                slot.reset();
                break;
            }
        }
    }
}

void World::DestroyPending() {
    // An OnDestroy may ask for more destruction; keep going until nothing is left.
    while (!pendingDestroy.empty()) {
        // Destroying one entry can free others in the batch, such as its children. Their
        // references then give null and are skipped, as is an object queued twice.
        std::vector<Ref<Object>> batch;
        batch.reserve(pendingDestroy.size());
        for (Object* o : pendingDestroy) {
            batch.emplace_back(o);
        }
        // Emptied before any hook runs, so new requests land in the next round instead of being
        // lost.
        pendingDestroy.clear();
        for (const Ref<Object>& ref : batch) {
            if (Object* o = ref.Get()) {
                DestroyImmediate(o);
            }
        }
    }
}

void World::KeepAlive(GameObject* object) {
    if (object == nullptr) {
        return;
    }
    // Set on the root because UnloadScene looks at roots only; the flag on a child would have no
    // effect.
    object->transform().root().gameObject().keepAlive = true;
}

// Returns the first match in creation order, or nullptr. Inactive objects and those being
// destroyed are passed over.
GameObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& go : objectList) {
        if (go && !go->destroying && go->activeInHierarchy() && go->CompareTag(tag)) {
            return go.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& go : objectList) {
        if (go && !go->destroying && go->activeInHierarchy() && go->CompareTag(tag)) {
            out.push_back(go.get());
        }
    }
    return out;
}

// Compares the whole name; unlike Transform::Find, it doesn't split the text into a path.
GameObject* World::Find(std::string_view name) const {
    for (const auto& go : objectList) {
        if (go && !go->destroying && go->activeInHierarchy() && go->name() == name) {
            return go.get();
        }
    }
    return nullptr;
}

// ----------------------------------------------------------------------------------- scenes

void World::AddScene(std::string name, SceneBuilder builder) {
    scenes.push_back({std::move(name), std::move(builder)});
}

// Only records the request, and a later call before the load replaces it. If two scenes share a
// name, the first one added is chosen.
bool World::LoadScene(std::string_view name) {
    VANTREL_ASSERT_MAIN_THREAD("World::LoadScene");
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i].name == name) {
            pendingScene = static_cast<int>(i);
            return true;
        }
    }
    log::Error("[World] no scene named \"" + std::string(name) + "\"");
    return false;
}

bool World::LoadScene(int buildIndex) {
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= scenes.size()) {
        log::Error("[World] no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    pendingScene = buildIndex;
    return true;
}

bool World::LoadSceneNow(std::string_view name) {
    if (!LoadScene(name)) {
        return false;
    }
    // LoadScene has just stored a valid index. It is taken back here so that the next Step doesn't
    // load the scene again.
    const auto index = static_cast<std::size_t>(pendingScene);
    pendingScene = -1;
    UnloadScene();
    BuildScene(index);
    return true;
}

void World::UnloadScene() {
    // Collected before anything is destroyed, because a hook may destroy another root; its
    // reference then gives null.
    std::vector<Ref<GameObject>> roots;
    for (const auto& go : objectList) {
        if (go && go->transform().parent() == nullptr && !go->keepAlive) {
            roots.emplace_back(go.get());
        }
    }
    for (const auto& root : roots) {
        if (GameObject* go = root.Get()) {
            DestroyNow(*go);
        }
    }
    // Drops the empty slots before a new scene is appended.
    CompactLists();
    for (std::size_t i = 0; i < systemList.size(); ++i) {
        systemList[i]->OnSceneUnloaded();
    }
}

void World::BuildScene(std::size_t index) {
    sceneName = scenes[index].name;
    sceneIndex = static_cast<int>(index);
    // Objects from this position on belong to the build. Those kept from the old scene lie before
    // it and aren't activated again.
    const std::size_t first = objectList.size();
    BeginBuild();
    scenes[index].builder(*this);
    EndBuild();
    // Gathered before the first Activate, so objects created by an Awake aren't in the list; they
    // get their hooks as their components are attached.
    std::vector<Ref<GameObject>> roots;
    for (std::size_t i = first; i < objectList.size(); ++i) {
        GameObject* go = objectList[i].get();
        if (go && go->transform().parent() == nullptr) {
            roots.emplace_back(go);
        }
    }
    for (const auto& root : roots) {
        if (GameObject* go = root.Get(); go && go->activeInHierarchy()) {
            Activate(*go);
        }
    }
}

// ------------------------------------------------------------------------------------ frame

template <class F>
void World::ForEachBehaviour(F&& f) {
    // Index loop: components added during the pass are appended and skipped until started.
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        Component* c = behaviours[i];
        // The started test means no update reaches a component before its Start. Disabled
        // components and inactive objects are skipped as well.
        if (c != nullptr && c->started && c->isEnabled && c->owner->activeInHierarchy()) {
            f(*c);
        }
    }
}

void World::RunStarts() {
    // Starts may create components; those start in this same pass, before any fixed step or
    // Update. Components of inactive objects or disabled ones wait.
    std::vector<Ref<Component>> waiting;
    while (!pendingStart.empty()) {
        std::vector<Ref<Component>> batch;
        // The swap leaves pendingStart empty, so components created by a Start form the next batch
        // of this loop.
        batch.swap(pendingStart);
        for (const Ref<Component>& ref : batch) {
            Component* c = ref.Get();
            if (c == nullptr || c->started || c->destroying) {
                continue;
            }
            if (!c->isActiveAndEnabled()) {
                // Held in a separate list, since putting them back in the queue at once would keep
                // the loop from ending.
                waiting.push_back(c);
                continue;
            }
            c->started = true;
            c->Start();
        }
    }
    pendingStart = std::move(waiting);
}

void World::RunFixedSteps() {
    // The remainder carries over: with 0.02 s steps, a 0.05 s frame runs two steps and leaves 0.01
    // s for the next frame.
    fixedAccumulator += timeState.deltaTime;
    const float frameDelta = timeState.deltaTime;
    // A small tolerance keeps 0.04 s from counting as 1.9999 steps.
    while (fixedAccumulator >= TimeState::kFixedDeltaTime - 1e-6) {
        fixedAccumulator -= TimeState::kFixedDeltaTime;
        timeState.inFixedStep = true;
        // Code that reads deltaTime during a fixed step sees the step length; the frame's own
        // value is restored afterwards.
        timeState.deltaTime = TimeState::kFixedDeltaTime;
        timeState.fixedTime += TimeState::kFixedDeltaTime;
        ForEachBehaviour([](Component& c) { c.FixedUpdate(); });
        // By index: a trigger callback may create a system (the first tween of the run).
        for (std::size_t i = 0; i < systemList.size(); ++i) {
            systemList[i]->PhysicsStep(TimeState::kFixedDeltaTime);
        }
        scheduler.ResumeFixedStep();
        timeState.inFixedStep = false;
        timeState.deltaTime = frameDelta;
    }
    // The tolerance can start a step slightly early and leave a tiny negative remainder, which is
    // dropped here.
    if (fixedAccumulator < 0) {
        fixedAccumulator = 0;
    }
}

// Must not run inside a ForEachBehaviour pass, because it moves components to new indices. Order
// is kept, and each listIndex is rewritten to match.
void World::CompactLists() {
    if (listsDirty) {
        std::erase(behaviours, nullptr);
        for (std::size_t i = 0; i < behaviours.size(); ++i) {
            behaviours[i]->listIndex = static_cast<int>(i);
        }
        std::erase_if(objectList, [](const auto& go) { return !go; });
        listsDirty = false;
    }
}

void World::Step() {
    VANTREL_ASSERT_MAIN_THREAD("World::Step");
    // Bound again on each frame, so with several worlds the static Time follows the one being
    // stepped.
    Time::Bind(&timeState);
    const double now = worldClock->Now();
    // A clock that goes backwards counts as no time passed.
    const double elapsed = std::max(0.0, now - lastClock);
    lastClock = now;
    timeState.unscaledDeltaTime = static_cast<float>(elapsed);
    // The cap limits how many fixed steps a long stall can cause. Unscaled time is neither scaled
    // nor capped.
    timeState.deltaTime =
        std::min(static_cast<float>(elapsed) * timeState.timeScale, TimeState::kMaximumDeltaTime);
    timeState.time += timeState.deltaTime;
    timeState.unscaledTime += elapsed;
    timeState.realtimeSinceStartup += elapsed;
    ++timeState.frameCount;
    // The scheduler needs the new time before any routine is resumed in this frame.
    scheduler.SetNow(timeState.frameCount, timeState.time, timeState.realtimeSinceStartup);

    Input::BeginFrame();
    for (std::size_t i = 0; i < systemList.size(); ++i) {
        systemList[i]->BeforeFrame();
    }
    RunStarts();
    RunFixedSteps();
    ForEachBehaviour([](Component& c) { c.Update(); });
    scheduler.ResumeFrame();
    for (std::size_t i = 0; i < systemList.size(); ++i) {
        systemList[i]->AfterCoroutines();
    }
    ForEachBehaviour([](Component& c) { c.LateUpdate(); });
    for (std::size_t i = 0; i < systemList.size(); ++i) {
        systemList[i]->Render();
    }
    scheduler.ResumeEndOfFrame();
    // Runs after rendering and the last routines, so objects passed to Destroy take part in the
    // rest of their frame.
    DestroyPending();
    CompactLists();
    if (pendingScene >= 0) {
        const auto index = static_cast<std::size_t>(pendingScene);
        // Cleared first, so a LoadScene call made by a hook during the load is kept for the next
        // frame.
        pendingScene = -1;
        UnloadScene();
        BuildScene(index);
    }
    for (std::size_t i = 0; i < systemList.size(); ++i) {
        systemList[i]->AfterFrame();
    }
}

// Uses the same filter as Update, so components that haven't started, are disabled or sit on
// inactive objects hear nothing. The focus and quit messages work alike.
void World::SendApplicationPause(bool paused) {
    ForEachBehaviour([paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::SendApplicationFocus(bool hasFocus) {
    ForEachBehaviour([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); });
}

void World::SendApplicationQuit() {
    ForEachBehaviour([](Component& c) { c.OnApplicationQuit(); });
}

// Without a current world the request is dropped silently.
void Destroy(Object* object) {
    if (World* w = World::Current()) {
        w->Destroy(object);
    }
}

void DestroyImmediate(Object* object) {
    if (World* w = World::Current()) {
        w->DestroyImmediate(object);
    }
}

}  // namespace engine
