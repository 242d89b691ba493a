/*
 * Steps a world frame by frame and checks the order in which component hooks run, then object
 * lookup, hierarchy queries, sibling order and world poses. Recorder components append their hooks
 * to one journal shared by the whole process. The hook tests clear it before the stretch they
 * measure, run frames or switch objects on and off, and compare what was written since.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/Recorder.h"
#include "tests/support/WorldFixture.h"

namespace engine::testing {
namespace {

using Strings = std::vector<std::string>;

class LifecycleTest : public WorldFixture {
  protected:
    // The journal is a function-level static that outlives each test, so entries of an earlier
    // test would otherwise show up here.
    LifecycleTest() { Journal().clear(); }
};

TEST_F(LifecycleTest, SceneObjectsAllAwakeBeforeAnyStartAndStartBeforeFirstUpdate) {
    world().AddScene("Main", [](World& w) {
        auto* a = w.CreateObject("A")->AddComponent<Recorder>();
        w.CreateObject("B")->AddComponent<Recorder>();
        // During the scene build no hook has run yet: B must be findable from A's Awake.
        a->onAwake = [](Recorder& r) {
            EXPECT_NE(r.gameObject().world()->Find("B"), nullptr) << "all objects exist first";
        };
    });
    world().LoadSceneNow("Main");
    // Awake and OnEnable come as a pair per object, not all Awakes first. No frame has been
    // stepped yet, so Start is still missing.
    EXPECT_EQ(Journal(), (Strings{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
    Journal().clear();
    // A frame of 0.02 seconds gives exactly one fixed step here, which is why FixedUpdate appears
    // once per object.
    Step(1, 0.02);
    // Start of both before any fixed step or Update of either.
    EXPECT_EQ(Journal(), (Strings{"A.Start", "B.Start", "A.FixedUpdate", "B.FixedUpdate",
                                  "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsAtTheBeginningOfTheNextFrame) {
    auto* spawner = world().CreateObject("S")->AddComponent<Recorder>();
    // The second Step calls onUpdate again; without this flag it would make another C, whose Awake
    // and OnEnable would mix into the entries compared at the end.
    bool spawned = false;
    spawner->onUpdate = [&](Recorder& r) {
        if (spawned) {
            return;
        }
        spawned = true;
        r.gameObject().world()->CreateObject("C")->AddComponent<Recorder>();
    };
    Step(1, 0.02);
    // Awake and OnEnable inside the creating call, no Start or Update in the same frame.
    EXPECT_EQ(EntriesOf("C"), (Strings{"Awake", "OnEnable"}));
    Journal().clear();
    Step(1, 0.02);
    EXPECT_EQ(EntriesOf("C", true), (Strings{"Start", "FixedUpdate", "Update", "LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivatedAndDisabledComponentSkipsStart) {
    auto* go = world().CreateObject("Z");
    // The object goes inactive before the component is added, because on an active object
    // AddComponent runs Awake and OnEnable at once.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    Step();
    EXPECT_TRUE(EntriesOf("Z").empty()) << "nothing runs on an inactive object";
    go->SetActive(true);
    EXPECT_EQ(EntriesOf("Z"), (Strings{"Awake", "OnEnable"}));
    Journal().clear();
    // Start is still pending here, since no frame has run since activation. It stays pending
    // through three disabled frames and runs on the first frame after enabling, while Awake is not
    // repeated.
    r->SetEnabled(false);
    Step(3);
    EXPECT_EQ(EntriesOf("Z"), (Strings{"OnDisable"})) << "no Start while disabled";
    Journal().clear();
    r->SetEnabled(true);
    Step();
    EXPECT_EQ(EntriesOf("Z"), (Strings{"OnEnable", "Start", "Update", "LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtreeOnce) {
    auto* parent = world().CreateObject("P");
    auto* child = world().CreateObject("C", &parent->transform());
    child->AddComponent<Recorder>();
    Step();
    Journal().clear();
    parent->SetActive(false);
    // The child's own flag and its effective state are separate. Its flag stays set, so activating
    // the parent brings it back without touching the child.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(EntriesOf("C"), (Strings{"OnDisable"}));
    Step();
    // The journal is not cleared between these checks, so the lists add up: a single OnDisable
    // means nothing ran since, and later only OnEnable joins it.
    EXPECT_EQ(EntriesOf("C"), (Strings{"OnDisable"})) << "no Update while inactive";
    parent->SetActive(true);
    EXPECT_EQ(EntriesOf("C"), (Strings{"OnDisable", "OnEnable"}));
}

TEST_F(LifecycleTest, FindByTagSkipsInactiveObjectsAndKeepsCreationOrder) {
    auto* first = world().CreateObject("First");
    first->SetTag("Enemy");
    auto* second = world().CreateObject("Second");
    second->SetTag("Enemy");
    auto* third = world().CreateObject("Third");
    third->SetTag("Enemy");
    auto* other = world().CreateObject("Other");
    other->SetTag("Player");
    first->SetActive(false);
    EXPECT_EQ(world().FindWithTag("Enemy"), second);
    EXPECT_EQ(world().FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{second, third}));
    first->SetActive(true);
    // The reactivated object returns to its place by creation, ahead of the two that stayed
    // active, not to the end.
    EXPECT_EQ(world().FindGameObjectsWithTag("Enemy"),
              (std::vector<GameObject*>{first, second, third}));
    EXPECT_EQ(world().FindWithTag("Nobody"), nullptr);
}

TEST_F(LifecycleTest, ComponentQueriesWalkTheHierarchy) {
    auto* root = world().CreateObject("Root");
    auto* mid = world().CreateObject("Mid", &root->transform());
    auto* leaf = world().CreateObject("Leaf", &mid->transform());
    auto* top = root->AddComponent<Recorder>();
    auto* low = leaf->AddComponent<Recorder>();
    // The search starts at the object itself: Leaf finds its own component, while Mid has none and
    // goes up to Root.
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), low);
    EXPECT_EQ(mid->GetComponentInParent<Recorder>(), top);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{top, low}));
    leaf->SetActive(false);
    // Inactive objects are left out by default; passing true counts them.
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(root->transform().Find("Mid/Leaf"), &leaf->transform());
    EXPECT_EQ(world().FindObjectOfType<Recorder>(), top);
}

TEST_F(LifecycleTest, SiblingOrderMovesToLast) {
    auto* root = world().CreateObject("Root");
    auto* a = world().CreateObject("A", &root->transform());
    auto* b = world().CreateObject("B", &root->transform());
    auto* c = world().CreateObject("C", &root->transform());
    a->transform().SetAsLastSibling();
    EXPECT_EQ(root->transform().GetChild(0), &b->transform());
    EXPECT_EQ(root->transform().GetChild(1), &c->transform());
    EXPECT_EQ(root->transform().GetChild(2), &a->transform());
    EXPECT_EQ(a->transform().GetSiblingIndex(), 2);
}

TEST_F(LifecycleTest, WorldPoseFollowsTheParent) {
    auto* parent = world().CreateObject("P");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetEulerAngles({0, 90, 0});
    auto* child = world().CreateObject("C", &parent->transform());
    // The parent turns this offset into (1, 0, 0) and adds its position (10, 0, 0), so the child
    // stands at (11, 0, 0).
    child->transform().SetLocalPosition({0, 0, 1});
    // +z of a parent turned 90 degrees about y points along +x.
    const Vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    // Passing true keeps the world pose, so the local position has to change from (0, 0, 1) to
    // (11, 0, 0) once there is no parent.
    child->transform().SetParent(nullptr, true);
    EXPECT_NEAR(child->transform().position().x, 11, 1e-5) << "world pose kept on re-parent";
    EXPECT_NEAR(child->transform().eulerAngles().y, 90, 1e-3);
}

}  // namespace
}  // namespace engine::testing
