#pragma once
// A plain process-wide object (not a component), created on first use and kept to the end of the
// process: `EventDispatcher::Instance()`.

#include <memory>
#include <string>
#include <typeinfo>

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

}  // namespace game
