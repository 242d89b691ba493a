/*
 * Turns JSON files and JSON text into object trees that live outside any world, and clones such
 * trees or live ones. Loading looks a path up in one shared store, parses the file on a miss,
 * builds the tree, resolves its references and keeps the outcome, failures included. During a
 * build, one stack says which list owns new objects and another which path is being loaded; the
 * second catches cycles and records who refers to which asset, so that Unload can refuse. Cloning
 * takes two passes, objects and components first and their fields second, and serves both
 * "template" entries and Instantiate. Instantiate holds hooks back until the copy is complete and
 * posed. Nothing here locks the store, so calls must not overlap between threads.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldInternals.h"
#include "engine/log/Log.h"

namespace engine {

// Builds template trees and copies; a friend of GameObject so it can set flags directly.
class TemplateBuilder {
  public:
    // Writes the flag alone. The active-in-hierarchy state derived from it is brought up to date
    // by Refresh, which a live copy needs once its parent is known.
    static void SetActiveSelf(GameObject& go, bool value) { go.isActiveSelf = value; }
    static void Refresh(GameObject& go, bool parentActive) {
        go.RefreshActiveInHierarchy(parentActive);
    }
    static void SetEnabledQuiet(Component& c, bool value) { c.isEnabled = value; }
    static std::unique_ptr<GameObject> Make(const std::string& name) {
        return std::unique_ptr<GameObject>(new GameObject(nullptr, name));
    }
};

namespace {

using Objects = std::vector<std::unique_ptr<GameObject>>;

// The tables keep step: a path that loaded has entries in cache, pathOf and owned, while a path
// that failed has only a null entry in cache. Objects are owned by owned and fromText; the other
// tables hold plain pointers or names and must be cleared along with them.
struct Store {
    std::filesystem::path root;
    // Kept apart from root, so that an empty folder passed to SetRoot still counts as set and does
    // not fall back to the default.
    bool rootSet = false;
    // Every template object, owned by the template it was built for: a loaded path's objects
    // go with it on Unload. Templates parsed from text (LoadFromText) stay until UnloadAll.
    std::unordered_map<std::string, Objects> owned;
    Objects fromText;
    // A stack, because building one template can load another midway. Each entry points at a list
    // held by a caller and is popped before that list is moved or dropped.
    std::vector<Objects*> building;                      // the innermost template being built
    std::unordered_map<std::string, GameObject*> cache;  // path -> root (nullptr: failed)
    std::unordered_map<const GameObject*, std::string> pathOf;
    std::vector<std::string> loading;  // the paths being loaded, innermost last
    // path -> the loaded templates whose fields refer to it ({"asset": path}).
    std::unordered_map<std::string, std::unordered_set<std::string>> assetUsers;
};

// Made once and never freed: template objects must not be torn down by static destructors at
// exit, when the tables their components talk to may already be gone. UnloadAll frees them.
Store& S() {
    static Store* store = new Store();  // NOLINT(cppcoreguidelines-owning-memory)
    return *store;
}

// Destroys objects newest first: children were made after their parents, so none outlives
// the parent its transform points at.
void DestroyObjects(Objects& objects) {
    // Popped one by one because clearing a vector in one go promises no order of destruction.
    while (!objects.empty()) {
        objects.pop_back();
    }
}

// The list keeps ownership and the returned pointer is only borrowed: it dangles once the template
// is unloaded or its failed build is dropped.
GameObject* NewTemplateObject(const std::string& name, GameObject* parent) {
    std::unique_ptr<GameObject> go = TemplateBuilder::Make(name);
    GameObject* raw = go.get();
    Store& s = S();
    (s.building.empty() ? s.fromText : *s.building.back()).push_back(std::move(go));
    if (parent != nullptr) {
        raw->transform().SetParent(&parent->transform(), false);
    }
    return raw;
}

// Copies `src` and its subtree. With a world, the copy is a live object (hooks deferred until
// the caller activates it); without one, a template object.
GameObject* CopyTree(const GameObject& src, World* world, GameObject* parent, CloneContext& ctx,
                     std::vector<std::pair<Component*, const Component*>>& pairs) {
    GameObject* dst =
        world != nullptr ? world->CreateObject(src.name()) : NewTemplateObject(src.name(), nullptr);
    if (dst == nullptr) {
        return nullptr;
    }
    dst->SetTag(src.tag());
    dst->SetLayer(src.layer());
    TemplateBuilder::SetActiveSelf(*dst, src.activeSelf());
    if (parent != nullptr) {
        dst->transform().SetParent(&parent->transform(), false);
    }
    dst->transform().SetLocalPosition(src.transform().localPosition());
    dst->transform().SetLocalRotation(src.transform().localRotation());
    dst->transform().SetLocalScale(src.transform().localScale());
    // Object and transform are mapped separately, since a field may refer to either one and has to
    // find its counterpart in the copy.
    ctx.Map(&src, dst);
    ctx.Map(&src.transform(), &dst->transform());
    for (const auto& component : src.components()) {
        // A new object already has its transform, and its pose was copied above, so attaching
        // another would duplicate it.
        if (dynamic_cast<const Transform*>(component.get()) != nullptr) {
            continue;
        }
        const TypeInfo* info = TypeRegistry::Of(typeid(*component));
        // Without a registered factory the component is left out and the error logged, but the
        // rest of the tree is still copied.
        if (info == nullptr || !info->create) {
            log::Error("[Resources] cannot copy the unregistered component " +
                       component->TypeName() + " of " + src.Path());
            continue;
        }
        auto copy = info->create();
        // The flag is in place before Attach, so a disabled component is never attached as an
        // enabled one.
        TemplateBuilder::SetEnabledQuiet(*copy, component->enabled());
        Component* raw = dst->Attach(std::move(copy));
        ctx.Map(component.get(), raw);
        // Only remembered here; CopyFieldsOf fills in the values after the whole tree exists.
        pairs.emplace_back(raw, component.get());
    }
    for (Transform* child : src.transform().children()) {
        CopyTree(child->gameObject(), world, dst, ctx, pairs);
    }
    return dst;
}

// Second pass of a copy. A component on the root may refer to one on a child, whose copy does not
// exist yet when the root's component is made. Running after CopyTree means ctx already maps every
// copied object, whichever way a reference points.
void CopyFieldsOf(const std::vector<std::pair<Component*, const Component*>>& pairs,
                  const CloneContext& ctx) {
    for (const auto& [dst, src] : pairs) {
        if (const TypeInfo* info = TypeRegistry::Of(typeid(*src))) {
            TypeRegistry::CopyFields(*info, dst, src, ctx);
        }
    }
}

// With no world, CopyTree allocates through NewTemplateObject, so the copy belongs to the
// innermost template being built and not to the one it was copied from.
GameObject* CopyAsTemplate(const GameObject& src) {
    CloneContext ctx;
    std::vector<std::pair<Component*, const Component*>> pairs;
    GameObject* copy = CopyTree(src, nullptr, nullptr, ctx, pairs);
    CopyFieldsOf(pairs, ctx);
    return copy;
}

// Accepts exactly three numbers, whole or fractional. On failure out may be partly written: [1,
// "a", 3] sets the first element and then returns false, so callers must not use it.
bool ReadVec3(const Json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) {
            return false;
        }
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
}

// Declared early because the calls form a loop: an object builds its children through BuildObject,
// and a "template" entry goes through LoadCached back into BuildObject.
GameObject* BuildObject(const Json& j, GameObject* parent, LoadContext& ctx);
GameObject* LoadCached(const std::string& path);

// Who a template being built counts as when it refers to an asset: the innermost path being
// loaded, or, for a template parsed from text, a user that is never unloaded.
const std::string kFromText = "\n(parsed from text)";
const std::string& CurrentUser() {
    const Store& s = S();
    return s.loading.empty() ? kFromText : s.loading.back();
}

// Does nothing outside a build, so a Load from running code records no user. A template's
// reference to itself is left out too, as it would otherwise keep itself from being unloaded.
void NoteAssetUse(const std::string& asset) {
    Store& s = S();
    if (s.building.empty() || CurrentUser() == asset) {
        return;
    }
    s.assetUsers[asset].insert(CurrentUser());
}

// If Guard copies Soldier and Soldier refers to Sword, Guard's copy points at Sword as well, so
// Guard becomes a user of Sword. One level is enough, because Soldier took over the assets of its
// own source when it was built. NoteAssetUse only touches keys that already exist here, so the
// loop over the map stays valid.
void InheritAssetsOf(const std::string& source) {
    for (auto& [asset, users] : S().assetUsers) {
        if (users.count(source) != 0) {
            NoteAssetUse(asset);
        }
    }
}

// Every key is optional, and a missing one leaves the object as it is; that is how a copied
// template keeps its source's values. The name comes first so that later errors carry the final
// path. The first bad value stops the work, and LoadParsed then drops the whole tree.
bool ApplyObjectFields(const Json& j, GameObject& go, LoadContext& ctx) {
    ctx.objectPath = go.Path();
    if (j.contains("name")) {
        if (!j["name"].is_string()) {
            ctx.Fail("name", "expected a string");
            return false;
        }
        go.SetName(j["name"].get<std::string>());
        ctx.objectPath = go.Path();
    }
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) {
            ctx.Fail("tag", "expected a string");
            return false;
        }
        go.SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
        // The type is tested before the range, so 2.0 and "2" are refused as well as -1 and 32.
        if (!j["layer"].is_number_integer() || j["layer"].get<int>() < 0 ||
            j["layer"].get<int>() > 31) {
            ctx.Fail("layer", "expected an integer from 0 to 31");
            return false;
        }
        go.SetLayer(j["layer"].get<int>());
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) {
            ctx.Fail("active", "expected true or false");
            return false;
        }
        TemplateBuilder::SetActiveSelf(go, j["active"].get<bool>());
    }
    if (j.contains("transform")) {
        const Json& t = j["transform"];
        if (!t.is_object()) {
            ctx.Fail("transform", "expected an object");
            return false;
        }
        Vec3 v;
        if (t.contains("position")) {
            if (!ReadVec3(t["position"], v)) {
                ctx.Fail("transform.position", "expected [x, y, z]");
                return false;
            }
            go.transform().SetLocalPosition(v);
        }
        if (t.contains("euler")) {
            if (!ReadVec3(t["euler"], v)) {
                ctx.Fail("transform.euler", "expected [x, y, z] in degrees");
                return false;
            }
            go.transform().SetLocalEulerAngles(v);
        }
        if (t.contains("scale")) {
            if (!ReadVec3(t["scale"], v)) {
                ctx.Fail("transform.scale", "expected [x, y, z]");
                return false;
            }
            go.transform().SetLocalScale(v);
        }
    }
    if (j.contains("components")) {
        const Json& list = j["components"];
        if (!list.is_array()) {
            ctx.Fail("components", "expected an array");
            return false;
        }
        for (const Json& entry : list) {
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                ctx.Fail("components", "each component needs a \"type\" string");
                return false;
            }
            const std::string type = entry["type"].get<std::string>();
            const TypeInfo* info = TypeRegistry::Find(type);
            if (info == nullptr || !info->create) {
                ctx.Fail("type", "unknown component type \"" + type + "\"");
                return false;
            }
            // On a copied template, an entry of a type the object already has overrides it.
            Component* target = nullptr;
            // The match is on the exact type, so a derived component does not count as its base.
            // Two entries of one type in the same list also end up on a single component, with the
            // second applied over the first.
            for (const auto& c : go.components()) {
                if (std::type_index(typeid(*c)) == info->type) {
                    target = c.get();
                    break;
                }
            }
            if (target == nullptr) {
                target = go.Attach(info->create());
            }
            if (entry.contains("enabled")) {
                if (!entry["enabled"].is_boolean()) {
                    ctx.Fail("enabled", "expected true or false");
                    return false;
                }
                TemplateBuilder::SetEnabledQuiet(*target, entry["enabled"].get<bool>());
            }
            if (!TypeRegistry::LoadFields(*info, target, entry, ctx, true)) {
                return false;
            }
            ctx.objectPath = go.Path();
        }
    }
    // Children are added beside those that came with a copied template; there is no matching by
    // name, so a child of the same name becomes a second object.
    if (j.contains("children")) {
        const Json& list = j["children"];
        if (!list.is_array()) {
            ctx.Fail("children", "expected an array");
            return false;
        }
        for (const Json& child : list) {
            if (BuildObject(child, &go, ctx) == nullptr) {
                return false;
            }
            // Building the child moved the path to the child. If the next entry is not even an
            // object, BuildObject fails before setting a path, and the error has to name this
            // parent.
            ctx.objectPath = go.Path();
        }
    }
    return true;
}

GameObject* BuildObject(const Json& j, GameObject* parent, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Fail("children", "each object must be a JSON object");
        return nullptr;
    }
    GameObject* go = nullptr;
    if (j.contains("template")) {
        if (!j["template"].is_string()) {
            ctx.Fail("template", "expected a resource path");
            return nullptr;
        }
        const std::string path = j["template"].get<std::string>();
        // A copy: the new template needs its source no longer, but the assets the source
        // refers to are now referred to by the copy as well.
        GameObject* source = LoadCached(path);
        if (source == nullptr) {
            ctx.Fail("template", "the template \"" + path + "\" did not load");
            return nullptr;
        }
        // Runs for a source found in the cache too, since each new copy brings its own references.
        InheritAssetsOf(path);
        go = CopyAsTemplate(*source);
    } else {
        go = NewTemplateObject("GameObject", nullptr);
    }
    if (go == nullptr) {
        return nullptr;
    }
    // Parented before its fields are read, so that the path in error messages includes the
    // parents.
    if (parent != nullptr) {
        go->transform().SetParent(&parent->transform(), false);
    }
    // Only the outermost object finds this empty: it is set before the children are built.
    if (ctx.root == nullptr) {
        ctx.root = go;
    }
    if (!ApplyObjectFields(j, *go, ctx)) {
        return nullptr;
    }
    return go;
}

// A non-empty environment variable wins, then the source folder fixed at compile time. The last
// choice is relative and so depends on the working directory.
std::filesystem::path DefaultRoot() {
    if (const char* env = std::getenv("VANTREL_RESOURCES"); env != nullptr && *env != '\0') {
        return env;
    }
#ifdef VANTREL_SOURCE_DIR
    return std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources";
#else
    return "assets/Resources";
#endif
}

// Builds the template `json` into `objects`; on a failure what was built is dropped again.
GameObject* LoadParsed(const Json& json, const std::string& name, Objects& objects) {
    LoadContext ctx(name, nullptr);
    // The list may already hold other templates, as fromText does. If it had 5 objects and this
    // build added 3 before failing, only those 3 are popped.
    const std::size_t firstObject = objects.size();
    S().building.push_back(&objects);
    GameObject* root = BuildObject(json, nullptr, ctx);
    // References are resolved once the whole tree stands, while its list is still on the building
    // stack. Failure is tested again below, so one recorded by ResolveAll drops the tree as well.
    if (root != nullptr && !ctx.failed()) {
        ctx.root = root;
        ctx.ResolveAll();
    }
    S().building.pop_back();
    if (root == nullptr || ctx.failed()) {
        // Drop what was built; nothing else points at it yet.
        while (objects.size() > firstObject) {
            objects.pop_back();
        }
        return nullptr;
    }
    return root;
}

GameObject* ParseAndBuild(const std::string& text, const std::string& name, Objects& objects) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const std::exception& e) {
        log::Error("[Resources] " + name + ": not valid JSON: " + e.what());
        return nullptr;
    }
    return LoadParsed(json, name, objects);
}

}  // namespace

// Nothing is cached here: name serves messages only, and parsing the same text twice gives two
// separate templates.
GameObject* Resources::LoadFromText(const std::string& text, const std::string& name) {
    return ParseAndBuild(text, name, S().fromText);
}

GameObject* Resources::Load(const std::string& path) {
    // A template asked for while another one is built is that one's asset.
    NoteAssetUse(path);
    return LoadCached(path);
}

namespace {
// A null entry counts as a hit, so a failed path costs one read and one error until it is
// unloaded.
GameObject* LoadCached(const std::string& path) {
    Store& s = S();
    if (auto it = s.cache.find(path); it != s.cache.end()) {
        return it->second;
    }
    // If A copies B and B copies A, loading holds A and B when A is asked for again. The null
    // returned here makes B fail and then A, and both are cached as failed. Without this test the
    // calls would recurse without end.
    if (std::find(s.loading.begin(), s.loading.end(), path) != s.loading.end()) {
        log::Error("[Resources] " + path + ": the template refers to itself");
        return nullptr;
    }
    const std::filesystem::path file = Resources::Root() / (path + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::Error("[Resources] missing resource \"" + path + "\" (" + file.string() + ")");
        // Remembered like any failure: a file added later is not seen until Unload or UnloadAll
        // forgets the path.
        s.cache[path] = nullptr;
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    s.loading.push_back(path);
    Objects objects;
    GameObject* root = ParseAndBuild(text.str(), file.string(), objects);
    s.loading.pop_back();
    s.cache[path] = root;
    if (root != nullptr) {
        s.pathOf[root] = path;
        // Moving the vector hands over the owning pointers but leaves the objects where they are,
        // so root and the links inside the tree stay valid.
        s.owned[path] = std::move(objects);
    }
    return root;
}
}  // namespace

bool Resources::IsLoaded(const std::string& path) {
    const Store& s = S();
    return s.cache.count(path) != 0;
}

bool Resources::Unload(const std::string& path) {
    Store& s = S();
    auto it = s.cache.find(path);
    if (it == s.cache.end()) {
        return false;
    }
    // If Guard refers to Sword, assetUsers["Sword"] holds Guard and unloading Sword is refused.
    // Once Guard is unloaded its name is erased from every set, and Sword can go.
    if (auto users = s.assetUsers.find(path); users != s.assetUsers.end()) {
        for (const std::string& user : users->second) {
            const auto loaded = s.cache.find(user);
            // A user that failed to load was dropped with its references, so it does not count.
            // Use by a template parsed from text counts until UnloadAll.
            if (user == kFromText || (loaded != s.cache.end() && loaded->second != nullptr)) {
                log::Warning("[Resources] " + path + " stays loaded: " + user + " refers to it");
                return false;
            }
        }
    }
    // The root pointer is read from the cache entry, so this has to come before that entry is
    // erased. For a failed path it is null and matches nothing.
    s.pathOf.erase(it->second);
    s.cache.erase(it);
    if (auto objects = s.owned.find(path); objects != s.owned.end()) {
        DestroyObjects(objects->second);
        s.owned.erase(objects);
    }
    // What this template referred to may be unloaded now that it is gone.
    for (auto& [asset, users] : s.assetUsers) {
        users.erase(path);
    }
    std::erase_if(s.assetUsers, [](const auto& entry) { return entry.second.empty(); });
    return true;
}

// Affects later file reads only; paths already cached keep what they loaded from the previous
// folder.
void Resources::SetRoot(const std::filesystem::path& folder) {
    S().root = folder;
    S().rootSet = true;
}

std::filesystem::path Resources::Root() {
    return S().rootSet ? S().root : DefaultRoot();
}

// Knows only the roots of templates loaded by path. A child object, a template parsed from text
// and a live copy all give nullopt.
std::optional<std::string> Resources::PathOf(const GameObject* templateRoot) {
    auto it = S().pathOf.find(templateRoot);
    if (it == S().pathOf.end()) {
        return std::nullopt;
    }
    return it->second;
}

// The lookup tables go first, so none of them points at an object that is being destroyed. A
// folder chosen with SetRoot stays in force.
void Resources::UnloadAll() {
    Store& s = S();
    s.cache.clear();
    s.pathOf.clear();
    s.assetUsers.clear();
    for (auto& [path, objects] : s.owned) {
        DestroyObjects(objects);
    }
    s.owned.clear();
    DestroyObjects(s.fromText);
}

namespace {
// Copies `original` into the current world; the pose, when given, is set before any hook runs.
GameObject* InstantiateWithPose(const GameObject& original, Transform* parent, const Vec3* position,
                                const Quat* rotation) {
    World* world = World::Current();
    if (world == nullptr) {
        log::Error("[Resources] Instantiate without a world");
        return nullptr;
    }
    CloneContext ctx;
    std::vector<std::pair<Component*, const Component*>> pairs;
    // Paired with EndBuild below, which is reached even when no copy was made.
    detail::WorldInternals::BeginBuild(*world);
    GameObject* copy = CopyTree(original, world, nullptr, ctx, pairs);
    CopyFieldsOf(pairs, ctx);
    if (copy != nullptr) {
        // Attached only after the copying is done. If parent lies inside original, linking the
        // copy earlier would add it to a child list that CopyTree is still walking.
        if (parent != nullptr) {
            copy->transform().SetParent(parent, false);
        }
        // Set after the parent, so that attaching cannot shift the requested pose. Without one,
        // the copy keeps the original's local pose.
        if (position != nullptr) {
            copy->transform().SetPosition(*position);
        }
        if (rotation != nullptr) {
            copy->transform().SetRotation(*rotation);
        }
        const Transform* p = copy->transform().parent();
        // CopyTree set only the objects' own flags. A copy without a parent counts as being under
        // an active one; under an inactive parent it comes out inactive, and the Activate call
        // below is skipped.
        TemplateBuilder::Refresh(*copy, p == nullptr || p->gameObject().activeInHierarchy());
    }
    detail::WorldInternals::EndBuild(*world);
    if (copy != nullptr && copy->activeInHierarchy()) {
        detail::WorldInternals::Activate(*world, *copy);
    }
    return copy;
}
}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return InstantiateWithPose(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
    return InstantiateWithPose(original, parent, &position, &rotation);
}

namespace detail {
// Copies the whole object that holds the component, with its children, and not the component
// alone.
Component* InstantiateComponent(const Component& component, Transform* parent) {
    const GameObject& source = component.gameObject();
    // Index of the component within its object, to find its copy.
    std::size_t index = 0;
    for (; index < source.components().size(); ++index) {
        if (source.components()[index].get() == &component) {
            break;
        }
    }
    GameObject* copy = Instantiate(source, parent);
    if (copy == nullptr || index >= copy->components().size()) {
        return nullptr;
    }
    return copy->components()[index].get();
}
}  // namespace detail

namespace {
// Writes the keys that ApplyObjectFields reads. What came from a "template" entry is written out
// in full, as the tree keeps no link to its source.
Json DumpTree(const GameObject& go) {
    Json j;
    j["name"] = go.name();
    j["tag"] = go.tag();
    j["layer"] = go.layer();
    j["active"] = go.activeSelf();
    const Transform& t = go.transform();
    const Vec3 p = t.localPosition();
    const Vec3 e = t.localEulerAngles();
    const Vec3 s = t.localScale();
    // A braced list of pairs that start with a string becomes a JSON object, while three plain
    // numbers become an array, the form ReadVec3 expects.
    j["transform"] = {
        {"position", {p.x, p.y, p.z}}, {"euler", {e.x, e.y, e.z}}, {"scale", {s.x, s.y, s.z}}};
    Json components = Json::array();
    for (const auto& c : go.components()) {
        if (dynamic_cast<const Transform*>(c.get()) != nullptr) {
            continue;
        }
        Json entry;
        entry["type"] = c->TypeName();
        // An unregistered component still appears, with its type name but no fields.
        if (const TypeInfo* info = TypeRegistry::Of(typeid(*c))) {
            entry.update(TypeRegistry::DumpFields(*info, c.get()));
        }
        // Written only when false; on reading, a missing key leaves the component's flag
        // untouched.
        if (!c->enabled()) {
            entry["enabled"] = false;
        }
        components.push_back(entry);
    }
    j["components"] = components;
    Json children = Json::array();
    for (const Transform* child : t.children()) {
        children.push_back(DumpTree(child->gameObject()));
    }
    j["children"] = children;
    return j;
}
}  // namespace

std::string DumpObject(const GameObject& object) {
    return DumpTree(object).dump(2);
}

}  // namespace engine
