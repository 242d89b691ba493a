/*
 * Holds the non-template half of the event system: the identity code of a callback, the log texts
 * and the creation of both channels on first use. A subscription passes through Params() or Ints()
 * into that observer's table, where the code computed here is what a repeated add or a removal is
 * matched by.
 */
#include "game/core/EventDispatcher.h"

#include <cstdio>

#include "engine/log/Log.h"

namespace game {

EventCallback::EventCallback(void* object, const void* bytes, std::size_t size) : object(object) {
    // A pointer shorter than the buffer leaves the remaining bytes zero from the member's
    // initializer, so hashing the whole buffer below gives equal codes for equal callbacks.
    std::memcpy(method, bytes, size < sizeof(method) ? size : sizeof(method));
    // FNV-1a over the object's address and the method's bytes, folded to 32 bits.
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const unsigned char* data, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            hash = (hash ^ data[i]) * 1099511628211ull;
        }
    };
    const auto address = reinterpret_cast<uintptr_t>(object);
    // With the address mixed in, one method subscribed for two objects normally gets two different
    // codes.
    mix(reinterpret_cast<const unsigned char*>(&address), sizeof(address));
    mix(method, sizeof(method));
    // The upper half is folded into the lower, so all 64 bits influence the 32 that are kept.
    code = static_cast<int32_t>(static_cast<uint32_t>(hash ^ (hash >> 32)));
}

namespace detail {

void ReportChangedDuringDispatch(const std::string& keyText) {
    engine::log::Error("[EventDispatcher][" + keyText +
                       "] a listener changed the listeners of this event while it was being "
                       "dispatched; the listeners after it were not called");
}

}  // namespace detail

std::string IntEventObserver::KeyText(const int& key) const {
    return std::to_string(key);
}

std::string IntEventObserver::ValueText(const int& /*key*/, void* const& value) const {
    if (value == nullptr) {
        return "null";
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%p", value);
    return text;
}

std::string ParamsEventObserver::KeyText(const std::type_index& key) const {
    return detail::FullTypeName(key.name());
}

std::string ParamsEventObserver::ValueText(const std::type_index& key,
                                           const IEventParams& /*value*/) const {
    // The record base has no fields to print, so the type name stands for the value.
    return KeyText(key);
}

ParamsEventObserver& EventDispatcher::Params() {
    if (!paramsEventObserver) {
        paramsEventObserver = std::make_unique<ParamsEventObserver>();
    }
    return *paramsEventObserver;
}

IntEventObserver& EventDispatcher::Ints() {
    if (!intEventObserver) {
        intEventObserver = std::make_unique<IntEventObserver>();
    }
    return *intEventObserver;
}

void EventDispatcher::OnDispose() {
    // Destroys the table with its subscriptions, so a reference from Params() must not be kept
    // across this call.
    paramsEventObserver.reset();
}

}  // namespace game
