/*
 * Makes the NavMeshAgent component and its tunable fields known to the reflection registry under
 * string names.
 */
#include "engine/core/Reflect.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"

namespace engine {

void RegisterNavTypes() {
    // The initializer of a static local runs once, so repeated calls register nothing twice.
    // Physics types come first, and callers need not arrange that order themselves.
    static const bool done = [] {
        // The modules this one builds on first.
        RegisterPhysicsTypes();
        // NavMeshAgent
        RegisterComponent<NavMeshAgent>("NavMeshAgent", [](TypeBuilder<NavMeshAgent>& t) {
            t.Field("speed", &NavMeshAgent::speed);
            t.Field("angularSpeed", &NavMeshAgent::angularSpeed);
            t.Field("acceleration", &NavMeshAgent::acceleration);
            t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
            t.Field("autoBraking", &NavMeshAgent::autoBraking);
            t.Field("updatePosition", &NavMeshAgent::updatePosition);
            t.Field("updateRotation", &NavMeshAgent::updateRotation);
            t.Field("radius", &NavMeshAgent::radius);
            t.Field("height", &NavMeshAgent::height);
        });
        return true;
    }();
    (void)done;
}

}  // namespace engine
