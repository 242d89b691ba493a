/*
 * Checks the event dispatcher by subscribing listeners that write down their calls, publishing
 * records and comparing the resulting list of strings or a counter. The order of the strings shows
 * which listeners ran, through which method and in what sequence. The dispatcher is a single
 * shared instance, so both fixtures dispose it before and after a test; otherwise a subscription
 * left by one test could be called in the next. The return value of Dispatch tells an undisturbed
 * run (true) from one cut short by a change of the listeners (false).
 */
#include "game/core/EventDispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

using Calls = std::vector<std::string>;

// Each method leaves a differently marked entry, so the list alone tells which one ran: for the
// name a and gem 5, OnGem writes "a:5", OnGemByReference "a&5", OnSignal "a" and Throw "a!", while
// OnEnd writes "a:won" or "a:lost".
struct Listener : EventSubscriber {
    Listener(Calls& calls, std::string name) : calls(&calls), name(std::move(name)) {}
    void OnGem(EventKey::GemChange record) {
        calls->push_back(name + ":" + std::to_string(record.gem));
        // Were the record shared, this write would reach the next listener, which would then log
        // -1 in place of the published gem.
        record.gem = -1;  // the listener's own copy
    }
    void OnGemByReference(const EventKey::GemChange& record) {
        calls->push_back(name + "&" + std::to_string(record.gem));
    }
    void OnSignal() { calls->push_back(name); }
    void OnEnd(const EventKey::EndGame& record) {
        calls->push_back(name + (record.isWin ? ":won" : ":lost"));
    }
    void Throw() {
        calls->push_back(name + "!");
        throw std::runtime_error("listener failed");
    }
    // The list belongs to the test and must outlive the listener. Being a pointer, it leaves the
    // struct assignable, which the copy test relies on.
    Calls* calls;
    std::string name;
};

class EventDispatcherTest : public ::testing::Test {
  protected:
    void SetUp() override { EventDispatcher::Instance()->Dispose(); }
    void TearDown() override { EventDispatcher::Instance()->Dispose(); }
    EventDispatcher& dispatcher() { return *EventDispatcher::Instance(); }
    Calls calls;
};

TEST_F(EventDispatcherTest, TheSameObjectAndMethodMakeOneSubscription) {
    Listener a(calls, "a");
    dispatcher().AddListener<EventKey::GemChange>(&a, &Listener::OnGem);
    dispatcher().AddListener<EventKey::GemChange>(&a, &Listener::OnGem);
    EXPECT_TRUE(dispatcher().Dispatch(EventKey::GemChange(5)));
    EXPECT_EQ(calls, Calls{"a:5"}) << "a double subscription must be called once";
    // A single removal undoes both adds, so adds are not counted: were they, the dispatch of 6
    // would append "a:6".
    dispatcher().RemoveListener<EventKey::GemChange>(&a, &Listener::OnGem);
    dispatcher().Dispatch(EventKey::GemChange(6));
    EXPECT_EQ(calls, Calls{"a:5"}) << "one removal must end the subscription";
    EXPECT_EQ(dispatcher().ListenerCount<EventKey::GemChange>(), 0);
}

TEST_F(EventDispatcherTest, IdentityIsTheObjectAndTheMethodTogether) {
    Listener a(calls, "a");
    Listener b(calls, "b");
    dispatcher().AddListener<EventKey::GemChange>(&a, &Listener::OnGem);
    dispatcher().AddListener<EventKey::GemChange>(&b, &Listener::OnGem);
    // The typed and the signal shape of one object are two subscriptions.
    dispatcher().AddListener<EventKey::GemChange>(&a, &Listener::OnSignal);
    dispatcher().AddListener<EventKey::GemChange>(&a, &Listener::OnGemByReference);
    dispatcher().Dispatch(EventKey::GemChange(1));
    // Calls follow the order of subscription. OnGem of a sets its copy to -1 before b runs, yet b
    // and the later OnGemByReference still read 1.
    EXPECT_EQ(calls, (Calls{"a:1", "b:1", "a", "a&1"}))
        << "each listener gets its own copy of the record";

    // Removal with a callback made afresh from the same object and method.
    dispatcher().RemoveListener<EventKey::GemChange>(&a, &Listener::OnSignal);
    dispatcher().RemoveListener<EventKey::GemChange>(&b, &Listener::OnGem);
    calls.clear();
    dispatcher().Dispatch(EventKey::GemChange(2));
    EXPECT_EQ(calls, (Calls{"a:2", "a&2"}));
}

TEST_F(EventDispatcherTest, RecordTypesAreSeparateKeys) {
    Listener a(calls, "a");
    // A dispatch that finds no listeners counts as completed and returns true.
    EXPECT_TRUE(dispatcher().Dispatch(EventKey::GemChange(3))) << "nobody subscribed yet";
    dispatcher().AddListener<EventKey::OnHitEnemy>(&a, &Listener::OnSignal);
    dispatcher().Dispatch(EventKey::GemChange(3));
    dispatcher().Dispatch(EventKey::EndGame(true, false));
    EXPECT_TRUE(calls.empty());
    dispatcher().Dispatch(EventKey::OnHitEnemy());
    EXPECT_EQ(calls, Calls{"a"});
    // Removing what is not subscribed, or from a key never used, does nothing.
    dispatcher().RemoveListener<EventKey::RetryLevel>(&a, &Listener::OnSignal);
    // The key and object match but the method does not, so OnSignal must stay and supply the
    // second "a".
    dispatcher().RemoveListener<EventKey::OnHitEnemy>(&a, &Listener::Throw);
    dispatcher().Dispatch(EventKey::OnHitEnemy());
    EXPECT_EQ(calls, (Calls{"a", "a"}));
}

TEST_F(EventDispatcherTest, AnEntryAddedAfterARemovalTakesTheRemovedPlace) {
    Listener a(calls, "A"), b(calls, "B"), c(calls, "C"), d(calls, "D"), e(calls, "E");
    for (Listener* l : {&a, &b, &c}) {
        dispatcher().AddListener<EventKey::OnHitEnemy>(l, &Listener::OnSignal);
    }
    dispatcher().Dispatch(EventKey::OnHitEnemy());
    EXPECT_EQ(calls, (Calls{"A", "B", "C"}));

    // B's removal opens the middle place of A, B, C and D moves into it, giving A, D, C rather
    // than A, C, D.
    dispatcher().RemoveListener<EventKey::OnHitEnemy>(&b, &Listener::OnSignal);
    dispatcher().AddListener<EventKey::OnHitEnemy>(&d, &Listener::OnSignal);
    calls.clear();
    dispatcher().Dispatch(EventKey::OnHitEnemy());
    EXPECT_EQ(calls, (Calls{"A", "D", "C"}));

    // Several holes: the most recently removed place is filled first.
    dispatcher().RemoveListener<EventKey::OnHitEnemy>(&a, &Listener::OnSignal);
    dispatcher().RemoveListener<EventKey::OnHitEnemy>(&c, &Listener::OnSignal);
    // The first and last places are open and the last was vacated later, so E goes there and B
    // then takes the first: B, D, E.
    dispatcher().AddListener<EventKey::OnHitEnemy>(&e, &Listener::OnSignal);
    dispatcher().AddListener<EventKey::OnHitEnemy>(&b, &Listener::OnSignal);
    calls.clear();
    dispatcher().Dispatch(EventKey::OnHitEnemy());
    EXPECT_EQ(calls, (Calls{"B", "D", "E"}));
}

TEST_F(EventDispatcherTest, AThrowingListenerStopsTheDispatchAndReachesThePublisher) {
    Listener a(calls, "a"), b(calls, "b"), c(calls, "c");
    dispatcher().AddListener<EventKey::RetryLevel>(&a, &Listener::OnSignal);
    dispatcher().AddListener<EventKey::RetryLevel>(&b, &Listener::Throw);
    dispatcher().AddListener<EventKey::RetryLevel>(&c, &Listener::OnSignal);
    EXPECT_THROW(dispatcher().Dispatch(EventKey::RetryLevel()), std::runtime_error);
    EXPECT_EQ(calls, (Calls{"a", "b!"}));
}

// A listener that subscribes or removes listeners of the key being dispatched.
struct Changer : EventSubscriber {
    Changer(Calls& calls, Listener& target, bool add) : calls(&calls), target(&target), add(add) {}
    // Writes its own entry first, then target's through the nested dispatch, and touches the
    // EndGame listeners last. So when target's name appears after "changer", it comes from
    // OnHitEnemy and not from the outer dispatch.
    void OnEndGame(const EventKey::EndGame&) {
        calls->push_back("changer");
        auto* dispatcher = EventDispatcher::Instance();
        // Other keys may change freely, and a nested dispatch of another key runs whole.
        dispatcher->AddListener<EventKey::OnHitEnemy>(target, &Listener::OnSignal);
        dispatcher->Dispatch(EventKey::OnHitEnemy());
        if (add) {
            dispatcher->AddListener<EventKey::EndGame>(target, &Listener::OnSignal);
        } else {
            dispatcher->RemoveListener<EventKey::EndGame>(target, &Listener::OnSignal);
        }
    }
    Calls* calls;
    Listener* target;
    bool add;
};

TEST_F(EventDispatcherTest, ChangingTheDispatchedKeysListenersEndsThatDispatch) {
    for (const bool add : {true, false}) {
        SCOPED_TRACE(add ? "a listener is added" : "a listener is removed");
        // SetUp runs once for the test and not per loop round, so the second round has to reset
        // the dispatcher and the list itself.
        EventDispatcher::Instance()->Dispose();
        calls.clear();
        Listener a(calls, "A"), c(calls, "C"), fresh(calls, "new");
        // The target is a listener that is not subscribed yet when adding, and c when removing.
        // Since c stands after b, it is still waiting for its turn when it is removed.
        Changer b(calls, add ? fresh : c, add);
        dispatcher().AddListener<EventKey::EndGame>(&a, &Listener::OnSignal);
        dispatcher().AddListener<EventKey::EndGame>(&b, &Changer::OnEndGame);
        dispatcher().AddListener<EventKey::EndGame>(&c, &Listener::OnSignal);

        engine::LogCapture capture;
        // A runs, then the changer, whose edit of the EndGame listeners stops the loop and makes
        // Dispatch return false. In the adding round that means neither C nor the new listener
        // gets the EndGame record.
        EXPECT_FALSE(dispatcher().Dispatch(EventKey::EndGame(false, true)));
        EXPECT_EQ(calls, (Calls{"A", "changer", add ? "new" : "C"}))
            << "the nested dispatch of another key runs; nothing after the changer does";
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1);
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "EventKey+EndGame"));

        // The change stands. Remove the changer so the next dispatch is undisturbed.
        dispatcher().RemoveListener<EventKey::EndGame>(&b, &Changer::OnEndGame);
        calls.clear();
        EXPECT_TRUE(dispatcher().Dispatch(EventKey::EndGame(true, false)));
        if (add) {
            // The new listener was added while b still held its place, so it went behind C. Had b
            // been removed first, the new one would have taken b's place before C.
            EXPECT_EQ(calls, (Calls{"A", "C", "new"}));
        } else {
            EXPECT_EQ(calls, Calls{"A"});
        }
    }
}

TEST_F(EventDispatcherTest, TheIntegerChannelRegistersAndRemoves) {
    Listener a(calls, "a");
    dispatcher().AddListener(7, &a, &Listener::OnSignal);
    dispatcher().AddListener(7, &a, &Listener::OnSignal);
    EXPECT_EQ(dispatcher().ListenerCount(7), 1);
    EXPECT_EQ(dispatcher().ListenerCount(8), 0);
    dispatcher().RemoveListener(7, &a, &Listener::OnSignal);
    EXPECT_EQ(dispatcher().ListenerCount(7), 0);
}

TEST_F(EventDispatcherTest, DisposeLeavesAFreshEmptyDispatcher) {
    Listener a(calls, "a");
    dispatcher().AddListener<EventKey::GemChange>(&a, &Listener::OnGem);
    EventDispatcher::Instance()->Dispose();
    EXPECT_EQ(dispatcher().ListenerCount<EventKey::GemChange>(), 0);
    dispatcher().Dispatch(EventKey::GemChange(1));
    EXPECT_TRUE(calls.empty());
}

// A method whose record differs from the event's would read the dispatched record as the wrong
// type: such a subscription does not compile.
template <class T, class Method>
concept CanListen = requires(EventDispatcher& d, Listener* l, Method m) {
    // A mismatch gives false only if it is rejected in the declarations of these functions. An
    // error inside their bodies would break the build instead of failing the concept, so the
    // constraints must stay in the signatures.
    d.AddListener<T>(l, m);
    d.RemoveListener<T>(l, m);
};
static_assert(CanListen<EventKey::GemChange, decltype(&Listener::OnGem)>);
static_assert(CanListen<EventKey::GemChange, decltype(&Listener::OnGemByReference)>);
static_assert(CanListen<EventKey::EndGame, decltype(&Listener::OnEnd)>);
static_assert(CanListen<EventKey::EndGame, decltype(&Listener::OnSignal)>);
static_assert(!CanListen<EventKey::EndGame, decltype(&Listener::OnGem)>);
static_assert(!CanListen<EventKey::GemChange, decltype(&Listener::OnEnd)>);
static_assert(!CanListen<EventKey::OnHitEnemy, decltype(&Listener::OnGemByReference)>);
static_assert(!CanListen<EventKey::GemChange, void (Listener::*)(const IEventParams&)>,
              "a listener takes its own record type, not the marker base");

TEST_F(EventDispatcherTest, AListenerDestroyedWithoutRemovingItselfIsNeverCalledAgain) {
    Listener kept(calls, "kept");
    auto gone = std::make_unique<Listener>(calls, "gone");
    dispatcher().AddListener<EventKey::EndGame>(gone.get(), &Listener::OnEnd);
    dispatcher().AddListener<EventKey::EndGame>(&kept, &Listener::OnEnd);
    // A second key shows that the listener's end reaches its other subscriptions too, not just
    // those of one record type.
    dispatcher().AddListener<EventKey::GemChange>(gone.get(), &Listener::OnGem);
    dispatcher().Dispatch(EventKey::EndGame(true, false));
    EXPECT_EQ(calls, (Calls{"gone:won", "kept:won"}));
    EXPECT_EQ(dispatcher().ListenerCount<EventKey::EndGame>(), 2);

    gone.reset();  // no RemoveListener
    // ListenerCount leaves out ended listeners: EndGame drops from 2 to 1 and GemChange from 1 to
    // 0 with no dispatch in between.
    EXPECT_EQ(dispatcher().ListenerCount<EventKey::EndGame>(), 1);
    EXPECT_EQ(dispatcher().ListenerCount<EventKey::GemChange>(), 0);
    calls.clear();
    EXPECT_TRUE(dispatcher().Dispatch(EventKey::EndGame(false, false)))
        << "skipping an ended listener is no change of the listeners";
    dispatcher().Dispatch(EventKey::GemChange(3));
    EXPECT_EQ(calls, Calls{"kept:lost"});

    // A new listener that happens to take the ended one's address is a listener of its own:
    // it is called only for what it subscribed.
    auto fresh = std::make_unique<Listener>(calls, "fresh");
    dispatcher().AddListener<EventKey::OnHitEnemy>(fresh.get(), &Listener::OnSignal);
    calls.clear();
    // These two keys are the ones the ended listener used, so matching by address alone could
    // bring up "fresh:won" or "fresh:4". The allocator need not reuse the address; the expected
    // list is the same either way.
    dispatcher().Dispatch(EventKey::EndGame(true, true));
    dispatcher().Dispatch(EventKey::GemChange(4));
    dispatcher().Dispatch(EventKey::OnHitEnemy());
    EXPECT_EQ(calls, (Calls{"kept:won", "fresh"}));
}

TEST_F(EventDispatcherTest, ACopiedListenerHasNoneOfTheOriginalsSubscriptions) {
    auto original = std::make_unique<Listener>(calls, "a");
    dispatcher().AddListener<EventKey::OnHitEnemy>(original.get(), &Listener::OnSignal);
    // Copied while the original is subscribed, so a copy that carried the subscription along would
    // be called or counted after the reset.
    Listener copy = *original;
    original.reset();
    dispatcher().Dispatch(EventKey::OnHitEnemy());
    EXPECT_TRUE(calls.empty()) << "the copy's life is its own";
    copy = Listener(calls, "b");
    EXPECT_EQ(dispatcher().ListenerCount<EventKey::OnHitEnemy>(), 0);
}

// A scene component that listens and is destroyed without removing its callback.
class ListeningComponent : public engine::Component {
  public:
    void OnHit() { ++(*hits); }
    int* hits = nullptr;
};

class EventDispatcherWorldTest : public engine::testing::WorldFixture {
  protected:
    void SetUp() override { EventDispatcher::Instance()->Dispose(); }
    void TearDown() override { EventDispatcher::Instance()->Dispose(); }
};

TEST_F(EventDispatcherWorldTest, ADestroyedSceneComponentIsNeverCalledAgain) {
    int hits = 0;
    auto* d = EventDispatcher::Instance();
    engine::GameObject* object = world().CreateObject("Listener");
    auto* listener = object->AddComponent<ListeningComponent>();
    listener->hits = &hits;
    d->AddListener<EventKey::OnHitEnemy>(listener, &ListeningComponent::OnHit);
    d->Dispatch(EventKey::OnHitEnemy());
    EXPECT_EQ(hits, 1);

    // Destroys at once, without waiting for a Step, so the memory can be reused by the objects
    // made next.
    engine::DestroyImmediate(object);
    // Fill the freed memory with new listeners, as the next level's objects would.
    std::vector<engine::GameObject*> others;
    for (int i = 0; i < 8; ++i) {
        others.push_back(world().CreateObject("Other"));
        // These never subscribe, but they get the counter so that a stray call to one of them
        // would raise hits to 2.
        others.back()->AddComponent<ListeningComponent>()->hits = &hits;
    }
    d->Dispatch(EventKey::OnHitEnemy());
    EXPECT_EQ(hits, 1) << "neither the destroyed component nor one at its address is called";
    EXPECT_EQ(d->ListenerCount<EventKey::OnHitEnemy>(), 0);
}

}  // namespace
}  // namespace game
