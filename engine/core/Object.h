#pragma once
// Base of every scene object and component, and the weak handle `Ref<T>` that tells whether an
// object still exists.

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/Assert.h"

namespace engine {

// Index plus generation into the table of live objects; zero is none.
struct ObjectHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectHandle Handle() const { return handle; }
    // Unique for the life of the process; stable for logs and ordering.
    std::uint64_t InstanceId() const { return instanceId; }

    // Looks up a live object; nullptr once it is destroyed. A handle this table never gave
    // out (an index past its end, a generation it has not reached) is a programmer error.
    static Object* Resolve(ObjectHandle handle);

  private:
    ObjectHandle handle;
    std::uint64_t instanceId;
};

// A weak reference: tests false once its object is destroyed (the game asks "does it still
// exist?" often). Copying is cheap; every access checks the object's generation.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Ref(T* object) : handle(object ? object->Handle() : ObjectHandle{}) {}  // NOLINT
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : handle(other.RawHandle()) {}  // NOLINT

    T* Get() const {
        if (handle.generation == 0) {
            return nullptr;
        }
        return static_cast<T*>(Object::Resolve(handle));
    }
    // Dereferencing asserts that the object still exists; test the Ref first.
    T* operator->() const { return Live(); }
    T& operator*() const { return *Live(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { handle = {}; }
    ObjectHandle RawHandle() const { return handle; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

  private:
    T* Live() const {
        T* object = Get();
        VANTREL_ASSERT(object != nullptr,
                       "dereferenced a Ref whose object is gone or was never set");
        return object;
    }

    ObjectHandle handle;
};

}  // namespace engine
