/*
 * Keeps one registration slot per component class in each world and turns type ids into readable
 * class names. The singleton templates ask MonoSlotOf for a slot and then read and write it in
 * place, so this table is the state that their Instance(), Awake and OnDestroy share.
 */
#include "game/core/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace game::detail {
namespace {

// The component singletons of one world.
class SingletonRegistry final : public engine::WorldSystem {
  public:
    explicit SingletonRegistry(engine::World& /*world*/) {}
    // Callers hold a slot's address while they create a component, whose Awake may add other
    // slots; unordered_map keeps element addresses valid when it rehashes.
    std::unordered_map<std::type_index, MonoSlot> slots;
};

std::string Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // A name that can't be demangled comes back as it was. The demangler allocates its result with
    // malloc, hence std::free above.
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace

std::string ShortTypeName(const std::type_info& type) {
    std::string name = Demangle(type.name());
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

MonoSlot& MonoSlotOf(engine::World& world, const std::type_info& type) {
    return world.GetSystem<SingletonRegistry>().slots[std::type_index(type)];
}

MonoSlot* MonoSlotOf(const std::type_info& type) {
    engine::World* world = engine::World::Current();
    return world != nullptr ? &MonoSlotOf(*world, type) : nullptr;
}

std::string FullTypeName(const std::type_info& type) {
    return FullTypeName(type.name());
}

std::string FullTypeName(const char* mangledName) {
    const std::string name = Demangle(mangledName);
    constexpr std::string_view kPrefix = "game::";
    const std::size_t start = name.rfind(kPrefix, 0) == 0 ? kPrefix.size() : 0;
    std::string result;
    result.reserve(name.size());
    // Each "::" is consumed as a pair: "game::EventKey::GemChange" starts at index 6 and becomes
    // "EventKey+GemChange".
    for (std::size_t i = start; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            result.push_back('+');
            ++i;
        } else {
            result.push_back(name[i]);
        }
    }
    return result;
}

}  // namespace game::detail
