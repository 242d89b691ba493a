/*
 * Loads, copies and dumps objects field by field, driven by tables that are filled at registration
 * and looked up by name or by C++ type. A load matches each JSON key to a registered field, gets
 * the field's address from its accessor and hands both to the field's type; struct fields recurse
 * through the same path. References to objects are queued in the load context, so ResolveAll has
 * to run once the tree exists and before the references are used. The first failure is logged and
 * ends the load, leaving fields already written as they are.
 */
#include "engine/core/Reflect.h"

#include <cstdint>

#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// A type is found in two steps: nameOf gives its short name and byName holds the entry. Short
// names must therefore be unique, because a second type added under the same name replaces the
// first one's entry.
struct Registry {
    std::unordered_map<std::string, TypeInfo> byName;
    std::unordered_map<std::type_index, std::string> nameOf;
    std::unordered_map<std::type_index, std::vector<std::string>> enumNames;
};

// Built on the first call, so registration works even when it runs during static initialization.
Registry& R() {
    static Registry registry;
    return registry;
}

// Cuts at the last "::", so "game::level::Enemy" becomes "Enemy"; a name without a qualifier comes
// back unchanged.
std::string ShortName(const std::string& name) {
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

const char* JsonKind(const Json& v) {
    return v.type_name();
}

}  // namespace

// ------------------------------------------------------------------------------ LoadContext

void LoadContext::Fail(const std::string& field, const std::string& problem) {
    // Later failures still count but stay silent, so the log shows the first cause and not what
    // follows from it.
    if (!hasFailed) {
        log::Error("[Resources] " + file + ": object \"" + objectPath + "\", field \"" + field +
                   "\": " + problem);
    }
    hasFailed = true;
}

void LoadContext::ResolveAll() {
    // Resolvers may add more (nested templates); walk by index.
    for (std::size_t i = 0; i < pending.size() && !hasFailed; ++i) {
        // Moved out before the call because a resolver may add to `pending`; growing the vector
        // would relocate the function while it is running.
        auto resolve = std::move(pending[i]);
        resolve(*this);
    }
    // After a failure this also drops the resolvers that did not run.
    pending.clear();
}

// Returns nullptr for a missing root as well as for an unknown path; the deferred reference turns
// either into a load error.
GameObject* LoadContext::FindInTree(const std::string& path) const {
    if (root == nullptr) {
        return nullptr;
    }
    Transform* t = root->transform().Find(path);
    return t != nullptr ? &t->gameObject() : nullptr;
}

// ----------------------------------------------------------------------------- TypeRegistry

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    // The result points into the registry's own entries, so it must not be kept across an Add that
    // replaces one of those types. `typeid(void)` marks a type without a base, and a base that was
    // not registered adds no fields.
    std::vector<const FieldInfo*> out;
    if (base != std::type_index(typeid(void))) {
        if (const TypeInfo* baseInfo = TypeRegistry::Of(base)) {
            out = baseInfo->AllFields();
        }
    }
    for (const FieldInfo& f : fields) {
        out.push_back(&f);
    }
    return out;
}

void TypeRegistry::Add(TypeInfo info) {
    info.name = ShortName(info.name);
    // The name is copied here before the next line moves `info` away. There the key is looked up
    // before the move assignment runs, so `info.name` is still intact.
    R().nameOf[info.type] = info.name;
    R().byName[info.name] = std::move(info);
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    // Keys are short names, so a qualified name finds nothing. The pointer survives later
    // additions of other types, since an unordered_map keeps its elements in place when it
    // rehashes.
    auto it = R().byName.find(name);
    return it == R().byName.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::Of(std::type_index type) {
    auto it = R().nameOf.find(type);
    return it == R().nameOf.end() ? nullptr : Find(it->second);
}

const TypeInfo* TypeRegistry::Of(const std::type_info& type) {
    return Of(std::type_index(type));
}

// The JSON keys drive the loop, so a field the JSON leaves out keeps the value the object already
// had.
bool TypeRegistry::LoadFields(const TypeInfo& info, void* object, const Json& json,
                              LoadContext& ctx, bool isComponentEntry) {
    if (!json.is_object()) {
        ctx.Fail(info.name, "expected an object");
        return false;
    }
    const auto fields = info.AllFields();
    for (const auto& [key, value] : json.items()) {
        // "type" and "enabled" are skipped for component entries alone; in a plain struct they are
        // ordinary keys and need a registered field.
        if (key == "_comment" || (isComponentEntry && (key == "type" || key == "enabled"))) {
            continue;
        }
        const FieldInfo* field = nullptr;
        // The first match wins and base fields come first, so a base field hides a derived one of
        // the same name.
        for (const FieldInfo* f : fields) {
            if (f->name == key) {
                field = f;
                break;
            }
        }
        if (field == nullptr) {
            ctx.Fail(key, "no such field on " + info.name);
            return false;
        }
        if (!field->type->Load(field->access(object), value, ctx, key)) {
            return false;
        }
    }
    return true;
}

void TypeRegistry::CopyFields(const TypeInfo& info, void* dst, const void* src,
                              const CloneContext& ctx) {
    for (const FieldInfo* f : info.AllFields()) {
        // Accessors take a mutable pointer, hence the cast; Copy receives the source as const
        // again.
        f->type->Copy(f->access(dst), f->access(const_cast<void*>(src)), ctx);
    }
}

Json TypeRegistry::DumpFields(const TypeInfo& info, const void* object) {
    Json out = Json::object();
    for (const FieldInfo* f : info.AllFields()) {
        out[f->name] = f->type->Dump(f->access(const_cast<void*>(object)));
    }
    return out;
}

void RegisterEnumNames(std::type_index type, std::vector<std::string> names) {
    R().enumNames[type] = std::move(names);
}

// Returns nullptr for an enum without registered names, which callers treat as "integers only".
const std::vector<std::string>* EnumNames(std::type_index type) {
    auto it = R().enumNames.find(type);
    return it == R().enumNames.end() ? nullptr : &it->second;
}

namespace detail {

// ------------------------------------------------------------------------------ value fields

namespace {
// Elements are written as they are checked, so [1, 2, "x"] fails with the first two components
// already changed.
template <class V>
bool LoadVec(V& out, const Json& value, int n, LoadContext& ctx, const std::string& name) {
    if (!value.is_array() || static_cast<int>(value.size()) != n) {
        ctx.Fail(name, "expected an array of " + std::to_string(n) + " numbers, got " +
                           std::string(JsonKind(value)));
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!value[static_cast<std::size_t>(i)].is_number()) {
            ctx.Fail(name, "expected numbers in the array");
            return false;
        }
        out[i] = value[static_cast<std::size_t>(i)].get<float>();
    }
    return true;
}
}  // namespace

// One row per plain type: whether a JSON value is of it, and how an error names what was
// expected.
template <class T>
std::pair<bool, const char*> Takes(const Json& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return {v.is_boolean(), "true or false"};
    } else if constexpr (std::is_same_v<T, int>) {
        // The JSON number's own kind decides: 3.0 is refused for an int field, while 3 is accepted
        // for a float one.
        return {v.is_number_integer(), "an integer"};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {v.is_string(), "a string"};
    } else {
        // Stops the build when a new plain type is added without a row above.
        static_assert(std::is_floating_point_v<T>);
        return {v.is_number(), "a number"};
    }
}

template <class T>
constexpr bool kIsVector =
    std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>;

template <class T>
bool ValueField<T>::Load(void* f, const Json& v, LoadContext& ctx, const std::string& name) const {
    if constexpr (kIsVector<T>) {
        return LoadVec(*static_cast<T*>(f), v, T::length(), ctx, name);
    } else {
        if (const auto [takes, expected] = Takes<T>(v); !takes) {
            ctx.Fail(name, std::string("expected ") + expected + ", got " + JsonKind(v));
            return false;
        }
        if constexpr (std::is_same_v<T, int>) {
            // Read as 64 bits first so that a value such as 3000000000 is reported instead of
            // being narrowed to a wrong int.
            const auto value = v.get<std::int64_t>();
            if (value < INT32_MIN || value > INT32_MAX) {
                ctx.Fail(name, "integer out of range");
                return false;
            }
            *static_cast<int*>(f) = static_cast<int>(value);
        } else {
            *static_cast<T*>(f) = v.get<T>();
        }
        return true;
    }
}

template <class T>
Json ValueField<T>::Dump(const void* f) const {
    const T& value = *static_cast<const T*>(f);
    if constexpr (kIsVector<T>) {
        Json out = Json::array();
        for (int i = 0; i < T::length(); ++i) {
            out.push_back(value[i]);
        }
        return out;
    } else {
        return value;
    }
}

// Load and Dump are defined in this file alone, so each type that FieldTypeOf maps to ValueField
// needs an instantiation here.
template class ValueField<bool>;
template class ValueField<int>;
template class ValueField<float>;
template class ValueField<double>;
template class ValueField<std::string>;
template class ValueField<Vec2>;
template class ValueField<Vec3>;
template class ValueField<Vec4>;

// ------------------------------------------------------------------------------- enum fields

namespace {
// `size` is 1 or 4, as FieldTypeOf asserts. A single byte is read as unsigned, giving 0 to 255.
int ReadEnum(const void* f, std::size_t size) {
    return size == 1 ? static_cast<int>(*static_cast<const std::uint8_t*>(f))
                     : *static_cast<const std::int32_t*>(f);
}
void WriteEnum(void* f, std::size_t size, int value) {
    if (size == 1) {
        *static_cast<std::uint8_t*>(f) = static_cast<std::uint8_t>(value);
    } else {
        *static_cast<std::int32_t*>(f) = value;
    }
}
}  // namespace

bool EnumField::Load(void* f, const Json& v, LoadContext& ctx, const std::string& name) const {
    if (v.is_number_integer()) {
        WriteEnum(f, size, v.get<int>());
        return true;
    }
    if (v.is_string()) {
        if (const auto* names = EnumNames(type)) {
            // A name's position is its value: with the names {"Idle", "Chase"}, "Chase" writes 1.
            // The enum's values must therefore run from 0 without gaps.
            for (std::size_t i = 0; i < names->size(); ++i) {
                if ((*names)[i] == v.get<std::string>()) {
                    WriteEnum(f, size, static_cast<int>(i));
                    return true;
                }
            }
        }
        // A name for an enum that registered none ends here too.
        ctx.Fail(name, "unknown value \"" + v.get<std::string>() + "\"");
        return false;
    }
    ctx.Fail(name, std::string("expected an enum name or integer, got ") + JsonKind(v));
    return false;
}

void EnumField::Copy(void* dst, const void* src, const CloneContext&) const {
    WriteEnum(dst, size, ReadEnum(src, size));
}

Json EnumField::Dump(const void* f) const {
    const int value = ReadEnum(f, size);
    // Values outside the name list are dumped as integers, a form Load also accepts.
    if (const auto* names = EnumNames(type);
        names && value >= 0 && static_cast<std::size_t>(value) < names->size()) {
        return (*names)[static_cast<std::size_t>(value)];
    }
    return value;
}

// ----------------------------------------------------------------------------- struct fields

bool StructField::Load(void* f, const Json& v, LoadContext& ctx, const std::string& name) const {
    // Looked up at load time rather than when the field is registered, so a struct may be
    // registered after the type that contains it.
    const TypeInfo* info = TypeRegistry::Of(type);
    if (info == nullptr) {
        ctx.Fail(name, std::string("the field's type is not registered: ") + type.name());
        return false;
    }
    return TypeRegistry::LoadFields(*info, f, v, ctx);
}

void StructField::Copy(void* dst, const void* src, const CloneContext& ctx) const {
    // With an unregistered type the destination is left untouched, and Dump gives JSON null.
    if (const TypeInfo* info = TypeRegistry::Of(type)) {
        TypeRegistry::CopyFields(*info, dst, src, ctx);
    }
}

Json StructField::Dump(const void* f) const {
    const TypeInfo* info = TypeRegistry::Of(type);
    return info != nullptr ? TypeRegistry::DumpFields(*info, f) : Json();
}

// -------------------------------------------------------------------------- reference fields

bool LoadObjectReference(const Json& value, LoadContext& ctx, const std::string& name,
                         std::function<bool(GameObject*, LoadContext&)> assign) {
    // Null is assigned at once; the other two forms are only checked for shape here and looked up
    // later. If both keys are present, "ref" wins.
    if (value.is_null()) {
        return assign(nullptr, ctx);
    }
    if (value.is_object() && value.contains("ref") && value["ref"].is_string()) {
        const std::string path = value["ref"].get<std::string>();
        // By the time the resolver runs, the context has moved on to other objects, so the path is
        // saved and put back for error messages.
        const std::string objectPath = ctx.objectPath;
        // Everything is captured by value because the resolver outlives this call. `assign` holds
        // the field's address, so the object, or the vector holding the reference, must not move
        // before ResolveAll; VectorField sizes its vector before loading elements for this to
        // hold.
        ctx.Defer([path, objectPath, name, assign](LoadContext& c) {
            c.objectPath = objectPath;
            GameObject* target = c.FindInTree(path);
            if (target == nullptr) {
                c.Fail(name, "broken reference: no object \"" + path + "\" in this template");
                return;
            }
            // The result can be ignored: a component missing on the target is recorded through
            // `c.Fail`, which stops ResolveAll.
            assign(target, c);
        });
        return true;
    }
    if (value.is_object() && value.contains("asset") && value["asset"].is_string()) {
        const std::string path = value["asset"].get<std::string>();
        const std::string objectPath = ctx.objectPath;
        ctx.Defer([path, objectPath, name, assign](LoadContext& c) {
            c.objectPath = objectPath;
            GameObject* target = Resources::Load(path);
            if (target == nullptr) {
                c.Fail(name, "broken reference: the resource \"" + path + "\" did not load");
                return;
            }
            assign(target, c);
        });
        return true;
    }
    ctx.Fail(name, "expected null, {\"ref\": path} or {\"asset\": path}");
    return false;
}

Json DumpObjectReference(Object* target) {
    GameObject* go = dynamic_cast<GameObject*>(target);
    if (auto* c = dynamic_cast<Component*>(target)) {
        // A component is written as the object that owns it, matching how a load finds the
        // component from its object.
        go = &c->gameObject();
    }
    // An unset reference or one whose object is destroyed arrives as nullptr and is dumped as
    // null.
    if (go == nullptr) {
        return nullptr;
    }
    // A template without a known resource path falls through and is written as a "ref" with its
    // object path.
    if (go->IsTemplate()) {
        if (auto path = Resources::PathOf(go)) {
            return Json{{"asset", *path}};
        }
    }
    return Json{{"ref", go->Path()}};
}

}  // namespace detail
}  // namespace engine
