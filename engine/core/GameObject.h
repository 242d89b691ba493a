#pragma once
// A named object of a scene: tag, layer, active flag, a Transform and its components.
// Created through the World (`World::CreateObject`) or by Instantiate; owned by the world.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fwd.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject final : public Object {
  public:
    ~GameObject() override;

    const std::string& name() const { return objectName; }
    void SetName(std::string value) { objectName = std::move(value); }
    const std::string& tag() const { return objectTag; }
    void SetTag(std::string value) { objectTag = std::move(value); }
    bool CompareTag(std::string_view value) const { return objectTag == value; }
    int layer() const { return objectLayer; }
    void SetLayer(int value);  // 0..31

    bool activeSelf() const { return isActiveSelf; }
    bool activeInHierarchy() const { return isActiveInHierarchy; }
    // Activating runs Awake (first time) and OnEnable on the subtree; deactivating runs OnDisable
    // and stops every routine of the subtree's components for good.
    void SetActive(bool value);

    Transform& transform() const { return *transformComponent; }
    // True from the moment its destruction begins (OnDisable / OnDestroy are running).
    bool isBeingDestroyed() const { return destroying; }
    // nullptr for template objects, which never receive hooks.
    World* world() const { return ownerWorld; }
    bool IsTemplate() const { return ownerWorld == nullptr; }

    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(Attach(std::make_unique<T>()));
    }
    // Attaches an already built component (used by templates); returns it.
    Component* Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : componentList) {
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroying) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : componentList) {
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroying) {
                out.push_back(t);
            }
        }
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return componentList; }

    // Path of names from the root, for messages: "Level/Guards/Guard2".
    std::string Path() const;

  private:
    friend class World;
    friend class Transform;
    friend class TemplateBuilder;
    GameObject(World* world, std::string name);

    void RefreshActiveInHierarchy(bool parentActive);
    void CollectSubtree(std::vector<GameObject*>& out, bool includeInactive) const;

    std::string objectName;
    std::string objectTag = "Untagged";
    int objectLayer = 0;
    bool isActiveSelf = true;
    bool isActiveInHierarchy = true;
    bool keepAlive = false;
    bool destroying = false;
    World* ownerWorld;
    Transform* transformComponent = nullptr;
    std::vector<std::unique_ptr<Component>> componentList;
};

}  // namespace engine
