/*
 * Pins down when destroyed objects really go and which callbacks they still receive. Destroy only
 * queues its target until the end of the frame, while DestroyImmediate frees it before returning.
 * The tests hold a Ref to see whether an object is gone, since a raw pointer must not be used
 * after that. Recorder components write their callbacks to a shared journal, and EntriesOf picks
 * out those of one object by name.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/Recorder.h"
#include "tests/support/WorldFixture.h"

namespace engine::testing {
namespace {

using Strings = std::vector<std::string>;

class DestroyTest : public WorldFixture {
  protected:
    // The journal outlives a single test, and names such as A and B are used again, so old entries
    // would mix with new ones.
    DestroyTest() { Journal().clear(); }
};

TEST_F(DestroyTest, DestroyWaitsForTheEndOfTheFrameWhileDestroyImmediateActsAtOnce) {
    auto* a = world().CreateObject("A");
    a->AddComponent<Recorder>();
    auto* b = world().CreateObject("B");
    b->AddComponent<Recorder>();
    Ref<GameObject> refA(a);
    Ref<GameObject> refB(b);
    // Lets the start-up callbacks happen first, so that clearing the journal leaves only the
    // entries of the frame under test.
    Step();
    Journal().clear();

    // A asks for its own end during Update: it still runs LateUpdate, then goes.
    a->GetComponent<Recorder>()->onUpdate = [](Recorder& r) {
        r.gameObject().world()->Destroy(&r.gameObject());
    };
    Step();
    EXPECT_FALSE(refA) << "destroyed at the end of the frame";
    EXPECT_EQ(EntriesOf("A"), (Strings{"Update", "LateUpdate", "OnDisable", "OnDestroy"}));

    world().DestroyImmediate(b);
    EXPECT_FALSE(refB) << "DestroyImmediate frees at once";
    // B also took part in the frame above, so its journal holds that frame's entries too and only
    // the last one is compared.
    EXPECT_EQ(EntriesOf("B").back(), "OnDestroy");
    Step();  // nothing left to crash on
}

TEST_F(DestroyTest, RefToAnObjectStaysValidUntilItsDestructionAndOthersKeepWorking) {
    auto* go = world().CreateObject("Target");
    auto* comp = go->AddComponent<Recorder>();
    Ref<Recorder> ref(comp);
    world().Destroy(go);
    EXPECT_TRUE(ref) << "usable until the end of the frame";
    EXPECT_EQ(ref->gameObject().name(), "Target");
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    // A new object may reuse the slot; the old Ref must still test false.
    auto* fresh = world().CreateObject("Fresh")->AddComponent<Recorder>();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<Recorder>(fresh));
}

TEST_F(DestroyTest, DestroyingAParentTakesTheSubtreeAndDetachesFromItsParent) {
    auto* root = world().CreateObject("Root");
    auto* mid = world().CreateObject("Mid", &root->transform());
    auto* leaf = world().CreateObject("L", &mid->transform());
    leaf->AddComponent<Recorder>();
    Ref<GameObject> leafRef(leaf);
    world().DestroyImmediate(mid);
    EXPECT_FALSE(leafRef);
    EXPECT_EQ(root->transform().childCount(), 0);
    // There is no Start or Update in the list because no frame was stepped between creation and
    // destruction.
    EXPECT_EQ(EntriesOf("L"), (Strings{"Awake", "OnEnable", "OnDisable", "OnDestroy"}));
}

TEST_F(DestroyTest, DestroyingAComponentLeavesItsObject) {
    auto* go = world().CreateObject("H");
    auto* r = go->AddComponent<Recorder>();
    world().Destroy(r);
    // Destroying a component is delayed like destroying an object: it can still be found until the
    // frame ends.
    EXPECT_EQ(go->GetComponent<Recorder>(), r);
    Step();
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(go));
}

TEST_F(DestroyTest, DestroyingTheSameObjectTwiceAndInsideOnDestroyIsHarmless) {
    auto* a = world().CreateObject("A");
    auto* b = world().CreateObject("B");
    auto* r = a->AddComponent<Recorder>();
    Ref<GameObject> refB(b);
    // Asks for another destruction while destructions are being carried out, so the queue grows as
    // it is emptied. The target is held in a Ref, so it can be tested before use.
    struct Chain : Component {
        Ref<GameObject> next;
        void OnDestroy() override {
            if (next) {
                gameObject().world()->Destroy(next.Get());
            }
        }
    };
    a->AddComponent<Chain>()->next = refB;
    (void)r;
    world().Destroy(a);
    // The object is already queued here; a second request must not free it twice.
    world().Destroy(a);
    // One frame has to finish both: A's destruction runs Chain's OnDestroy, which queues B, and B
    // must be handled before the frame is over.
    Step();
    EXPECT_FALSE(refB) << "destruction asked for inside OnDestroy happens in the same frame";
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// An OnDisable that frees its own object at once must not leave the deactivation walking freed
// components.
TEST_F(DestroyTest, DestroyImmediateInsideOnDisableDuringDeactivationIsSafe) {
    struct SelfDestroying : Component {
        void OnDisable() override { gameObject().world()->DestroyImmediate(&gameObject()); }
    };
    auto* root = world().CreateObject("Root");
    auto* child = world().CreateObject("Child", &root->transform());
    child->AddComponent<SelfDestroying>();
    // Added after SelfDestroying so that the object still has another component when its OnDisable
    // frees it, which is what a careless walk over the components would trip on.
    child->AddComponent<Recorder>();
    auto* sibling = world().CreateObject("Sibling", &root->transform());
    sibling->AddComponent<Recorder>();
    Ref<GameObject> childRef(child);
    Step();
    Journal().clear();
    // Deactivating the root reaches the child, whose OnDisable destroys it in the middle of the
    // walk. The walk must then go on to the sibling.
    root->SetActive(false);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(EntriesOf("Sibling"), (Strings{"OnDisable"})) << "the rest of the subtree goes on";
    // One more frame would run into anything that still pointed at the freed child.
    Step();
}

}  // namespace
}  // namespace engine::testing
