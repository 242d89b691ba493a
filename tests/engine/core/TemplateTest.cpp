/*
 * Checks how object templates are read from JSON, cached, copied into a world and unloaded. The
 * fixture points the resource root at a temporary folder; a test writes a template file there,
 * loads it by path and compares the template or its live copies with the text. Local component and
 * record types are registered once per process, giving the loader their field names. Log captures
 * confirm that a failure is reported once and names its cause. A last test leaves a template
 * loaded while the process exits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "tests/support/WorldFixture.h"

namespace engine::testing {
namespace {

enum class Mood { Calm, Alert, Angry };

struct Waypoint {
    Vec3 point{0};
    float wait = 0;
};

// Between them the registered fields cover numbers, a flag, text, vectors, a colour, lists, an
// enum, records and references. awakeCount is not registered; it only counts calls to Awake, so
// that templates can be told from live copies.
class Holder : public Component {
  public:
    int count = 0;
    float speed = 1;
    bool flag = false;
    std::string label;
    Vec3 offset{0};
    Color tint{1, 1, 1, 1};
    std::vector<int> numbers;
    Mood mood = Mood::Calm;
    std::vector<Waypoint> route;
    // Both references are written as a path to an object. For target the object itself is stored,
    // for partner the Holder found on it.
    Ref<GameObject> target;
    Ref<Holder> partner;
    // This has the same type as target, but the tests fill it from an "asset" path, so it refers
    // to another template instead of an object inside the same one.
    Ref<GameObject> prefab;
    int awakeCount = 0;
    void Awake() override { ++awakeCount; }
};

class Plain : public Component {};

// Declared ahead because its types stand further down, beside the test that uses them.
void RegisterTaggedTypes();

// The test's own classes, registered as a module registers its own.
void RegisterTemplateTestTypes() {
    // The static initialiser runs once per process, so each fixture and the exit test can call
    // this function without registering the types again.
    static const bool done = [] {
        // Names are matched by position, so they must follow the order of the enumerators: "Alert"
        // is second and stands for value 1.
        RegisterEnumNames(typeid(Mood), {"Calm", "Alert", "Angry"});
        RegisterStruct<Waypoint>("Waypoint", [](TypeBuilder<Waypoint>& t) {
            // The string is the key looked for in the JSON and need not equal the member's name,
            // but changing it breaks templates that use it.
            t.Field("point", &Waypoint::point);
            t.Field("wait", &Waypoint::wait);
        });
        RegisterComponent<Holder>("Holder", [](TypeBuilder<Holder>& t) {
            t.Field("count", &Holder::count);
            t.Field("speed", &Holder::speed);
            t.Field("flag", &Holder::flag);
            t.Field("label", &Holder::label);
            t.Field("offset", &Holder::offset);
            t.Field("tint", &Holder::tint);
            t.Field("numbers", &Holder::numbers);
            t.Field("mood", &Holder::mood);
            t.Field("route", &Holder::route);
            t.Field("target", &Holder::target);
            t.Field("partner", &Holder::partner);
            t.Field("prefab", &Holder::prefab);
        });
        RegisterComponent<Plain>("Plain", nullptr);
        RegisterTaggedTypes();
        return true;
    }();
    (void)done;
}

// Reference paths count from the root of the template, not from the object holding the component.
// The empty path inside Body therefore means Guard, while "Body/Cone" names the grandchild.
const char* kGuard = R"({
  "name": "Guard", "tag": "Enemy", "layer": 8,
  "transform": { "position": [1, 0, 2], "euler": [0, 90, 0] },
  "components": [
    { "type": "Holder", "count": 3, "speed": 2.5, "flag": true, "label": "g", "offset": [1, 2, 3],
      "tint": [1, 0, 0, 0.5], "numbers": [4, 5], "mood": "Alert",
      "route": [ { "point": [1, 0, 1], "wait": 0.5 }, { "point": [2, 0, 2] } ],
      "target": { "ref": "Body/Cone" }, "partner": { "ref": "Body" } } ],
  "children": [
    { "name": "Body", "components": [ { "type": "Holder", "partner": { "ref": "" } } ],
      "children": [ { "name": "Cone", "active": false, "components": [ { "type": "Plain" } ] } ] } ]
})";

class TemplateTest : public WorldFixture {
  protected:
    // The process id in the folder name keeps test processes running at the same time from writing
    // over each other's files.
    TemplateTest() {
        RegisterTemplateTestTypes();
        dir = std::filesystem::temp_directory_path() /
              ("vantrel-templates-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "Prefabs");
        Resources::SetRoot(dir);
    }
    ~TemplateTest() override {
        // This body runs before the base fixture is torn down. Cached templates go first, so a
        // later test cannot get them under the same path; then the root is set back to the real
        // assets, and the folder is deleted last.
        Resources::UnloadAll();
        Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
        std::filesystem::remove_all(dir);
    }
    // The path is the one given to Load, without an extension; ".json" is added only for the file
    // on disk.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((dir / path).parent_path());
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before a test loads it.
        std::ofstream(dir / (path + ".json")) << text;
    }
    std::filesystem::path dir;
};

TEST_F(TemplateTest, LoadsEveryFieldKindAndCopiesWithReferencesInsideTheCopy) {
    Write("Prefabs/Guard", kGuard);
    GameObject* tmpl = Resources::Load("Prefabs/Guard");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(Resources::Load("Prefabs/Guard"), tmpl) << "cached";
    EXPECT_TRUE(tmpl->IsTemplate());
    EXPECT_EQ(tmpl->GetComponent<Holder>()->awakeCount, 0) << "templates receive no hooks";

    // With two copies, a reference that leaked into the template or the other copy would be
    // noticed.
    GameObject* a = Instantiate(*tmpl);
    GameObject* b = Instantiate(*tmpl);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto* h = a->GetComponent<Holder>();
    EXPECT_EQ(h->count, 3);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "g");
    EXPECT_EQ(h->offset, Vec3(1, 2, 3));
    EXPECT_EQ(h->tint, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(h->numbers, (std::vector<int>{4, 5}));
    EXPECT_EQ(h->mood, Mood::Alert);
    ASSERT_EQ(h->route.size(), 2u);
    EXPECT_FLOAT_EQ(h->route[0].wait, 0.5f);
    // The second waypoint in the JSON leaves out "wait"; fields that are not named there are no
    // error.
    EXPECT_EQ(h->route[1].point, Vec3(2, 0, 2));
    EXPECT_EQ(h->awakeCount, 1);
    EXPECT_EQ(a->tag(), "Enemy");
    EXPECT_EQ(a->layer(), 8);
    EXPECT_NEAR(a->transform().eulerAngles().y, 90, 1e-3);

    // References point into each copy, not into the template or the other copy.
    GameObject* cone = &a->transform().Find("Body/Cone")->gameObject();
    EXPECT_EQ(h->target.Get(), cone);
    EXPECT_FALSE(cone->activeSelf());
    EXPECT_EQ(h->partner.Get(), a->transform().Find("Body")->gameObject().GetComponent<Holder>());
    // This follows two links: from the root to the Holder on Body, and from there back through the
    // empty path.
    EXPECT_EQ(h->partner->partner.Get(), h) << "a child refers back to the root";
    EXPECT_EQ(b->GetComponent<Holder>()->target.Get(),
              &b->transform().Find("Body/Cone")->gameObject());
}

TEST_F(TemplateTest, CopyOfALiveObjectKeepsOutsideReferencesAndRepointsInsideOnes) {
    auto* outside = world().CreateObject("Outside");
    auto* root = world().CreateObject("Root");
    auto* child = world().CreateObject("Child", &root->transform());
    auto* h = root->AddComponent<Holder>();
    // Outside is no part of the tree being copied, while Child is. The copy must therefore share
    // the first reference and get its own version of the second.
    h->target = outside;
    h->partner = child->AddComponent<Holder>();
    h->count = 7;
    GameObject* copy = Instantiate(*root, Vec3(5, 0, 5), Quat(1, 0, 0, 0));
    auto* hc = copy->GetComponent<Holder>();
    EXPECT_EQ(hc->count, 7);
    EXPECT_EQ(hc->target.Get(), outside);
    EXPECT_EQ(hc->partner.Get(),
              copy->transform().GetChild(0)->gameObject().GetComponent<Holder>());
    EXPECT_NE(hc->partner.Get(), h->partner.Get());
    EXPECT_EQ(copy->transform().position(), Vec3(5, 0, 5));
}

TEST_F(TemplateTest, AssetReferencesAndNestedTemplatesWithOverrides) {
    Write("Prefabs/Bullet", R"({ "name": "Bullet", "components": [ { "type": "Plain" } ] })");
    Write("Prefabs/Shooter", R"({ "name": "Shooter",
        "components": [ { "type": "Holder", "count": 1, "prefab": { "asset": "Prefabs/Bullet" } } ] })");
    // S1 names Holder again with only a count. This changes the Holder copied from Shooter instead
    // of replacing all its values, so the prefab set there is still present. S2 overrides nothing
    // but its name and keeps a count of 1.
    Write("Levels/Room", R"({ "name": "Room", "children": [
        { "template": "Prefabs/Shooter", "name": "S1", "transform": { "position": [3, 0, 0] },
          "components": [ { "type": "Holder", "count": 9 } ] },
        { "template": "Prefabs/Shooter", "name": "S2" } ] })");
    GameObject* room = Resources::Load("Levels/Room");
    ASSERT_NE(room, nullptr);
    GameObject* live = Instantiate(*room);
    auto* s1 = live->transform().Find("S1")->gameObject().GetComponent<Holder>();
    auto* s2 = live->transform().Find("S2")->gameObject().GetComponent<Holder>();
    EXPECT_EQ(s1->count, 9) << "override on the nested copy";
    EXPECT_EQ(s2->count, 1);
    EXPECT_EQ(s1->prefab.Get(), Resources::Load("Prefabs/Bullet")) << "asset stays the template";
    EXPECT_EQ(s1->transform().localPosition(), Vec3(3, 0, 0));
    // The dump writes an asset reference as its path, not as an object inside the dumped tree.
    EXPECT_NE(DumpObject(*live).find("\"asset\": \"Prefabs/Bullet\""), std::string::npos);
}

TEST_F(TemplateTest, UnloadFreesATemplateAndTheNextLoadReadsTheFileAgain) {
    Write("Prefabs/Guard", kGuard);
    GameObject* tmpl = Resources::Load("Prefabs/Guard");
    ASSERT_NE(tmpl, nullptr);
    // These references are taken before unloading because tmpl itself must not be used afterwards;
    // they can still be asked whether their objects exist.
    const Ref<GameObject> root(tmpl);
    const Ref<GameObject> cone(&tmpl->transform().Find("Body/Cone")->gameObject());
    GameObject* live = Instantiate(*tmpl);
    ASSERT_NE(live, nullptr);

    EXPECT_TRUE(Resources::Unload("Prefabs/Guard"));
    EXPECT_FALSE(Resources::IsLoaded("Prefabs/Guard"));
    EXPECT_FALSE(root) << "the template's objects are destroyed";
    EXPECT_FALSE(cone) << "children included";
    EXPECT_EQ(live->GetComponent<Holder>()->count, 3) << "a copy lives on";
    EXPECT_EQ(live->GetComponent<Holder>()->target.Get(),
              &live->transform().Find("Body/Cone")->gameObject());
    EXPECT_FALSE(Resources::Unload("Prefabs/Guard")) << "nothing left to unload";

    std::string changed = kGuard;
    // The 10 is the length of the text being replaced, so it has to match the spelling in kGuard,
    // including the space after the colon.
    changed.replace(changed.find("\"count\": 3"), 10, "\"count\": 7");
    Write("Prefabs/Guard", changed);
    GameObject* again = Resources::Load("Prefabs/Guard");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetComponent<Holder>()->count, 7) << "read from the file again";
    EXPECT_EQ(Resources::PathOf(again), "Prefabs/Guard");
    EXPECT_TRUE(Resources::IsLoaded("Prefabs/Guard"));

    // A failed load is remembered until unloaded; then the file is looked for again.
    LogCapture capture;
    // The file is missing at first and written right after, yet the second load still fails from
    // memory. Unload returns true because it had that failure to forget, and only then is the new
    // file read.
    EXPECT_EQ(Resources::Load("Prefabs/Late"), nullptr);
    Write("Prefabs/Late", R"({ "name": "Late" })");
    EXPECT_EQ(Resources::Load("Prefabs/Late"), nullptr);
    EXPECT_TRUE(Resources::Unload("Prefabs/Late"));
    ASSERT_NE(Resources::Load("Prefabs/Late"), nullptr);
    EXPECT_EQ(Resources::Load("Prefabs/Late")->name(), "Late");
}

TEST_F(TemplateTest, ATemplateThatALoadedOneRefersToAsAnAssetStaysLoaded) {
    Write("Prefabs/Bullet", R"({ "name": "Bullet", "components": [ { "type": "Plain" } ] })");
    Write("Prefabs/Shooter", R"({ "name": "Shooter",
        "components": [ { "type": "Holder", "prefab": { "asset": "Prefabs/Bullet" } } ] })");
    Write("Levels/Room",
          R"({ "name": "Room", "children": [ { "template": "Prefabs/Shooter" } ] })");
    // Loading the room brings in the shooter, and through it the bullet. The Load of the bullet
    // below returns the same template that the room's copy points to.
    GameObject* room = Resources::Load("Levels/Room");
    ASSERT_NE(room, nullptr);
    const Ref<GameObject> bullet(Resources::Load("Prefabs/Bullet"));
    // The nested entry gives no name of its own, so the object keeps the name from its template.
    auto* copied = room->transform().Find("Shooter")->gameObject().GetComponent<Holder>();
    ASSERT_EQ(copied->prefab.Get(), bullet.Get());

    LogCapture capture;
    EXPECT_FALSE(Resources::Unload("Prefabs/Bullet")) << "the shooter refers to it";
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Prefabs/Bullet"));
    // The room's copy of the shooter refers to the bullet too, once the shooter is gone.
    EXPECT_TRUE(Resources::Unload("Prefabs/Shooter")) << "a template copied from is not needed";
    // Only asset references hold a template in place. Shooter could go because the room holds a
    // finished copy of it, but that copy still points at the bullet itself.
    EXPECT_FALSE(Resources::Unload("Prefabs/Bullet")) << "the room's copy refers to it";
    EXPECT_TRUE(bullet);
    EXPECT_EQ(copied->prefab.Get(), bullet.Get());

    // The order matters: the room has to go first, as it holds the last reference to the bullet.
    EXPECT_TRUE(Resources::Unload("Levels/Room"));
    EXPECT_TRUE(Resources::Unload("Prefabs/Bullet")) << "nothing refers to it any more";
    EXPECT_FALSE(bullet);

    // A template parsed from text is never unloaded, so what it refers to stays.
    ASSERT_NE(Resources::LoadFromText(R"({ "name": "T", "components": [ { "type": "Holder",
        "prefab": { "asset": "Prefabs/Bullet" } } ] })",
                                      "text"),
              nullptr);
    // Parsing the text loaded the bullet again, so false means that the unload was refused, not
    // that there was nothing to unload.
    EXPECT_FALSE(Resources::Unload("Prefabs/Bullet"));
}

TEST_F(TemplateTest, BrokenTemplatesFailWithOneErrorNamingFileObjectAndField) {
    // Each fragment in mustName has to occur in the last line logged, next to the path of the
    // broken file, which is checked for every case.
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> mustName;
    };
    const Case cases[] = {
        {"unknown component",
         R"({ "name": "A", "children": [ { "name": "B",
            "components": [ { "type": "NoSuchThing" } ] } ] })",
         {"A/B", "type", "NoSuchThing"}},
        {"wrong field type",
         R"({ "name": "A", "components": [ { "type": "Holder", "speed": "fast" } ] })",
         {"\"A\"", "speed", "number"}},
        {"broken reference",
         R"({ "name": "A", "components": [ { "type": "Holder",
            "target": { "ref": "Missing/Child" } } ] })",
         {"target", "Missing/Child"}},
        {"reference of the wrong kind",
         R"({ "name": "A", "children": [ { "name": "C" } ],
            "components": [ { "type": "Holder", "partner": { "ref": "C" } } ] })",
         {"partner", "no component"}},
        {"unknown field",
         R"({ "name": "A", "components": [ { "type": "Holder", "sped": 1 } ] })",
         {"sped"}},
        {"bad enum name",
         R"({ "name": "A", "components": [ { "type": "Holder", "mood": "Sad" } ] })",
         {"mood", "Sad"}},
        {"missing asset",
         R"({ "name": "A", "components": [ { "type": "Holder",
            "prefab": { "asset": "Prefabs/Nope" } } ] })",
         {"prefab", "Prefabs/Nope"}},
        {"not JSON", R"({ "name": "A", )", {"Prefabs/Broken", "not valid JSON"}},
    };
    for (const Case& c : cases) {
        // The cases share one path and a failed load is remembered, so without this the second
        // case would get the first one's quiet null and log nothing.
        Resources::UnloadAll();
        Write("Prefabs/Broken", c.text);
        LogCapture capture;
        EXPECT_EQ(Resources::Load("Prefabs/Broken"), nullptr) << c.what;
        // The missing asset logs twice: once for the file that is not there and once for the
        // template that needed it. The outer error comes last, which is why the last line is
        // examined. Building a string makes this compare text instead of pointers.
        EXPECT_EQ(capture.Count(LogLevel::Error), c.what == std::string("missing asset") ? 2 : 1)
            << c.what;
        // This has to end the test when nothing was logged, because back() below needs at least
        // one line.
        ASSERT_FALSE(capture.Lines().empty()) << c.what;
        const std::string& line = capture.Lines().back().text;
        EXPECT_NE(line.find("Prefabs/Broken"), std::string::npos) << c.what << ": " << line;
        for (const auto& fragment : c.mustName) {
            EXPECT_NE(line.find(fragment), std::string::npos)
                << c.what << ": expected \"" << fragment << "\" in: " << line;
        }
        // Cleared so that the count after the second load covers that load alone.
        capture.Clear();
        EXPECT_EQ(Resources::Load("Prefabs/Broken"), nullptr);
        EXPECT_EQ(capture.Count(LogLevel::Error), 0) << "a failed load is remembered quietly";
    }
}

TEST_F(TemplateTest, MissingFileReturnsNullWithAnErrorNamingThePath) {
    LogCapture capture;
    EXPECT_EQ(Resources::Load("Prefabs/DoesNotExist"), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Prefabs/DoesNotExist"));
}

// In a component entry "type" picks the class to create, but inside this record it is an ordinary
// text field, and the loader has to keep the two apart.
struct Tagged {
    std::string type;  // a record may have a field called "type"
    int amount = 0;
};

class TaggedList : public Component {
  public:
    std::vector<Tagged> items;
};

void RegisterTaggedTypes() {
    RegisterStruct<Tagged>("Tagged", [](TypeBuilder<Tagged>& t) {
        t.Field("type", &Tagged::type);
        t.Field("amount", &Tagged::amount);
    });
    RegisterComponent<TaggedList>(
        "TaggedList", [](TypeBuilder<TaggedList>& t) { t.Field("items", &TaggedList::items); });
}

TEST_F(TemplateTest, ARecordFieldNamedTypeLoadsLikeAnyOther) {
    // The outer "type" selects TaggedList while those inside the items are data. The second item
    // also leaves out its amount.
    GameObject* go = Resources::LoadFromText(
        R"({ "name": "T", "components": [ { "type": "TaggedList",
             "items": [ { "type": "Gem", "amount": 3 }, { "type": "Key" } ] } ] })",
        "inline");
    ASSERT_NE(go, nullptr);
    const auto& items = go->GetComponent<TaggedList>()->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].type, "Gem");
    EXPECT_EQ(items[0].amount, 3);
    EXPECT_EQ(items[1].type, "Key");
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// Templates still loaded when the process ends must not be torn down against freed tables.
TEST(ResourcesExitTest, TemplatesLeftLoadedAtExitDoNotCrash) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This test does not use the fixture, so it registers the types itself before the template is
    // parsed.
    RegisterTemplateTestTypes();
    // The block runs in a child process, so the world and the template left behind never touch
    // other tests. std::exit still destroys static objects, which is the moment under test; a
    // crash there ends the child by a signal, and that does not count as exit code 0.
    EXPECT_EXIT(
        {
            auto clock = std::make_unique<VirtualClock>();
            World* world = new World(std::move(clock));  // left for exit on purpose
            (void)world;
            GameObject* t = Resources::LoadFromText(
                R"({ "name": "Left", "components": [ { "type": "Holder", "count": 1 } ] })",
                "exit-test");
            if (t == nullptr) {
                // A code other than 0 makes the test fail if the template could not be loaded at
                // all, since a clean exit would then prove nothing.
                std::exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace engine::testing
