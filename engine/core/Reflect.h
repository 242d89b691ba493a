#pragma once
// The registration table of authored fields. Each module registers its component classes and
// records in one function of its own (engine::RegisterRenderTypes, game::RegisterLevelTypes,
// ...), which the app, the tools and the test programs call before loading templates:
//
//     // game/level/LevelTypes.cpp
//     void RegisterLevelTypes() {
//         engine::RegisterComponent<Enemy>("Enemy", [](engine::TypeBuilder<Enemy>& t) {
//             t.Field("speed", &Enemy::speed);
//             t.Field("fieldOfView", &Enemy::fieldOfView);  // Ref<FieldOfView>: {"ref": "Cone"}
//             t.Field("bullet", &Enemy::bullet);  // Ref<GameObject>: {"asset": "Prefabs/Bullet"}
//         });
//     }
//
// That one table drives loading from template JSON, cloning (references into the cloned tree
// are re-pointed into the copy) and debug dumps. A template naming a class nobody registered
// fails to load with an error naming the file and the component.
//
// Supported field types: bool, int, float, double, std::string, glm vec2/3/4 (JSON arrays),
// enums (an integer, or a name when the enum registers its names with RegisterEnumNames),
// Ref<GameObject>, Ref<SomeComponent>, std::vector of any of these, and plain structs that
// register their own fields with RegisterStruct (JSON objects).

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

using Json = nlohmann::json;

// State of one template load: where we are (for messages) and references still to resolve.
class LoadContext {
  public:
    LoadContext(std::string file, GameObject* root) : file(std::move(file)), root(root) {}

    // Logs one error naming the file, the object path and the field; the load then fails.
    void Fail(const std::string& field, const std::string& problem);
    bool failed() const { return hasFailed; }

    // Resolves `{ "ref": path }` (inside the template) or `{ "asset": path }` (another resource)
    // to an object later / now; `pick` turns the found object into the wanted one.
    void Defer(std::function<void(LoadContext&)> resolve) { pending.push_back(std::move(resolve)); }
    void ResolveAll();
    GameObject* FindInTree(const std::string& path) const;

    std::string file;
    std::string objectPath;
    GameObject* root;

  private:
    std::vector<std::function<void(LoadContext&)>> pending;
    bool hasFailed = false;
};

// Maps each object and component of a cloned tree to its copy.
class CloneContext {
  public:
    void Map(const Object* original, Object* copy) { copies[original] = copy; }
    // The copy of `original` when it is inside the cloned tree, else `original` itself.
    Object* Remap(Object* original) const {
        auto it = copies.find(original);
        return it == copies.end() ? original : it->second;
    }

  private:
    std::unordered_map<const Object*, Object*> copies;
};

// How values of one C++ type load, copy and dump.
class FieldType {
  public:
    virtual ~FieldType() = default;
    virtual bool Load(void* field, const Json& value, LoadContext& ctx,
                      const std::string& name) const = 0;
    virtual void Copy(void* dst, const void* src, const CloneContext& ctx) const = 0;
    virtual Json Dump(const void* field) const = 0;
};

struct FieldInfo {
    std::string name;
    const FieldType* type;
    std::function<void*(void*)> access;  // object pointer (of the registered type) to field
};

struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> create;  // components only
    std::vector<FieldInfo> fields;
    std::type_index base = std::type_index(typeid(void));  // registered base with more fields

    // Every field, base fields first.
    std::vector<const FieldInfo*> AllFields() const;
};

class TypeRegistry {
  public:
    static void Add(TypeInfo info);
    static const TypeInfo* Find(const std::string& name);
    static const TypeInfo* Of(const std::type_info& type);
    static const TypeInfo* Of(std::type_index type);

    // Loads every registered field present in `json` into `object`; unknown names fail. A
    // component entry of a template also holds its "type" and "enabled", which are skipped.
    static bool LoadFields(const TypeInfo& info, void* object, const Json& json, LoadContext& ctx,
                           bool isComponentEntry = false);
    static void CopyFields(const TypeInfo& info, void* dst, const void* src,
                           const CloneContext& ctx);
    static Json DumpFields(const TypeInfo& info, const void* object);
};

template <class T>
const FieldType& FieldTypeOf();

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info(info) {}

    template <class F>
    TypeBuilder& Field(const char* name, F T::*member) {
        info.fields.push_back({name, &FieldTypeOf<F>(), [member](void* object) -> void* {
                                   return &(static_cast<T*>(object)->*member);
                               }});
        return *this;
    }
    // Fields of a registered base class are loaded, copied and dumped too.
    template <class Base>
    TypeBuilder& Inherit() {
        static_assert(std::is_base_of_v<Base, T>);
        info.base = std::type_index(typeid(Base));
        return *this;
    }

  private:
    TypeInfo& info;
};

template <class T>
bool RegisterComponent(const char* name, void (*reflect)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo info;
    info.name = name;
    info.type = std::type_index(typeid(T));
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    TypeBuilder<T> builder(info);
    if (reflect != nullptr) {
        reflect(builder);
    }
    TypeRegistry::Add(std::move(info));
    return true;
}

template <class T>
bool RegisterStruct(const char* name, void (*reflect)(TypeBuilder<T>&)) {
    TypeInfo info;
    info.name = name;
    info.type = std::type_index(typeid(T));
    TypeBuilder<T> builder(info);
    reflect(builder);
    TypeRegistry::Add(std::move(info));
    return true;
}

// Names of an enum's values, in value order starting at 0, for JSON written by hand.
void RegisterEnumNames(std::type_index type, std::vector<std::string> names);
const std::vector<std::string>* EnumNames(std::type_index type);

// ----------------------------------------------------------------- field type implementations
namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {
    using Target = U;
};
template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {
    using Element = U;
};

// Primitive values: copied as they are.
template <class T>
class ValueField final : public FieldType {
  public:
    bool Load(void* field, const Json& value, LoadContext& ctx,
              const std::string& name) const override;
    void Copy(void* dst, const void* src, const CloneContext&) const override {
        *static_cast<T*>(dst) = *static_cast<const T*>(src);
    }
    Json Dump(const void* field) const override;
};

// Finds the object a reference names and hands it on; the typed part is in RefField.
bool LoadObjectReference(const Json& value, LoadContext& ctx, const std::string& name,
                         std::function<bool(GameObject*, LoadContext&)> assign);
Json DumpObjectReference(Object* target);

template <class U>
class RefField final : public FieldType {
  public:
    bool Load(void* field, const Json& value, LoadContext& ctx,
              const std::string& name) const override {
        auto* ref = static_cast<Ref<U>*>(field);
        return LoadObjectReference(
            value, ctx, name, [ref, name](GameObject* target, LoadContext& c) {
                if constexpr (std::is_same_v<U, GameObject>) {
                    *ref = Ref<U>(target);
                    return true;
                } else {
                    U* component = target != nullptr ? target->GetComponent<U>() : nullptr;
                    if (target != nullptr && component == nullptr) {
                        c.Fail(name, "the referenced object " + target->Path() +
                                         " has no component of the field's type");
                        return false;
                    }
                    *ref = Ref<U>(component);
                    return true;
                }
            });
    }
    void Copy(void* dst, const void* src, const CloneContext& ctx) const override {
        const auto* from = static_cast<const Ref<U>*>(src);
        U* original = from->Get();
        *static_cast<Ref<U>*>(dst) =
            original != nullptr ? Ref<U>(static_cast<U*>(ctx.Remap(original))) : Ref<U>();
    }
    Json Dump(const void* field) const override {
        return DumpObjectReference(static_cast<const Ref<U>*>(field)->Get());
    }
};

template <class U>
class VectorField final : public FieldType {
  public:
    bool Load(void* field, const Json& value, LoadContext& ctx,
              const std::string& name) const override {
        if (!value.is_array()) {
            ctx.Fail(name, "expected an array");
            return false;
        }
        auto* vec = static_cast<std::vector<U>*>(field);
        vec->clear();
        vec->resize(value.size());
        const FieldType& element = FieldTypeOf<U>();
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!element.Load(&(*vec)[i], value[i], ctx, name + "[" + std::to_string(i) + "]")) {
                return false;
            }
        }
        return true;
    }
    void Copy(void* dst, const void* src, const CloneContext& ctx) const override {
        const auto* from = static_cast<const std::vector<U>*>(src);
        auto* to = static_cast<std::vector<U>*>(dst);
        to->clear();
        to->resize(from->size());
        const FieldType& element = FieldTypeOf<U>();
        for (std::size_t i = 0; i < from->size(); ++i) {
            element.Copy(&(*to)[i], &(*from)[i], ctx);
        }
    }
    Json Dump(const void* field) const override {
        const auto* vec = static_cast<const std::vector<U>*>(field);
        Json out = Json::array();
        const FieldType& element = FieldTypeOf<U>();
        for (const U& item : *vec) {
            out.push_back(element.Dump(&item));
        }
        return out;
    }
};

class EnumField final : public FieldType {
  public:
    EnumField(std::type_index type, std::size_t size) : type(type), size(size) {}
    bool Load(void* field, const Json& value, LoadContext& ctx,
              const std::string& name) const override;
    void Copy(void* dst, const void* src, const CloneContext&) const override;
    Json Dump(const void* field) const override;

  private:
    std::type_index type;
    std::size_t size;
};

class StructField final : public FieldType {
  public:
    explicit StructField(std::type_index type) : type(type) {}
    bool Load(void* field, const Json& value, LoadContext& ctx,
              const std::string& name) const override;
    void Copy(void* dst, const void* src, const CloneContext& ctx) const override;
    Json Dump(const void* field) const override;

  private:
    std::type_index type;
};

}  // namespace detail

template <class T>
const FieldType& FieldTypeOf() {
    if constexpr (detail::IsRef<T>::value) {
        static const detail::RefField<typename detail::IsRef<T>::Target> type;
        return type;
    } else if constexpr (detail::IsVector<T>::value) {
        static const detail::VectorField<typename detail::IsVector<T>::Element> type;
        return type;
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) == 4 || sizeof(T) == 1, "enum fields are 8 or 32 bits");
        static const detail::EnumField type(std::type_index(typeid(T)), sizeof(T));
        return type;
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                         std::is_same_v<T, float> || std::is_same_v<T, double> ||
                         std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> ||
                         std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
        static const detail::ValueField<T> type;
        return type;
    } else {
        static_assert(std::is_class_v<T>, "unsupported field type");
        static const detail::StructField type(std::type_index(typeid(T)));
        return type;
    }
}

}  // namespace engine
