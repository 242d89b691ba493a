/*
 * Gives the reflection system the serialised fields of the three collider components and the rigid
 * body, pairing each field name with a pointer to its member. One static flag guards the whole
 * set, so calling the function again registers nothing a second time. The strings are the names by
 * which the fields are known to reflection, so renaming a C++ member leaves them as they are,
 * while changing a string changes the registered name.
 */
#include "engine/core/Reflect.h"
#include "engine/physics/Physics.h"

namespace engine {

void RegisterPhysicsTypes() {
    static const bool done = [] {
        // Colliders
        RegisterComponent<BoxCollider>("BoxCollider", [](TypeBuilder<BoxCollider>& t) {
            // isTrigger belongs to the base class, so its address has type bool Collider::* even
            // when reached for a box. The cast turns it into a member pointer of BoxCollider,
            // matching the builder's type; center needs the same.
            t.Field("isTrigger", static_cast<bool BoxCollider::*>(&Collider::isTrigger));
            t.Field("center", static_cast<Vec3 BoxCollider::*>(&Collider::center));
            t.Field("size", &BoxCollider::size);
        });
        RegisterComponent<SphereCollider>("SphereCollider", [](TypeBuilder<SphereCollider>& t) {
            t.Field("isTrigger", static_cast<bool SphereCollider::*>(&Collider::isTrigger));
            t.Field("center", static_cast<Vec3 SphereCollider::*>(&Collider::center));
            t.Field("radius", &SphereCollider::radius);
        });
        RegisterComponent<CapsuleCollider>("CapsuleCollider", [](TypeBuilder<CapsuleCollider>& t) {
            t.Field("isTrigger", static_cast<bool CapsuleCollider::*>(&Collider::isTrigger));
            t.Field("center", static_cast<Vec3 CapsuleCollider::*>(&Collider::center));
            t.Field("radius", &CapsuleCollider::radius);
            t.Field("height", &CapsuleCollider::height);
            t.Field("direction", &CapsuleCollider::direction);
        });
        RegisterComponent<Rigidbody>("Rigidbody", [](TypeBuilder<Rigidbody>& t) {
            t.Field("mass", &Rigidbody::mass);
            t.Field("drag", &Rigidbody::drag);
            t.Field("angularDrag", &Rigidbody::angularDrag);
            t.Field("isKinematic", &Rigidbody::isKinematic);
            t.Field("useGravity", &Rigidbody::useGravity);
            t.Field("constraints", &Rigidbody::constraints);
        });
        return true;
    }();
    (void)done;
}

}  // namespace engine
