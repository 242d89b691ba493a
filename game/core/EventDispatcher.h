#pragma once
// The hub through which the game's components tell each other what happened in a level. A
// publisher hands a record to the dispatcher; every callback registered for that record's type
// is called with its own copy:
//
//     EventDispatcher::Instance()->AddListener<EventKey::GemChange>(this, &Gems::OnGemChange);
//     EventDispatcher::Instance()->Dispatch(EventKey::GemChange(120));
//     EventDispatcher::Instance()->RemoveListener<EventKey::GemChange>(this, &Gems::OnGemChange);
//
// Listeners subscribe in their creation or first-frame step and remove the same callbacks in
// their destruction step; subscribing twice is harmless (one subscription, one call).

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "game/core/EventKey.h"
#include "game/core/EventObserver.h"
#include "game/core/Singleton.h"

namespace game {

namespace detail {
template <class T, class Method>
struct TakesRecord : std::false_type {};
template <class T, class C>
struct TakesRecord<T, void (C::*)()> : std::true_type {};
template <class T, class C, class Arg>
struct TakesRecord<T, void (C::*)(Arg)> : std::is_same<std::remove_cvref_t<Arg>, T> {};
}  // namespace detail

// A method that can listen to records of type T: it takes a T (by copy or const reference) or
// nothing. A method taking another record type is refused at compile time, since it would read
// the dispatched record as the wrong type.
template <class T, class Method>
concept RecordListener =
    std::is_base_of_v<IEventParams, T> && detail::TakesRecord<T, Method>::value;

// The integer channel: registration and removal only; the game sends nothing on it.
class IntEventObserver : public EventObserver<int, void*> {
  public:
    void SetLogPrefix(const std::string& prefix) { LogPrefix = prefix; }

  protected:
    std::string KeyText(const int& key) const override;
    std::string ValueText(const int& key, void* const& value) const override;
};

// The record channel, keyed by the record's type.
class ParamsEventObserver : public EventObserver<std::type_index, IEventParams> {
  public:
    template <class T, class C, class Method>
    requires RecordListener<T, Method>
    void AddListener(C* object, Method method) {
        Add<T>(EventCallback::Of<IEventParams>(object, method));
    }
    template <class T, class C, class Method>
    requires RecordListener<T, Method>
    void RemoveListener(C* object, Method method) {
        Remove<T>(EventCallback::Of<IEventParams>(object, method));
    }
    // See EventObserver::Dispatch for the result.
    template <class T>
    bool Dispatch(const T& record) {
        static_assert(std::is_base_of_v<IEventParams, T>, "event records derive from IEventParams");
        LogPrefix = detail::FullTypeName(typeid(T));
        return EventObserver::Dispatch(std::type_index(typeid(T)), record);
    }
    template <class T>
    int ListenerCount() const {
        return EventObserver::ListenerCount(std::type_index(typeid(T)));
    }

  protected:
    std::string KeyText(const std::type_index& key) const override;
    std::string ValueText(const std::type_index& key, const IEventParams& value) const override;

  private:
    template <class T>
    void Add(const EventCallback& callback) {
        static_assert(std::is_base_of_v<IEventParams, T>, "event records derive from IEventParams");
        LogPrefix = detail::FullTypeName(typeid(T));
        AddByHashCode(std::type_index(typeid(T)), callback.IdentityCode(), callback);
    }
    template <class T>
    void Remove(const EventCallback& callback) {
        LogPrefix = detail::FullTypeName(typeid(T));
        RemoveByHashCode(std::type_index(typeid(T)), callback.IdentityCode());
    }
};

class EventDispatcher : public Singleton<EventDispatcher> {
  public:
    EventDispatcher() = default;

    template <class T, class C, class Method>
    requires RecordListener<T, Method>
    void AddListener(C* object, Method method) { Params().AddListener<T>(object, method); }
    template <class T, class C, class Method>
    requires RecordListener<T, Method>
    void RemoveListener(C* object, Method method) { Params().RemoveListener<T>(object, method); }
    // Calls every listener of T's type. Returns false when a listener changed the listeners of
    // T during the dispatch, which ends it after that listener (the change stands).
    template <class T>
    bool Dispatch(const T& eventParams) {
        return Params().Dispatch(eventParams);
    }
    template <class T>
    int ListenerCount() {
        return Params().ListenerCount<T>();
    }

    // The integer channel; `method` takes an object pointer or nothing.
    template <class C, class Method>
    void AddListener(int key, C* object, Method method) {
        Ints().SetLogPrefix(std::to_string(key));
        Ints().AddListener(key, EventCallback::Of<void*>(object, method));
    }
    template <class C, class Method>
    void RemoveListener(int key, C* object, Method method) {
        Ints().SetLogPrefix(std::to_string(key));
        Ints().RemoveListener(key, EventCallback::Of<void*>(object, method));
    }
    int ListenerCount(int key) { return Ints().ListenerCount(key); }

  protected:
    // Drops the record channel; the next use starts an empty one. The integer channel stays.
    void OnDispose() override;

  private:
    ParamsEventObserver& Params();
    IntEventObserver& Ints();

    std::unique_ptr<IntEventObserver> intEventObserver;
    std::unique_ptr<ParamsEventObserver> paramsEventObserver;
};

}  // namespace game
