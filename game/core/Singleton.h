#pragma once
// The singleton bases through which managers are reached.
//
// - `Singleton<T>`: a plain process-wide object (not a component), created on first use and kept
//   to the end of the process: `EventDispatcher::Instance()`.
// - `ASingletonMono<T>`: a component that registers itself as the one instance of its class when
//   it is created; a second one is destroyed at once. `SingletonFree<T>` adds an `Instance()` that
//   finds the component in the loaded scenes or creates it on an object of its own;
//   `SingletonFreeAlive<T>` also keeps that object alive across scene loads.
// - `SingletonX<T>`: find-only, never creates.
//
// The registration of a component singleton belongs to the world it lives in (a world is one run
// of the game): a new world starts with every class unregistered.

#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/core/Logs.h"

namespace game {

namespace detail {
// The short class name of a type for diagnostics ("EventDispatcher").
std::string ShortTypeName(const std::type_info& type);
// The name of a type below the game's namespace, nested names joined by '+'
// ("EventKey+GemChange").
std::string FullTypeName(const std::type_info& type);
// The same from a mangled name (std::type_index::name()).
std::string FullTypeName(const char* mangledName);

// The registration of one component singleton class in one world.
struct MonoSlot {
    engine::Ref<engine::Component> instance;
    // Set when the registered component is destroyed or the application quits; from then on
    // Instance() neither finds nor creates.
    bool destroying = false;
};

// The slot of the class `type` in `world` (created unregistered on first use).
MonoSlot& MonoSlotOf(engine::World& world, const std::type_info& type);
// The same in the current world; nullptr when there is no world.
MonoSlot* MonoSlotOf(const std::type_info& type);
}  // namespace detail

template <class T>
class Singleton {
  public:
    // The one instance, created with T's argument-less constructor on first use; null once
    // `destroying` is set.
    static T* Instance() {
        if (!instance && !destroying) {
            instance = std::make_unique<T>();
            static_cast<Singleton*>(instance.get())->Initialize();
            Logs::Log("[Singleton][" + Name() + "] Initialized", Logs::Settings::CoreLogEnable,
                      Logs::Color::Green);
        }
        return instance.get();
    }

    // Runs OnDispose and forgets the instance; the next Instance() creates a fresh one.
    void Dispose() {
        if (instance.get() == this) {
            OnDispose();
            Logs::Log("[Singleton][" + Name() + "] Destroyed.", Logs::Settings::CoreLogEnable,
                      Logs::Color::Green);
            // Released, not deleted here: the caller is still running inside this object.
            retired = std::move(instance);
        }
    }

    // When true, Instance() no longer creates. Nothing in the game sets it.
    static inline bool destroying = false;

    virtual ~Singleton() = default;

  protected:
    Singleton() = default;
    virtual void Initialize() {}
    virtual void OnDispose() {}

  private:
    static std::string Name() { return detail::ShortTypeName(typeid(T)); }

    static inline std::unique_ptr<T> instance;
    // The last disposed instance, kept until the next Dispose so that Dispose can return safely.
    static inline std::unique_ptr<T> retired;
};

// A component that is the one registered instance of its class `T` (T derives from it). A
// class that overrides Awake, OnDestroy or OnApplicationQuit replaces the base step of that name
// (the base one does not run unless the override calls it).
template <class T>
class ASingletonMono : public engine::Component {
  public:
    // Registers this component, or destroys its object at once when another one is registered.
    void Awake() override {
        detail::MonoSlot& slot = Slot(gameObject());
        engine::Component* registered = slot.instance.Get();
        if (registered == nullptr) {
            slot.instance = this;
        } else if (registered != this) {
            Logs::Log("[SingletonMono][" + Name() + "] Initialized multiple times",
                      Logs::Settings::CoreLogEnable, Logs::Color::Red);
            // Taken out of the frame now (no further hooks, no longer found) and freed at the end
            // of the frame: freeing it inside its own creation step would pull the object out from
            // under the activation that is running it.
            gameObject().SetActive(false);
            engine::Destroy(&gameObject());
            return;
        }
        if (KeepAlive() && gameObject().world() != nullptr) {
            gameObject().world()->KeepAlive(&gameObject());
        }
        Logs::Log("[SingletonMono][" + Name() +
                      "] Initialized. KeepAlive=" + (KeepAlive() ? "True" : "False"),
                  Logs::Settings::CoreLogEnable, Logs::Color::Green);
        OnAwake();
    }

    void OnDestroy() override {
        detail::MonoSlot& slot = Slot(gameObject());
        if (slot.instance.Get() == this) {
            slot.instance.Reset();
            slot.destroying = true;
            Logs::Log("[SingletonMono][" + Name() + "] Destroyed.", Logs::Settings::CoreLogEnable,
                      Logs::Color::Green);
        }
    }

    void OnApplicationQuit() override { Slot(gameObject()).destroying = true; }

    // Whether the class has a registered component.
    bool Initialized() const { return Slot(gameObject()).instance.Get() != nullptr; }
    // Destroys this component's scene object (at the end of the frame).
    void Dispose() { engine::Destroy(&gameObject()); }
    // Whether the object is kept alive across scene loads.
    virtual bool KeepAlive() const { return false; }

  protected:
    // Runs at the end of a successful registration.
    virtual void OnAwake() = 0;
    virtual void Preload() {}

    static std::string Name() { return detail::ShortTypeName(typeid(T)); }

  private:
    static detail::MonoSlot& Slot(const engine::GameObject& object) {
        engine::World* world =
            object.world() != nullptr ? object.world() : engine::World::Current();
        return detail::MonoSlotOf(*world, typeid(T));
    }
};

template <class T>
class SingletonFree : public ASingletonMono<T> {
  public:
    // The registered component; else an active one found in the loaded scenes; else a new one on a
    // new object named after the class. Null once the registered one was destroyed or the
    // application began quitting, and without a world.
    static T* Instance() {
        detail::MonoSlot* slot = detail::MonoSlotOf(typeid(T));
        if (slot == nullptr) {
            return nullptr;
        }
        if (slot->instance || slot->destroying) {
            return static_cast<T*>(slot->instance.Get());
        }
        engine::World& world = *engine::World::Current();
        T* found = world.FindObjectOfType<T>();
        if (found == nullptr) {
            engine::GameObject* object = world.CreateObject(detail::ShortTypeName(typeid(T)));
            found = object->AddComponent<T>();
        }
        slot->instance = found;
        return found;
    }

  protected:
    void OnAwake() override {}
};

template <class T>
class SingletonFreeAlive : public SingletonFree<T> {
  public:
    bool KeepAlive() const override { return true; }
};

// A component reached through a static Instance() that only ever finds: the first component of
// class T in the loaded scenes, remembered until it is destroyed.
template <class T>
class SingletonX : public engine::Component {
  public:
    static T* Instance() {
        detail::MonoSlot* slot = detail::MonoSlotOf(typeid(SingletonX<T>));
        if (slot == nullptr) {
            return nullptr;
        }
        if (!slot->instance) {
            slot->instance = engine::World::Current()->FindObjectOfType<T>();
        }
        return static_cast<T*>(slot->instance.Get());
    }
};

}  // namespace game
