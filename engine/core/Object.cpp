#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// The object table is made once and never freed, so that an object destroyed by any static
// destructor at exit still finds it. Slot 0 is never used, so a zero handle is always none.
std::vector<std::uint32_t>& FreeSlots() {
    static auto* free =
        new std::vector<std::uint32_t>();  // NOLINT(cppcoreguidelines-owning-memory)
    return *free;
}

std::vector<Slot>& Slots() {
    static auto* slots = new std::vector<Slot>(1);  // NOLINT(cppcoreguidelines-owning-memory)
    return *slots;
}

std::uint64_t nextInstanceId = 1;

}  // namespace

Object::Object() : instanceId(nextInstanceId++) {
    VANTREL_ASSERT_MAIN_THREAD("creating an engine object");
    auto& slots = Slots();
    auto& free = FreeSlots();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = this;
    handle = {index, slots[index].generation};
}

Object::~Object() {
    VANTREL_ASSERT_MAIN_THREAD("destroying an engine object");
    auto& slot = Slots()[handle.index];
    slot.object = nullptr;
    // A new generation makes every Ref to this slot test false.
    ++slot.generation;
    if (slot.generation == 0) {
        slot.generation = 1;
    }
    FreeSlots().push_back(handle.index);
}

Object* Object::Resolve(ObjectHandle h) {
    const auto& slots = Slots();
    VANTREL_ASSERT(h.index < slots.size(), "an object handle from no object: index past the table");
    if (h.index == 0 || h.index >= slots.size()) {
        return nullptr;
    }
    const Slot& slot = slots[h.index];
    VANTREL_ASSERT(h.generation <= slot.generation,
                   "an object handle from no object: generation not reached yet");
    return slot.generation == h.generation ? slot.object : nullptr;
}

}  // namespace engine
