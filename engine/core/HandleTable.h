#pragma once
// The engine's one handle table: a generational slot map. Everything the engine hands out
// (scene objects and render textures, tweens, physics bodies and colliders) is reached
// through one, so every handle follows one convention and every lookup is checked alike.
//
// A handle is {index, generation}. `index` is the slot + 1, so the zero handle is none.
// `generation` counts the slot's lives in its low 24 bits; its top 8 bits are the table's tag,
// so a handle of another table of the same kind (another physics world) is caught instead of
// reaching a slot of this one. A slot whose count is used up is retired, never reused, so an
// old handle can never come back to life.
//
// Find is the lookup for handles that may have gone stale (the object died, the tween ended):
// it returns nullptr. A handle the table never gave out fails the assertion in every lookup;
// Get and Free also require the handle to be live.

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/core/Assert.h"

namespace engine {

// Handle types are any struct with `std::uint32_t index, generation`.
template <class T, class Handle>
class HandleTable {
  public:
    HandleTable() : tag(NextTag()) {}

    // A live slot for a new entry. A reused slot keeps the value its last entry left there (so
    // that its buffers can be reused); the caller sets what it needs.
    Handle Allocate() {
        std::uint32_t slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(values.size());
            values.emplace_back();
            states.push_back({tag | 1u, false});
        }
        states[slot].alive = true;
        ++liveCount;
        return HandleOf(slot);
    }

    // Ends the entry: its handles go stale. The value stays in the slot until it is reused.
    void Free(Handle handle) {
        VANTREL_ASSERT(Find(handle) != nullptr, "freeing a handle that is not live");
        FreeSlot(handle.index - 1);
    }
    void FreeSlot(std::uint32_t slot) {
        VANTREL_ASSERT(IsLiveSlot(slot), "freeing a slot that is not live");
        states[slot].alive = false;
        --liveCount;
        const std::uint32_t lives = states[slot].generation & kLifeMask;
        if (lives == kLifeMask) {
            return;  // retired: every generation of this slot has been given out
        }
        states[slot].generation = tag | (lives + 1);
        freeSlots.push_back(slot);
    }

    // The entry of a live handle; nullptr for the none handle and for a stale one.
    T* Find(Handle handle) { return IsLive(handle) ? &values[handle.index - 1] : nullptr; }
    const T* Find(Handle handle) const {
        return IsLive(handle) ? &values[handle.index - 1] : nullptr;
    }
    bool IsLive(Handle handle) const {
        if (handle.index == 0) {
            return false;
        }
        CheckIssued(handle);
        const std::uint32_t slot = handle.index - 1;
        return slot < states.size() && states[slot].alive &&
               states[slot].generation == handle.generation;
    }
    // The entry of a handle that must be live.
    T& Get(Handle handle) {
        T* value = Find(handle);
        VANTREL_ASSERT(value != nullptr, "a stale handle used where a live one is required");
        return *value;
    }

    // Slots, for passes over every entry: 0 .. SlotCount() - 1, live or not.
    std::uint32_t SlotCount() const { return static_cast<std::uint32_t>(values.size()); }
    bool IsLiveSlot(std::uint32_t slot) const { return slot < states.size() && states[slot].alive; }
    T& operator[](std::uint32_t slot) { return values[slot]; }
    const T& operator[](std::uint32_t slot) const { return values[slot]; }
    // The handle of a slot's current (or, once freed, next) entry.
    Handle HandleOf(std::uint32_t slot) const { return Handle{slot + 1, states[slot].generation}; }
    int LiveCount() const { return liveCount; }

  private:
    static constexpr std::uint32_t kTagShift = 24;
    static constexpr std::uint32_t kLifeMask = (1u << kTagShift) - 1;

    // Tags 1..255 in turn: tables made one after another differ.
    static std::uint32_t NextTag() {
        static std::atomic<std::uint32_t> next{0};
        return (next.fetch_add(1) % 255u + 1u) << kTagShift;
    }

    void CheckIssued([[maybe_unused]] Handle handle) const {
        VANTREL_ASSERT((handle.generation & ~kLifeMask) == tag,
                       "a handle of another table (another world or manager)");
        VANTREL_ASSERT(handle.index - 1 < values.size(), "a handle past the end of its table");
        VANTREL_ASSERT(handle.index - 1 >= values.size() ||
                           (handle.generation & kLifeMask) <=
                               (states[handle.index - 1].generation & kLifeMask),
                       "a handle of a generation its table has not given out");
    }

    std::vector<T> values;
    struct SlotState {
        std::uint32_t generation;  // tag | lives of the slot's current entry
        bool alive;
    };
    std::vector<SlotState> states;
    std::vector<std::uint32_t> freeSlots;
    int liveCount = 0;
    std::uint32_t tag;
};

}  // namespace engine
