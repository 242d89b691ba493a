/*
 * Keeps position, rotation and scale relative to the parent and works out world values on demand
 * by climbing parentTransform, so no world value is cached. World setters convert their input
 * through the parent, store the local result and call MarkChanged, which flags the whole subtree.
 * A parent link and the matching childList entry describe the same relation, so SetParent changes
 * both together. It also starts or stops the object's hooks in the world when the move changes
 * whether the object is active.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldInternals.h"

namespace engine {

void Transform::MarkChanged() {
    hasChanged = true;
    for (Transform* child : childList) {
        child->MarkChanged();
    }
}

// The walk starts at this transform, so a transform counts as a child of itself. SetParent relies
// on that to refuse itself as well as its descendants with one test.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t != nullptr; t = t->parentTransform) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentTransform) {
        return;
    }
    if (newParent != nullptr && newParent->IsChildOf(*this)) {
        return;  // would make a cycle
    }
    // Read the world pose before the link changes, because these getters go through the current
    // parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    if (parentTransform != nullptr) {
        auto& siblings = parentTransform->childList;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parentTransform = newParent;
    if (newParent != nullptr) {
        newParent->childList.push_back(this);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Undoes the new parent's scale per axis: a world scale of 6 under a parent scale of 2
        // gives a local scale of 3. An axis with parent scale 0 cannot be divided out, so the
        // world value is stored as it is.
        const Vec3 parentScale = newParent != nullptr ? newParent->lossyScale() : Vec3(1);
        localScl = Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                        parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                        parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
    }
    MarkChanged();
    GameObject& go = gameObject();
    // An object without a parent counts as having an active one, so only its own state decides.
    const bool parentActive = newParent == nullptr || newParent->gameObject().activeInHierarchy();
    const bool before = go.activeInHierarchy();
    go.RefreshActiveInHierarchy(parentActive);
    // Hooks run only when the move really flipped the state; moving between two active parents
    // sends nothing.
    if (World* world = go.world(); world != nullptr && before != go.activeInHierarchy()) {
        if (go.activeInHierarchy()) {
            detail::WorldInternals::Activate(*world, go);
        } else {
            detail::WorldInternals::Deactivate(*world, go);
        }
    }
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parentTransform != nullptr) {
        t = t->parentTransform;
    }
    return *t;
}

// An index out of range gives nullptr, so callers must check the result.
Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return childList[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parentTransform == nullptr) {
        return 0;
    }
    const auto& siblings = parentTransform->childList;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parentTransform == nullptr) {
        return;
    }
    auto& siblings = parentTransform->childList;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Clamped after the removal, so the limit is the last place: with four children the list holds
    // three here, and index 3 puts this one at the end.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // Relies on the clamp in SetSiblingIndex to turn a huge index into the last place.
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// Takes one name per turn and goes down one level: "Body/Cone" looks for "Body" here, then "Cone"
// below it. Empty parts and "." are skipped, and an empty path gives this transform. The first
// child with a matching name is followed without going back, even if a later namesake holds the
// rest of the path.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        const Transform* next = nullptr;
        for (const Transform* child : current->childList) {
            if (child->gameObject().name() == part) {
                next = child;
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        current = next;
    }
    return const_cast<Transform*>(current);
}

void Transform::SetLocalPosition(const Vec3& value) {
    localPos = value;
    MarkChanged();
}

void Transform::SetLocalRotation(const Quat& value) {
    // Normalized so that repeated rotations don't let rounding errors build up.
    localRot = glm::normalize(value);
    MarkChanged();
}

void Transform::SetLocalScale(const Vec3& value) {
    localScl = value;
    MarkChanged();
}

Vec3 Transform::position() const {
    if (parentTransform == nullptr) {
        return localPos;
    }
    // Recurses to the root, since TransformPoint asks the parent for its own world position,
    // rotation and scale.
    return parentTransform->TransformPoint(localPos);
}

void Transform::SetPosition(const Vec3& value) {
    localPos = parentTransform == nullptr ? value : parentTransform->InverseTransformPoint(value);
    MarkChanged();
}

Quat Transform::rotation() const {
    if (parentTransform == nullptr) {
        return localRot;
    }
    return parentTransform->rotation() * localRot;
}

void Transform::SetRotation(const Quat& value) {
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    localRot = parentTransform == nullptr
                   ? glm::normalize(value)
                   : glm::normalize(glm::inverse(parentTransform->rotation()) * value);
    MarkChanged();
}

Vec3 Transform::lossyScale() const {
    if (parentTransform == nullptr) {
        return localScl;
    }
    // A product per axis, so the skew from a rotated child under an unevenly scaled parent isn't
    // represented.
    return parentTransform->lossyScale() * localScl;
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    SetPosition(p);
    SetRotation(r);
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    if (space == Space::Self) {
        SetLocalRotation(localRot * math::Euler(eulerDegrees));
    } else {
        const Quat world = rotation();
        SetRotation(math::Euler(eulerDegrees) * world);
    }
}

void Transform::Translate(const Vec3& delta, Space space) {
    // A Self delta is turned but not scaled, so a length of 1 moves the object 1 world unit at any
    // scale.
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 forwardDir = target - position();
    // Compares the squared length: a target nearer than about 1e-6 gives no usable direction, so
    // the rotation stays.
    if (glm::dot(forwardDir, forwardDir) < 1e-12f) {
        return;
    }
    SetRotation(math::LookRotation(forwardDir, worldUp));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    // Scale, then rotate, then move: with scale 2, no rotation and position (10, 0, 0), the point
    // (1, 0, 0) lands on (12, 0, 0).
    return position() + rotation() * (lossyScale() * local);
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    // Reverses the steps of TransformPoint in the opposite order. A flattened axis (scale 0) has
    // lost its coordinate, so 0 is returned for it.
    const Vec3 scale = lossyScale();
    const Vec3 local = glm::inverse(rotation()) * (world - position());
    return {scale.x != 0 ? local.x / scale.x : 0, scale.y != 0 ? local.y / scale.y : 0,
            scale.z != 0 ? local.z / scale.z : 0};
}

Vec3 Transform::InverseTransformDirection(const Vec3& world) const {
    return glm::inverse(rotation()) * world;
}

}  // namespace engine
