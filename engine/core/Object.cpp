#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

std::vector<std::uint32_t>& FreeSlots() {
    static std::vector<std::uint32_t> free;
    return free;
}

// Slot 0 is never used, so a zero handle is always none. Both lists are made together, so that
// objects freed by a static made after the first lookup (the template store) find them alive.
std::vector<Slot>& Slots() {
    static std::vector<Slot> slots = (FreeSlots(), std::vector<Slot>(1));
    return slots;
}

std::uint64_t nextInstanceId = 1;

}  // namespace

Object::Object() : instanceId(nextInstanceId++) {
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
    if (h.index == 0 || h.index >= slots.size()) {
        return nullptr;
    }
    const Slot& slot = slots[h.index];
    return slot.generation == h.generation ? slot.object : nullptr;
}

}  // namespace engine
