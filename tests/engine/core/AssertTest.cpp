/*
 * Shows what happens when an engine check fails and which misuses are caught: dead Refs,
 * impossible handles, calls off the main thread and unbalanced builds. The first test swaps in a
 * handler that records failures and returns, so it can go on and inspect them. The others keep the
 * default handler and use death tests, where the failing statement runs in a child process and its
 * error output is matched. When checks are compiled out, one test takes the place of all these.
 */
#include "engine/core/Assert.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/detail/WorldInternals.h"
#include "tests/support/WorldFixture.h"

namespace engine::testing {
namespace {

// Failures seen by the recording handler.
std::vector<std::string>& Seen() {
    // The handler is a plain function with no state of its own, so it shares its list with the
    // tests through this static.
    static std::vector<std::string> seen;
    return seen;
}

// Only the tests built with checks enabled use this, hence maybe_unused. It returns normally, so
// execution continues after the failed check.
[[maybe_unused]] void Record(const AssertFailure& failure) {
    Seen().push_back(std::string(failure.message) + " | " + failure.condition);
}

class AssertTest : public WorldFixture {
  protected:
    // Death tests run the test again in a fresh process, so no thread of this one is forked.
    AssertTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

#if VANTREL_ASSERTS_ENABLED

TEST_F(AssertTest, AFailedCheckReachesTheHandlerWithItsMessageAndAPassingOneDoesNot) {
    Seen().clear();
    const AssertHandler previous = SetAssertHandler(&Record);
    int evaluated = 0;
    auto message = [&evaluated] {
        ++evaluated;
        return std::string("built lazily");
    };
    // The message is passed as an expression and is evaluated only on failure; the counter inside
    // the lambda proves it.
    VANTREL_ASSERT(1 + 1 == 2, message());
    EXPECT_EQ(evaluated, 0) << "the message of a passing check is not built";
    EXPECT_TRUE(Seen().empty());
    VANTREL_ASSERT(1 + 1 == 3, message());
    EXPECT_EQ(evaluated, 1);
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0], "built lazily | 1 + 1 == 3");
    // SetAssertHandler returns the handler it replaces, so this line restores the previous one and
    // also confirms that Record was installed until now.
    EXPECT_EQ(SetAssertHandler(previous), &Record);
}

TEST_F(AssertTest, TheDefaultHandlerPrintsTheMessageAndStops) {
    EXPECT_DEATH(VANTREL_ASSERT(false, "the default handler stops"),
                 "assertion failed: the default handler stops");
}

TEST_F(AssertTest, DereferencingADeadRefStops) {
    GameObject* object = world().CreateObject("Gone");
    Ref<GameObject> ref(object);
    world().DestroyImmediate(object);
    EXPECT_FALSE(ref) << "testing a dead Ref stays allowed";
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_DEATH((void)ref->name(), "dereferenced a Ref whose object is gone");
    EXPECT_DEATH((void)(*ref).name(), "dereferenced a Ref whose object is gone");
    Ref<GameObject> empty;
    EXPECT_DEATH((void)empty->name(), "dereferenced a Ref whose object is gone or was never set");
}

TEST_F(AssertTest, AnObjectHandleTheTableNeverGaveOutStops) {
    GameObject* object = world().CreateObject("Live");
    // A handle is a plain value of slot index and generation, so it can be kept and resolved after
    // the object is gone.
    const ObjectHandle live = object->Handle();
    EXPECT_EQ(Object::Resolve(live), object);
    EXPECT_DEATH((void)Object::Resolve({live.index + 100000, live.generation}),
                 "a handle past the end of its table");
    // Tried while the object lives: the slot's current generation is then the handle's own, and
    // one more is a generation not yet reached.
    EXPECT_DEATH((void)Object::Resolve({live.index, live.generation + 1}),
                 "a generation its table has not given out");
    world().DestroyImmediate(object);
    EXPECT_EQ(Object::Resolve(live), nullptr) << "a stale handle is no error: it resolves to none";
}

TEST_F(AssertTest, TheSceneStopsWhenTouchedOffTheMainThread) {
    EXPECT_TRUE(IsMainThread());
    // Joins before returning, so the lambdas may safely capture locals by reference.
    auto offThread = [](auto&& call) {
        std::thread thread(call);
        thread.join();
    };
    EXPECT_DEATH(offThread([this] { world().CreateObject("Elsewhere"); }),
                 "creating an engine object must be called on the main thread");
    EXPECT_DEATH(offThread([this] { world().Step(); }),
                 "World::Step must be called on the main thread");
    // Created on the main thread first, so that Destroy is the only call made from the wrong one.
    GameObject* object = world().CreateObject("Here");
    EXPECT_DEATH(offThread([this, object] { world().Destroy(object); }),
                 "World::Destroy must be called on the main thread");
    bool otherThreadIsMain = true;
    offThread([&otherThreadIsMain] { otherThreadIsMain = IsMainThread(); });
    EXPECT_FALSE(otherThreadIsMain);
}

TEST_F(AssertTest, EndingABuildThatWasNeverBegunStops) {
    detail::WorldInternals::BeginBuild(world());
    detail::WorldInternals::EndBuild(world());
    // The matched pair above shows that balanced calls pass; this extra end is the one that fails.
    // It runs in the child process, so this process's world stays balanced.
    EXPECT_DEATH(detail::WorldInternals::EndBuild(world()),
                 "EndBuild without a matching BeginBuild");
}

#else

TEST_F(AssertTest, ChecksAreOffInThisBuild) {
    int evaluated = 0;
    // The condition has a side effect on purpose: the counter would read 1 if the check were still
    // evaluated.
    VANTREL_ASSERT(++evaluated > 100, "never evaluated");
    EXPECT_EQ(evaluated, 0);
}

#endif

}  // namespace
}  // namespace engine::testing
