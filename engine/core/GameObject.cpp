/*
 * Keeps an object's components and active state in step with its world. The active state is cached
 * per object: SetActive refreshes it for the whole subtree first and only then lets the world
 * activate or deactivate, so code run from there sees final values. A null world marks a template
 * object, whose flags and component list change in the same way but without telling any world.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldInternals.h"
#include "engine/log/Log.h"

namespace engine {

// The Transform goes straight into the list instead of through Attach, so the world gets no attach
// call for it. It must stay the first entry, because the destructor relies on that position.
GameObject::GameObject(World* world, std::string name)
    : objectName(std::move(name)), ownerWorld(world) {
    auto transform = std::make_unique<Transform>();
    transform->owner = this;
    transformComponent = transform.get();
    componentList.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Components go first, newest first; the Transform (always first) goes last.
    while (componentList.size() > 1) {
        componentList.pop_back();
    }
    componentList.clear();
}

void GameObject::SetLayer(int value) {
    if (value < 0 || value > 31) {
        log::Error("[GameObject] layer " + std::to_string(value) + " out of range 0-31 on " +
                   Path());
        return;
    }
    objectLayer = value;
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    if (!component) {
        return nullptr;
    }
    // The owner must be set before the world hears of the component, since gameObject()
    // dereferences it.
    component->owner = this;
    Component* raw = component.get();
    componentList.push_back(std::move(component));
    if (ownerWorld != nullptr) {
        detail::WorldInternals::OnComponentAttached(*ownerWorld, *raw);
    }
    return raw;
}

void GameObject::SetActive(bool value) {
    if (isActiveSelf == value) {
        return;
    }
    isActiveSelf = value;
    const Transform* parent = transformComponent->parent();
    const bool parentActive = parent == nullptr || parent->gameObject().activeInHierarchy();
    // Under an inactive parent, SetActive(true) flips only the object's own flag: the hierarchy
    // state is false before and after, so the world is not called. It takes effect later, when the
    // parent's refresh reaches this object.
    const bool before = isActiveInHierarchy;
    RefreshActiveInHierarchy(parentActive);
    if (ownerWorld == nullptr || before == isActiveInHierarchy) {
        return;
    }
    if (isActiveInHierarchy) {
        detail::WorldInternals::Activate(*ownerWorld, *this);
    } else {
        detail::WorldInternals::Deactivate(*ownerWorld, *this);
    }
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    isActiveInHierarchy = parentActive && isActiveSelf;
    for (Transform* child : transformComponent->children()) {
        child->gameObject().RefreshActiveInHierarchy(isActiveInHierarchy);
    }
}

// Lists parents before their children. Stopping at an inactive object loses no active one, because
// everything below it is inactive too.
void GameObject::CollectSubtree(std::vector<GameObject*>& out, bool includeInactive) const {
    if (!includeInactive && !isActiveInHierarchy) {
        return;
    }
    out.push_back(const_cast<GameObject*>(this));
    for (Transform* child : transformComponent->children()) {
        child->gameObject().CollectSubtree(out, includeInactive);
    }
}

std::string GameObject::Path() const {
    std::string path = objectName;
    for (const Transform* t = transformComponent->parent(); t != nullptr; t = t->parent()) {
        path = t->gameObject().name() + "/" + path;
    }
    return path;
}

}  // namespace engine
