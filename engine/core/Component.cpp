/*
 * Links a component to the world its object lives in: enabling, disabling and routines all look up
 * owner->world() first. A component with no owner, or one on a template object, has no world; its
 * enabled flag can still change, but no hook or routine follows. Routines are started under the
 * component's InstanceId, and StopAllCoroutines uses the same id to find them again.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldInternals.h"
#include "engine/log/Log.h"

namespace engine {

Transform& Component::transform() const {
    return owner->transform();
}

void Component::SetEnabled(bool value) {
    if (isEnabled == value) {
        return;
    }
    // Stored before the world is told, so isActiveAndEnabled() already gives the new answer to
    // whatever the world runs from here.
    isEnabled = value;
    World* world = owner != nullptr ? owner->world() : nullptr;
    if (world == nullptr) {
        return;
    }
    if (value) {
        detail::WorldInternals::EnableComponent(*world, *this);
    } else {
        detail::WorldInternals::DisableComponent(*world, *this);
    }
}

bool Component::isActiveAndEnabled() const {
    return isEnabled && owner != nullptr && owner->activeInHierarchy();
}

std::string Component::TypeName() const {
    // typeid(*this) yields the most derived type, so this one base method serves each component
    // class.
    if (const TypeInfo* info = TypeRegistry::Of(typeid(*this))) {
        return info->name;
    }
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free. On failure
    // the mangled name is returned instead.
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : typeid(*this).name();
    std::free(demangled);  // NOLINT(cppcoreguidelines-no-malloc)
    return name;
}

RoutineId Component::StartCoroutine(Coroutine routine) {
    World* world = owner != nullptr ? owner->world() : nullptr;
    // A non-null world implies a non-null owner, so the order of these tests protects the
    // dereference.
    if (world == nullptr || !owner->activeInHierarchy() || destroying) {
        // A routine cannot run on an inactive or template object; it is dropped.
        log::Warning("[Coroutine] StartCoroutine on an inactive object: " +
                     (owner != nullptr ? owner->Path() : std::string("?")));
        return {};
    }
    return world->coroutines().Start(std::move(routine), InstanceId());
}

void Component::StopCoroutine(RoutineId id) {
    if (World* world = owner != nullptr ? owner->world() : nullptr) {
        world->coroutines().Stop(id);
    }
}

void Component::StopAllCoroutines() {
    if (World* world = owner != nullptr ? owner->world() : nullptr) {
        world->coroutines().StopAllOf(InstanceId());
    }
}

}  // namespace engine
