/*
 * Stores a local pose with raw links to the parent and children, and offers world values computed
 * from them. Local getters read the fields, while world getters climb the parents on each call, so
 * their cost grows with depth. Setters pass through functions that raise hasChanged down the tree.
 * The templates at the end belong to Component and GameObject and build on these links and on the
 * object's subtree.
 */
#pragma once
// Position, rotation and scale of a GameObject, and its place in the hierarchy.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { Self, World };

class Transform final : public Component {
  public:
    Transform* parent() const { return parentTransform; }
    // Re-parents; with worldPositionStays the world pose is kept, else the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform& root();

    int childCount() const { return static_cast<int>(childList.size()); }
    Transform* GetChild(int index) const;
    // This is the live list: re-parenting or reordering a child while looping over it invalidates
    // the iterators, so copy it first.
    const std::vector<Transform*>& children() const { return childList; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // A descendant by a path of child names ("Body/Cone"); nullptr when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

    Vec3 localPosition() const { return localPos; }
    void SetLocalPosition(const Vec3& value);
    Quat localRotation() const { return localRot; }
    void SetLocalRotation(const Quat& value);
    Vec3 localScale() const { return localScl; }
    void SetLocalScale(const Vec3& value);
    // Computed from the quaternion, so the angles read back may differ from those set while
    // meaning the same rotation.
    Vec3 localEulerAngles() const { return math::EulerAngles(localRot); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    Vec3 position() const;
    void SetPosition(const Vec3& value);
    Quat rotation() const;
    void SetRotation(const Quat& value);
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
    Vec3 lossyScale() const;
    void SetPositionAndRotation(const Vec3& p, const Quat& r);

    // +Z is forward, +X right and +Y up. Scale plays no part, so these stay unit vectors.
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    // Self space post-multiplies (rotation = rotation * Euler), world space pre-multiplies.
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void Translate(const Vec3& delta, Space space = Space::Self);
    void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    // Applies rotation only; position and scale are left out, so the length is kept.
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const;

    // Set whenever this transform or an ancestor changes; whoever reads it clears it.
    bool hasChanged = true;

  private:
    friend class GameObject;
    // World unlinks a destroyed root by editing childList and parentTransform directly.
    friend class World;
    void MarkChanged();

    // Null at a root. Otherwise this transform must appear in the parent's childList; change one
    // side only together with the other.
    Transform* parentTransform = nullptr;
    std::vector<Transform*> childList;
    Vec3 localPos{0};
    // The identity rotation, with w first.
    Quat localRot{1, 0, 0, 0};
    Vec3 localScl{1};
};

// Asks the owning object, so a component finds others attached beside it.
template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

// Begins with the object itself and then climbs, so the nearest match wins. Inactive objects
// aren't skipped.
template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transformComponent; t != nullptr; t = t->parent()) {
        if (T* found = t->gameObject().GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

// One object can add several entries. The result is a snapshot of plain pointers, which dangle
// once their components are destroyed.
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<GameObject*> subtree;
    CollectSubtree(subtree, includeInactive);
    std::vector<T*> out;
    for (GameObject* go : subtree) {
        for (T* c : go->GetComponents<T>()) {
            out.push_back(c);
        }
    }
    return out;
}

// Returns the first match in the order CollectSubtree gives. The whole subtree is gathered before
// the search, even when the first object has a match.
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<GameObject*> subtree;
    CollectSubtree(subtree, includeInactive);
    for (GameObject* go : subtree) {
        if (T* c = go->GetComponent<T>()) {
            return c;
        }
    }
    return nullptr;
}

}  // namespace engine
