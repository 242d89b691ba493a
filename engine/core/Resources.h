#pragma once
// Templates by resource path, and copies of templates or live objects.
//
// `Resources::Load("Prefabs/Guard")` reads assets/Resources/Prefabs/Guard.json once and keeps
// the template (objects outside every scene that never receive hooks). A template that names an
// unknown component, has a field of the wrong type or a broken reference fails to load: one
// error names the file, the object path and the field, and Load returns nullptr (also on later
// calls, without logging again).

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

class Resources {
  public:
    // The template's root object, or nullptr.
    static GameObject* Load(const std::string& path);
    // The root's component of type T (data assets: `Resources::Load<SkinsData>("Data/SkinData")`).
    template <class T>
    static T* Load(const std::string& path) {
        GameObject* root = Load(path);
        return root != nullptr ? root->GetComponent<T>() : nullptr;
    }
    // Parses a template from text (tests, tools). `name` stands for the file in messages.
    static GameObject* LoadFromText(const std::string& text, const std::string& name);

    // Folder that holds the resources (default: assets/Resources of the source tree, or the
    // folder named by VANTREL_RESOURCES).
    static void SetRoot(const std::filesystem::path& folder);
    static std::filesystem::path Root();
    // The resource path a loaded template came from.
    static std::optional<std::string> PathOf(const GameObject* templateRoot);
    // Whether `path` was loaded (or failed to load) and is kept.
    static bool IsLoaded(const std::string& path);
    // Frees the template loaded from `path` (or forgets that it failed), so that the next Load
    // reads the file again. Copies made from it are not touched. A template that another
    // loaded template refers to as an asset ({"asset": path}) stays, with a warning, and the
    // answer is false; so is it for a path not loaded. Whoever unloads a template must hold no
    // pointer into it: Refs to its objects test false afterwards.
    static bool Unload(const std::string& path);
    // Forgets every loaded template (tests).
    static void UnloadAll();
};

// A live copy of `original` (a template or a live object) in the current world, with every
// reference inside the copied tree pointing into the copy. Awake and OnEnable of the copy run
// before this returns (when it is active); Start runs at the start of the next frame.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const T& component, Transform* parent = nullptr);

// The registered fields of an object tree as template JSON (debugging, tools).
std::string DumpObject(const GameObject& object);

namespace detail {
// The component of the copy that corresponds to `component` of the original.
Component* InstantiateComponent(const Component& component, Transform* parent);
}  // namespace detail

template <class T>
T* Instantiate(const T& component, Transform* parent) {
    return static_cast<T*>(detail::InstantiateComponent(component, parent));
}

}  // namespace engine
