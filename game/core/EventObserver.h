#pragma once
// A publish/subscribe table: for each key, the callbacks to call with a value of type V.
//
// A subscription is identified within its key by a code made from the callback's object and
// method, so subscribing the same method of the same object twice leaves one subscription, and
// removal needs only a callback made again from the same object and method:
//
//     observer.AddListener(key, EventCallback::Of<V>(this, &Gems::OnChange));
//     observer.RemoveListener(key, EventCallback::Of<V>(this, &Gems::OnChange));
//
// Callbacks are member functions or free functions: a lambda has no identity that a later,
// equal lambda would share.
//
// A subscription never outlives its listener: a listener is a scene object (its handle tells
// whether it still exists) or derives from EventSubscriber, and a listener destroyed without
// removing its callbacks is skipped and its entries dropped.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/Logs.h"

namespace game {

// Base of a listener that is not a scene object, so that its subscriptions end with it. A copy
// is a new listener with no subscriptions of its own.
class EventSubscriber {
  public:
    EventSubscriber() = default;
    EventSubscriber(const EventSubscriber& /*other*/) : EventSubscriber() {}
    EventSubscriber& operator=(const EventSubscriber& /*other*/) { return *this; }
    ~EventSubscriber() = default;

    std::weak_ptr<const void> SubscriberLife() const { return life; }

  private:
    std::shared_ptr<const char> life = std::make_shared<const char>('\0');
};

// Listeners whose end the dispatcher can notice.
template <class C>
concept TrackedListener =
    std::is_base_of_v<engine::Object, C> || std::is_base_of_v<EventSubscriber, C>;

// A callback with an identity: an object and a method (or a free function), called with a
// pointer to the dispatched value.
class EventCallback {
  public:
    EventCallback() = default;

    // `method` takes the value (as Arg, by copy or const reference) or nothing. V is the value type
    // of the observer; Arg must be V or a type derived from it.
    template <class V, class C, class Arg>
    static EventCallback Of(C* object, void (C::*method)(Arg)) {
        using Value = std::decay_t<Arg>;
        static_assert(std::is_same_v<Value, V> || std::is_base_of_v<V, Value>,
                      "the listener's argument must be the observer's value type");
        EventCallback callback(object, &method, sizeof(method));
        callback.Track(object);
        callback.thunk = [](void* target, const unsigned char* bytes, const void* value) {
            void (C::*m)(Arg);
            std::memcpy(&m, bytes, sizeof(m));
            (static_cast<C*>(target)->*m)(static_cast<const Value&>(*static_cast<const V*>(value)));
        };
        return callback;
    }
    template <class V, class C>
    static EventCallback Of(C* object, void (C::*method)()) {
        EventCallback callback(object, &method, sizeof(method));
        callback.Track(object);
        callback.thunk = [](void* target, const unsigned char* bytes, const void*) {
            void (C::*m)();
            std::memcpy(&m, bytes, sizeof(m));
            (static_cast<C*>(target)->*m)();
        };
        return callback;
    }
    template <class V, class Arg>
    static EventCallback Of(void (*function)(Arg)) {
        using Value = std::decay_t<Arg>;
        static_assert(std::is_same_v<Value, V> || std::is_base_of_v<V, Value>,
                      "the listener's argument must be the observer's value type");
        EventCallback callback(nullptr, &function, sizeof(function));
        callback.thunk = [](void*, const unsigned char* bytes, const void* value) {
            void (*f)(Arg);
            std::memcpy(&f, bytes, sizeof(f));
            f(static_cast<const Value&>(*static_cast<const V*>(value)));
        };
        return callback;
    }
    template <class V>
    static EventCallback Of(void (*function)()) {
        EventCallback callback(nullptr, &function, sizeof(function));
        callback.thunk = [](void*, const unsigned char* bytes, const void*) {
            void (*f)();
            std::memcpy(&f, bytes, sizeof(f));
            f();
        };
        return callback;
    }

    // The same object and method always give the same code.
    int32_t IdentityCode() const { return code; }
    explicit operator bool() const { return thunk != nullptr; }
    void Invoke(const void* value) const { thunk(object, method, value); }
    // False once the listening object was destroyed (always true for a free function).
    bool ListenerAlive() const {
        switch (life) {
            case Life::Function:
                return true;
            case Life::SceneObject:
                return engine::Object::Resolve(handle) != nullptr;
            case Life::Subscriber:
                return !token.expired();
        }
        return false;
    }

  private:
    enum class Life : unsigned char { Function, SceneObject, Subscriber };

    EventCallback(void* object, const void* bytes, std::size_t size);

    template <class C>
    void Track(C* listener) {
        static_assert(TrackedListener<C>,
                      "a listener is a scene object or derives from game::EventSubscriber, so "
                      "that it is never called after its end");
        if constexpr (std::is_base_of_v<engine::Object, C>) {
            life = Life::SceneObject;
            handle = listener->Handle();
        } else {
            life = Life::Subscriber;
            token = listener->SubscriberLife();
        }
    }

    void* object = nullptr;
    // The member or function pointer, kept as bytes: member pointers of different classes have
    // different types but one size per ABI.
    alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
    void (*thunk)(void*, const unsigned char*, const void*) = nullptr;
    int32_t code = 0;
    Life life = Life::Function;
    engine::ObjectHandle handle;
    std::weak_ptr<const void> token;
};

// The generic table; K is the key type (int, a record type), V the value handed to callbacks.
template <class K, class V>
class EventObserver {
  public:
    virtual ~EventObserver() = default;

    void AddListener(const K& key, const EventCallback& callback) {
        AddByHashCode(key, callback.IdentityCode(), callback);
    }
    void RemoveListener(const K& key, const EventCallback& callback) {
        RemoveByHashCode(key, callback.IdentityCode());
    }

    // Calls every callback of `key` in table order. Returns false when the dispatch was cut
    // short because a callback changed the subscriptions of this same key (logged as an error):
    // the callbacks after it are not called, the change stands.
    bool Dispatch(const K& key, const V& value) {
        const auto found = observerDictionary.find(key);
        if (found == observerDictionary.end()) {
            if (EnableDebugLog()) {
                DebugLog("No dispatch to send: (key:" + KeyText(key) +
                         ", action:" + ValueText(key, value) + ")");
            }
            return true;
        }
        // Map nodes stay put when other keys are added, so the table outlives the callbacks.
        Table& table = found->second;
        if (EnableDebugLog()) {
            DebugLog("Dispatch total_events=" + std::to_string(table.Count()) +
                     ", key=" + KeyText(key) + ", action=[" + ValueText(key, value) + "])");
        }
        const uint64_t version = table.version;
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            if (!table.entries[i].used) {
                continue;
            }
            if (!table.entries[i].callback.ListenerAlive()) {
                // Its listener ended without removing it: drop the entry as a removal would.
                // The dispatcher does this itself, so it does not count as a change.
                table.Drop(i);
                continue;
            }
            // A copy: the callback may change the table while it runs.
            const EventCallback callback = table.entries[i].callback;
            callback.Invoke(&value);
            if (table.version != version) {
                ReportChangedDuringDispatch(key);
                return false;
            }
        }
        return true;
    }

    bool EnableDebugLog() const { return Logs::Settings::ObserverLogEnable; }

    // Number of callbacks of live listeners under `key` (0 also when nobody ever subscribed to
    // it).
    int ListenerCount(const K& key) const {
        const auto found = observerDictionary.find(key);
        return found == observerDictionary.end() ? 0 : found->second.Count();
    }

  protected:
    void AddByHashCode(const K& key, int32_t hashCode, const EventCallback& callback) {
        if (EnableDebugLog()) {
            DebugLog("Register Key: " + KeyText(key));
        }
        Table& table = observerDictionary[key];
        ++table.version;
        for (Entry& entry : table.entries) {
            if (entry.used && entry.code == hashCode) {
                entry.callback = callback;  // keeps its place in the calling order
                return;
            }
        }
        if (!table.freeList.empty()) {
            // A new entry takes the place of the most recently removed one.
            Entry& entry = table.entries[table.freeList.back()];
            table.freeList.pop_back();
            entry = {hashCode, callback, true};
            return;
        }
        table.entries.push_back({hashCode, callback, true});
    }

    void RemoveByHashCode(const K& key, int32_t hashCode) {
        if (EnableDebugLog()) {
            DebugLog("UnRegister Key: " + KeyText(key));
        }
        const auto found = observerDictionary.find(key);
        if (found == observerDictionary.end()) {
            return;
        }
        Table& table = found->second;
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            if (table.entries[i].used && table.entries[i].code == hashCode) {
                table.Drop(i);
                ++table.version;
                return;
            }
        }
    }

    void DebugLog(const std::string& msg) {
        if (EnableDebugLog()) {
            Logs::Log("[EventDispatcher][" + LogPrefix + "] " + msg, EnableDebugLog(),
                      Logs::Color::Magenta);
            LogPrefix.clear();
        }
    }

    virtual std::string KeyText(const K& key) const = 0;
    // The text form of a dispatched value in the debug log.
    virtual std::string ValueText(const K& key, const V& value) const = 0;
    void ReportChangedDuringDispatch(const K& key);

    std::string LogPrefix;

  private:
    struct Entry {
        int32_t code = 0;
        EventCallback callback;
        bool used = false;
    };
    // Entries in calling order; removed ones stay as holes that later additions fill, most
    // recently removed first.
    struct Table {
        std::vector<Entry> entries;
        std::vector<std::size_t> freeList;
        uint64_t version = 0;  // bumped by every change, so a dispatch notices one

        int Count() const {
            int count = 0;
            for (const Entry& entry : entries) {
                count += entry.used && entry.callback.ListenerAlive() ? 1 : 0;
            }
            return count;
        }
        void Drop(std::size_t i) {
            entries[i] = {};
            freeList.push_back(i);
        }
    };

    // An entry for a key is created on its first subscription and never removed.
    std::map<K, Table> observerDictionary;
};

namespace detail {
void ReportChangedDuringDispatch(const std::string& keyText);
}  // namespace detail

template <class K, class V>
void EventObserver<K, V>::ReportChangedDuringDispatch(const K& key) {
    detail::ReportChangedDuringDispatch(KeyText(key));
}

}  // namespace game
