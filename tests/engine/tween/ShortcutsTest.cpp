/*
 * Runs the tween shortcuts on real objects in a test world and checks what the frame loop makes of
 * them. A test creates an object with Make, starts tweens through the `tween` functions, advances
 * the world with Step or StepSeconds and reads the Transform back. The tweens live in the manager
 * behind tween::Manager(), not in the fixture, so a check that its ActiveCount() is 0 covers
 * whatever that manager holds. The last two tests leave motion aside and check how ease names are
 * loaded and listed.
 */
#include "engine/tween/Shortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "tests/support/WorldFixture.h"

namespace engine::testing {
namespace {

// Records where its object stands at each point of the frame.
class Watcher : public Component {
  public:
    // Starts at -1 so that a method that did not run can be told from one that saw x = 0.
    float inUpdate = -1.0f;
    float inLateUpdate = -1.0f;
    void Update() override { inUpdate = transform().position().x; }
    void LateUpdate() override { inLateUpdate = transform().position().x; }
};

// Carries one reflected field, so that a template can set an ease by name.
class Eased : public Component {
  public:
    Ease ease = Ease::Linear;
};

using tween::RotateMode;

class ShortcutsTest : public WorldFixture {
  protected:
    ShortcutsTest() {
        // The fixture is constructed anew for each test, but the function-local static registers
        // the type once per process.
        static const bool registered = RegisterComponent<Eased>(
            "Eased", [](TypeBuilder<Eased>& t) { t.Field("ease", &Eased::ease); });
        (void)registered;
    }
    // The world owns the object; the reference is good until the object is destroyed.
    Transform& Make(const char* name = "Thing") { return world().CreateObject(name)->transform(); }
};

float AngleTo(const Quat& a, const Vec3& euler) {
    // Compares rotations, not Euler triples, so angles that differ by whole turns count as equal:
    // -270 and 90 about one axis give 0.
    return math::Angle(a, math::Euler(euler));
}

TEST_F(ShortcutsTest, TweensRunAfterUpdateAndBeforeLateUpdate) {
    Transform& t = Make();
    auto* watcher = t.gameObject().AddComponent<Watcher>();
    tween::MoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear);
    // One frame of 0.25 s: Update sees x = 0, the tween then writes 0.25 and LateUpdate sees that.
    // In the second frame Update still reads 0.25, which shows that the tween has not yet run at
    // that point.
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(watcher->inUpdate, 0.0f);
    EXPECT_FLOAT_EQ(watcher->inLateUpdate, 0.25f) << "LateUpdate sees this frame's tween step";
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(watcher->inUpdate, 0.25f);
    EXPECT_FLOAT_EQ(watcher->inLateUpdate, 0.5f);
}

TEST_F(ShortcutsTest, TimeScaleZeroStopsScaledTweensOnly) {
    Transform& scaled = Make("Scaled");
    Transform& real = Make("Real");
    int calls = 0;
    tween::MoveX(scaled, 1.0f, 1.0f).SetEase(Ease::Linear);
    tween::MoveX(real, 1.0f, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale();
    tween::DelayedCall(0.5f, [&] { ++calls; });
    Time::SetTimeScale(0.0f);
    // Two frames give 0.5 s of real time, exactly the delay of the call and half of the real-time
    // move.
    Step(2, 0.25);
    // The scale is set through a static function and is not part of this test's objects, so it is
    // put back instead of being left at 0.
    Time::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(scaled.position().x, 0.0f);
    EXPECT_FLOAT_EQ(real.position().x, 0.5f);
    EXPECT_EQ(calls, 1) << "delayed calls run on real time by default";
}

TEST_F(ShortcutsTest, LocalMoveOnOneAxisKeepsTheOthers) {
    Transform& t = Make();
    t.SetLocalPosition(Vec3(1, 2, 3));
    // Relative, so y runs from 2 to 2 + 3.3 = 5.3. Flash without an overshoot moves linearly and
    // ends on the target.
    tween::LocalMoveY(t, 3.3f, 0.5f).SetEase(Ease::Flash).SetRelative();
    Step(1, 0.25);
    // Changes x and z half way but passes y through. A tween that wrote back the whole vector it
    // read at its start would return x to 1 and z to 3.
    t.SetLocalPosition(Vec3(5, t.localPosition().y, 6));
    Step(1, 0.25);
    EXPECT_NEAR(t.localPosition().x, 5.0f, 1e-6f);
    EXPECT_NEAR(t.localPosition().y, 5.3f, 1e-5f);
    EXPECT_NEAR(t.localPosition().z, 6.0f, 1e-6f);
}

TEST_F(ShortcutsTest, EveryAxisShortcutTweensItsOwnAxisOfItsOwnProperty) {
    enum class Property { Position, LocalPosition, LocalScale };
    struct Case {
        const char* name;
        // The plain function pointer lets one loop drive all nine shortcuts; it fits only
        // functions with exactly this signature.
        Tween (*shortcut)(Transform&, float, float);
        Property property;
        int axis;
    };
    const Case cases[] = {
        {"MoveX", &tween::MoveX, Property::Position, 0},
        {"MoveY", &tween::MoveY, Property::Position, 1},
        {"MoveZ", &tween::MoveZ, Property::Position, 2},
        {"LocalMoveX", &tween::LocalMoveX, Property::LocalPosition, 0},
        {"LocalMoveY", &tween::LocalMoveY, Property::LocalPosition, 1},
        {"LocalMoveZ", &tween::LocalMoveZ, Property::LocalPosition, 2},
        {"ScaleX", &tween::ScaleX, Property::LocalScale, 0},
        {"ScaleY", &tween::ScaleY, Property::LocalScale, 1},
        {"ScaleZ", &tween::ScaleZ, Property::LocalScale, 2},
    };
    auto read = [](const Transform& t, Property p) {
        return p == Property::Position        ? t.position()
               : p == Property::LocalPosition ? t.localPosition()
                                              : t.localScale();
    };
    auto write = [](Transform& t, Property p, const Vec3& v) {
        p == Property::Position        ? t.SetPosition(v)
        : p == Property::LocalPosition ? t.SetLocalPosition(v)
                                       : t.SetLocalScale(v);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Under a moved and scaled parent, so that world and local positions differ.
        Transform& parent = Make("Parent");
        // With this parent the child's local (1, 2, 3) lies at world (12, 24, 36). MoveX by 8 then
        // takes world x from 12 to 20 but local x only from 1 to 5, so a shortcut that mixes up
        // the two spaces fails.
        parent.SetPosition(Vec3(10, 20, 30));
        parent.SetLocalScale(Vec3(2));
        Transform& tweened = Make("Tweened");
        Transform& twin = Make("Twin");  // set by hand to where the tween should be
        for (Transform* t : {&tweened, &twin}) {
            t->SetParent(&parent, false);
            t->SetLocalPosition(Vec3(1, 2, 3));
            t->SetLocalScale(Vec3(4, 5, 6));
        }
        const Vec3 start = read(tweened, c.property);
        // The shortcut takes an absolute end value, hence the start plus 8. Linear keeps the
        // expected value at 8 * done.
        c.shortcut(tweened, start[c.axis] + 8.0f, 1.0f).SetEase(Ease::Linear);
        for (float done : {0.5f, 1.0f}) {
            // Two frames of 0.25 s for each half of the one-second tween.
            Step(2, 0.25);
            Vec3 expected = start;
            expected[c.axis] += 8.0f * done;
            // The twin is written through the setter of the tweened property, so the engine itself
            // works out what the other properties should be.
            write(twin, c.property, expected);
            // Comparing all three properties on all axes also catches a shortcut that moves the
            // right value and disturbs another one.
            for (Property p : {Property::Position, Property::LocalPosition, Property::LocalScale}) {
                const Vec3 got = read(tweened, p);
                const Vec3 want = read(twin, p);
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_NEAR(got[axis], want[axis], 1e-4f)
                        << "property " << static_cast<int>(p) << " axis " << axis << " at " << done;
                }
            }
        }
        world().DestroyImmediate(&parent.gameObject());
    }
}

TEST_F(ShortcutsTest, DestroyedTargetStopsQuietly) {
    // Covers both ways to go: Destroy, which takes effect at the end of the frame, and
    // DestroyImmediate.
    for (bool immediate : {false, true}) {
        Transform& t = Make();
        bool called = false;
        tween::Move(t, Vec3(10, 0, 0), 1.0f)
            .OnComplete([&] { called = true; })
            .OnKill([&] { called = true; })
            .OnUpdate([&] { called = t.position().x > 100.0f; });  // would touch a dead object
        tween::Scale(t, 2.0f, 1.0f);
        Step(1, 0.25);
        // Opened after the first step, so it holds only what is logged from the destruction on.
        LogCapture log;
        if (immediate) {
            world().DestroyImmediate(&t.gameObject());
        } else {
            world().Destroy(&t.gameObject());
        }
        // Two seconds, well past the end of the one-second tweens, so OnComplete would have had
        // its chance to run.
        Step(8, 0.25);
        EXPECT_FALSE(called) << (immediate ? "immediate" : "end of frame");
        EXPECT_EQ(tween::Manager().ActiveCount(), 0);
        // The message is evaluated only when the check fails, that is, when there is a line;
        // front() on an empty list would be undefined.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    }
}

TEST_F(ShortcutsTest, KillStopsEveryTweenOfItsTarget) {
    Transform& a = Make("A");
    Transform& b = Make("B");
    tween::Move(a, Vec3(1), 1.0f);
    tween::Scale(a, 2.0f, 1.0f);
    tween::Move(b, Vec3(1), 1.0f);
    // The result counts the tweens stopped: the move and the scale of `a`. No frame has run yet,
    // so `a` must keep its default position and scale.
    EXPECT_EQ(tween::Kill(a), 2);
    Step(1, 0.5);
    EXPECT_EQ(a.position(), Vec3(0));
    EXPECT_EQ(a.localScale(), Vec3(1));
    EXPECT_NE(b.position(), Vec3(0));
}

TEST_F(ShortcutsTest, RotateModesTurnTheWayTheySay) {
    struct RotateCase {
        const char* what;
        Vec3 start;
        Vec3 end;
        RotateMode mode;
        // Fraction of the turn to play; the tween lasts one second, so it is also the time in
        // seconds.
        float u;
        Vec3 expected;  // Euler angles of the expected rotation
    };
    // Fast from 350 to 10 goes 20 forward, so half way is 360, the same as 0; an end of 370 counts
    // as 10, so half way is 5. FastBeyond360 keeps the full -360, which makes a quarter -90 and
    // three quarters -270.
    const RotateCase cases[] = {
        {"fast takes the shorter way", {0, 350, 0}, {0, 10, 0}, RotateMode::Fast, 0.5f, {0, 0, 0}},
        {"fast reduces the end modulo 360",
         {0, 0, 0},
         {0, 370, 0},
         RotateMode::Fast,
         0.5f,
         {0, 5, 0}},
        {"fast keeps the sign", {0, 0, 0}, {0, 0, -90}, RotateMode::Fast, 0.5f, {0, 0, -45}},
        {"beyond 360 turns as given",
         {0, 0, 0},
         {0, 0, -360},
         RotateMode::FastBeyond360,
         0.25f,
         {0, 0, -90}},
        {"beyond 360 turns as given",
         {0, 0, 0},
         {0, 0, -360},
         RotateMode::FastBeyond360,
         0.75f,
         {0, 0, -270}},
        {"local add turns about the object's own axes",
         {0, 90, 0},
         {0, 0, -360},
         RotateMode::LocalAxisAdd,
         0.25f,
         {0, 90, -90}},
    };
    for (const RotateCase& c : cases) {
        Transform& t = Make();
        t.SetRotation(math::Euler(c.start));
        tween::Rotate(t, c.end, 1.0f, c.mode).SetEase(Ease::Linear);
        StepSeconds(c.u, 0.25);
        EXPECT_LT(AngleTo(t.rotation(), c.expected), 0.01f) << c.what;
        // Shows the direction of the turn: at a quarter, turning the other way would give +90
        // instead of -90, half a turn away. The check is limited to this mode because an expected
        // rotation of zero, as in the first case, equals its own negative.
        if (c.mode == RotateMode::FastBeyond360) {
            EXPECT_GT(AngleTo(t.rotation(), -c.expected), 1.0f) << c.what << ": wrong direction";
        }
        world().DestroyImmediate(&t.gameObject());
    }
}

TEST_F(ShortcutsTest, WorldAxisAddTurnsAboutTheWorldAxes) {
    Transform& t = Make();
    const Quat start = math::Euler(Vec3(90, 0, 0));
    t.SetRotation(start);
    tween::Rotate(t, Vec3(0, 90, 0), 1.0f, RotateMode::WorldAxisAdd).SetEase(Ease::Linear);
    StepSeconds(1.0, 0.25);
    // A turn about world axes multiplies from the left, a turn about the object's own axes from
    // the right. Here the two products lie 120 degrees apart, so the second check rules out the
    // wrong order.
    EXPECT_LT(math::Angle(t.rotation(), math::Euler(Vec3(0, 90, 0)) * start), 0.01f);
    EXPECT_GT(math::Angle(t.rotation(), start * math::Euler(Vec3(0, 90, 0))), 1.0f);
}

TEST_F(ShortcutsTest, EndlessLocalSpinRestartsFromTheStartRotation) {
    Transform& t = Make();
    t.SetLocalRotation(math::Euler(Vec3(0, 45, 0)));
    tween::LocalRotate(t, Vec3(0, 0, -360), 15.0f, RotateMode::LocalAxisAdd)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);
    // One full loop of 15 s plus 3.75 s, a quarter of the next one, so the spin stands at -90 on
    // top of the 45 degree start.
    StepSeconds(15.0 + 3.75, 0.25);
    EXPECT_LT(
        math::Angle(t.localRotation(), math::Euler(Vec3(0, 45, 0)) * math::Euler(Vec3(0, 0, -90))),
        0.05f);
}

TEST_F(ShortcutsTest, ShakesAndPunchesComeBackToWhereTheyStarted) {
    Transform& t = Make();
    t.SetLocalPosition(Vec3(3, 0, 4));
    t.SetLocalEulerAngles(Vec3(0, 30, 0));
    tween::ShakePosition(t, 0.4f, 30.0f, 20).SetEase(Ease::Flash);
    tween::ShakeRotation(t, 0.42f, 25.0f, 15);
    tween::PunchScale(t, Vec3(0.5f), 0.5f);
    // At 0.1 s all three tweens are under way. The checks that follow prove that something moved;
    // otherwise the return to the start would prove nothing.
    Step(1, 0.1);
    EXPECT_NE(t.localPosition(), Vec3(3, 0, 4));
    EXPECT_GT(math::Angle(t.localRotation(), math::Euler(Vec3(0, 30, 0))), 0.5f);
    EXPECT_NE(t.localScale(), Vec3(1));
    // Brings the total to 0.6 s, past the longest of the three, which lasts 0.5 s.
    Step(5, 0.1);
    EXPECT_LT(glm::length(t.localPosition() - Vec3(3, 0, 4)), 1e-4f);
    EXPECT_LT(math::Angle(t.localRotation(), math::Euler(Vec3(0, 30, 0))), 0.01f);
    EXPECT_LT(glm::length(t.localScale() - Vec3(1)), 1e-5f);
}

TEST_F(ShortcutsTest, FadeTweensOnlyTheAlpha) {
    Transform& t = Make();
    Color colour(1, 0.5f, 0.25f, 1);
    tween::Fade(
        t, [&] { return colour; }, [&](Color c) { colour = c; }, 0.0f, 1.0f)
        .SetEase(Ease::Linear);
    Step(2, 0.25);    // frames longer than 1/3 s are cut short by the frame loop
    colour.r = 0.0f;  // a tint change while the fade runs is kept
    Step(1, 0.25);
    // Alpha runs from 1 to 0 and stands at 0.25 after 0.75 s. Red keeps the new 0, so the fade has
    // to read the current colour at each write and replace just the alpha.
    EXPECT_EQ(colour, Color(0, 0.5f, 0.25f, 0.25f));
}

TEST_F(ShortcutsTest, ValueTweenOfAComponentStopsWithIt) {
    Transform& t = Make();
    auto* watcher = t.gameObject().AddComponent<Watcher>();
    // A raw pointer into the component, dangling once the component is destroyed. The tween
    // therefore has to check its target before it calls the getter or the setter.
    float* field = &watcher->inUpdate;
    tween::Value(
        *watcher, [field] { return *field; }, [field](float v) { *field = v; }, 10.0f, 1.0f);
    Step(1, 0.25);
    // Destroys the component alone; the object and its Transform live on, so the tween must be
    // tied to the component itself.
    world().DestroyImmediate(watcher);
    Step(4, 0.25);  // sanitizers catch a write into the freed component
    EXPECT_EQ(tween::Manager().ActiveCount(), 0);
}

TEST_F(ShortcutsTest, TemplatesNameEasesAndAnUnknownNameIsAnErrorNamingTheObject) {
    // Loaded templates must not outlive the object table at exit.
    struct Unload {
        // Being a destructor, it also runs when an ASSERT below leaves the test early.
        ~Unload() { Resources::UnloadAll(); }
    } unload;
    GameObject* good = Resources::LoadFromText(
        R"({ "name": "Pop", "components": [ { "type": "Eased", "ease": "OutBounce" } ] })",
        "Prefabs/Pop");
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->GetComponent<Eased>()->ease, Ease::OutBounce);

    LogCapture log;
    // The misspelt name sits in a child, and still the whole template is refused: null and a
    // single error.
    GameObject* bad = Resources::LoadFromText(
        R"({ "name": "Pop", "children": [ { "name": "Label",
             "components": [ { "type": "Eased", "ease": "OutBounces" } ] } ] })",
        "Prefabs/BadPop");
    EXPECT_EQ(bad, nullptr);
    // Must stop the test on failure, since back() below needs at least one line.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    const std::string& line = log.Lines().back().text;
    // The message has to lead to the mistake: the template's path, the object's path inside it,
    // the field and the unknown name.
    for (const char* fragment : {"Prefabs/BadPop", "Pop/Label", "ease", "OutBounces"}) {
        EXPECT_NE(line.find(fragment), std::string::npos) << fragment << " missing in: " << line;
    }
}

TEST_F(ShortcutsTest, EveryEaseNameMapsToItsOwnValue) {
    const std::vector<std::string>* names = EnumNames(std::type_index(typeid(Ease)));
    ASSERT_NE(names, nullptr);
    for (std::size_t i = 0; i < names->size(); ++i) {
        // Uses the index as the enum value, so the names must be listed in value order, starting
        // at 0 and without gaps.
        EXPECT_EQ((*names)[i], EaseName(static_cast<Ease>(i)));
    }
}

}  // namespace
}  // namespace engine::testing
