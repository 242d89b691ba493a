/*
 * Builds ready-made tweens for transforms and other objects. A property shortcut wraps its target
 * in a getter and a setter, hands them to the manager of the current world, and passes the new
 * tween through Bind, which attaches the owner. That target carries the owner's address, by which
 * Kill looks for tweens, and a check that tells whether the owner still exists. Rotations and
 * alpha have value classes of their own, which record the starting state in Start and compute each
 * written value from it. Sequence and DelayedCall attach no owner.
 */
#include "engine/tween/Shortcuts.h"

#include <cmath>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/tween/detail/TweenSystem.h"
#include "engine/tween/detail/TweenValue.h"

namespace engine::tween {
namespace {

using detail::TweenPoint;
using detail::TweenValue;

// A rotation written as a quaternion, tweened in one of the RotateMode ways.
class RotationValue final : public TweenValue {
  public:
    // Depending on the mode and on whether the tween is relative, end holds either the Euler
    // angles to arrive at or the turn to add, in degrees.
    RotationValue(std::function<Quat()> getter, std::function<void(Quat)> setter, Vec3 end,
                  RotateMode mode)
        : getter(std::move(getter)), setter(std::move(setter)), end(end), mode(mode) {}

    // Must run before Write, which builds on the rotation and angles recorded here.
    void Start(bool isRelative) override {
        startRotation = getter();
        startEuler = math::EulerAngles(startRotation);
        // Here end is already the amount to turn, so it is taken whole: 720 gives two full turns,
        // in Fast mode too when the tween is relative.
        if (isRelative || mode == RotateMode::LocalAxisAdd || mode == RotateMode::WorldAxisAdd) {
            change = end;
            return;
        }
        // This is the final change for FastBeyond360, which keeps full turns: from 0 to 720 it
        // spins twice.
        change = end - startEuler;
        if (mode == RotateMode::Fast) {
            for (int axis = 0; axis < 3; ++axis) {
                // Drops full turns from the end angle, then goes the other way round if the
                // difference exceeds half a turn. From 350 to 370 the difference is 10 - 350 =
                // -340, which becomes 20; from 10 to 350 it is 340, which becomes -20.
                float c = std::fmod(end[axis], 360.0f) - startEuler[axis];
                if (c > 180.0f) {
                    c -= 360.0f;
                } else if (c < -180.0f) {
                    c += 360.0f;
                }
                change[axis] = c;
            }
        }
    }

    void Write(const TweenPoint& point, bool incremental) override {
        // Incremental loops continue from where the previous one ended: loop 2 at an eased value
        // of 0.25 writes the start plus 2.25 times the change.
        const float factor =
            incremental ? static_cast<float>(point.loop) + point.eased : point.eased;
        switch (mode) {
            case RotateMode::Fast:
            case RotateMode::FastBeyond360:
                // Computed from the recorded start angles and not from the current rotation, so
                // errors do not build up from frame to frame.
                setter(math::Euler(startEuler + change * factor));
                break;
            case RotateMode::LocalAxisAdd:
                // The order of the product picks the axes: with the added turn on the right, it
                // happens about the object's own axes as they were at the start.
                setter(startRotation * math::Euler(change * factor));
                break;
            case RotateMode::WorldAxisAdd:
                // With the added turn on the left, it happens about the axes of the space the
                // rotation is expressed in.
                setter(math::Euler(change * factor) * startRotation);
                break;
        }
    }

  private:
    std::function<Quat()> getter;
    std::function<void(Quat)> setter;
    Vec3 end;
    RotateMode mode;
    Quat startRotation{1, 0, 0, 0};
    Vec3 startEuler{0};
    Vec3 change{0};
};

// The alpha of a colour; r, g and b are read back on every write.
class AlphaValue final : public TweenValue {
  public:
    AlphaValue(std::function<Color()> getter, std::function<void(Color)> setter, float end)
        : getter(std::move(getter)), setter(std::move(setter)), end(end) {}

    // Records only the alpha; a relative tween takes end as the amount to add.
    void Start(bool isRelative) override {
        start = getter().a;
        change = isRelative ? end : end - start;
    }
    void Write(const TweenPoint& point, bool incremental) override {
        const float factor =
            incremental ? static_cast<float>(point.loop) + point.eased : point.eased;
        // Starts from the present colour, so a change made to r, g or b while the fade runs is
        // kept. A stored colour would undo it on the next write.
        Color c = getter();
        c.a = start + change * factor;
        setter(c);
    }

  private:
    std::function<Color()> getter;
    std::function<void(Color)> setter;
    float end;
    float start = 0;
    float change = 0;
};

// Ties the tween to its owner. Without this step the raw pointers captured by the getters and
// setters below would have no alive check in front of them.
Tween Bind(Tween tween, Object& owner) {
    return tween.SetTarget(TargetOf(owner));
}

// A vector property of a transform that the shortcuts tween, as a getter and setter pair.
struct VectorProperty {
    // Plain function pointers, which the captureless lambdas below convert to; this lets the table
    // entries be constants.
    Vec3 (*get)(const Transform&);
    void (*set)(Transform&, const Vec3&);
};

constexpr VectorProperty kPosition{[](const Transform& t) { return t.position(); },
                                   [](Transform& t, const Vec3& v) { t.SetPosition(v); }};
constexpr VectorProperty kLocalPosition{[](const Transform& t) { return t.localPosition(); },
                                        [](Transform& t, const Vec3& v) { t.SetLocalPosition(v); }};
constexpr VectorProperty kLocalScale{[](const Transform& t) { return t.localScale(); },
                                     [](Transform& t, const Vec3& v) { t.SetLocalScale(v); }};

// The getters and setters capture a plain pointer: the manager asks the target's alive check
// before every call, so they never run once the transform is gone.
std::function<Vec3()> Getter(Transform& transform, const VectorProperty& property) {
    // Copies the function pointer out of the property, so the closure holds no reference to the
    // property itself.
    return [t = &transform, get = property.get] { return get(*t); };
}
std::function<void(Vec3)> Setter(Transform& transform, const VectorProperty& property) {
    return [t = &transform, set = property.set](Vec3 v) { set(*t, v); };
}

Tween Whole(Transform& transform, const VectorProperty& property, Vec3 end, float duration) {
    return Bind(
        Manager().To(Getter(transform, property), Setter(transform, property), end, duration),
        transform);
}

// One axis (0 x, 1 y, 2 z) of the property.
Tween OneAxis(Transform& transform, const VectorProperty& property, int axis, float end,
              float duration) {
    // The getter and setter still handle the whole vector; the axis index tells the manager which
    // component to tween.
    return Bind(Manager().ToAxis(Getter(transform, property), Setter(transform, property), axis,
                                 end, duration),
                transform);
}

// Shakes the three Euler angles as if they were a position: the offsets are added to the local
// angles read at the start, so strength is in the unit of those angles.
Tween ShakeRotationWith(Transform& transform, const ShakeDef& def) {
    Transform* t = &transform;
    return Bind(Manager().Shake([t] { return t->localEulerAngles(); },
                                [t](Vec3 v) { t->SetLocalEulerAngles(v); }, def),
                transform);
}

}  // namespace

// Looked up anew on every call, so a tween belongs to the world that is current when it is made.
// Kill comes through here as well and therefore also logs the error when no world exists.
TweenManager& Manager() {
    if (World* world = World::Current()) {
        return world->GetSystem<detail::TweenSystem>().manager();
    }
    // A tween made with no world can never run; keep it somewhere harmless and say why.
    log::Error("[Tween] no world exists, the tween will never play");
    // Static, so that the returned reference stays valid after the call; it is created the first
    // time it is needed.
    static TweenManager orphans;
    return orphans;
}

// The check captures its own Ref by value, so it can be asked after the caller's reference has
// gone. The plain address only identifies the owner.
TweenTarget TargetOf(Object& owner) {
    Ref<Object> ref(&owner);
    return TweenTarget{&owner, [ref] { return static_cast<bool>(ref); }};
}

// Matches by the address that TargetOf stored. The transform shortcuts bind to the transform
// itself, so that is the object to pass for stopping a Move or Scale.
int Kill(Object& target, bool complete) {
    return Manager().KillAll(&target, complete);
}

// No owner is attached, so Kill on an object does not find the sequence unless the caller sets a
// target on it.
Tween Sequence() {
    return Manager().Sequence();
}

// Has no owner either: a callback that uses an object must make sure the object still exists, or
// the caller must set a target on the returned tween.
Tween DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale) {
    return Manager().DelayedCall(delay, std::move(callback), ignoreTimeScale);
}

Tween Move(Transform& transform, Vec3 end, float duration) {
    return Whole(transform, kPosition, end, duration);
}
Tween MoveX(Transform& transform, float end, float duration) {
    return OneAxis(transform, kPosition, 0, end, duration);
}
Tween MoveY(Transform& transform, float end, float duration) {
    return OneAxis(transform, kPosition, 1, end, duration);
}
Tween MoveZ(Transform& transform, float end, float duration) {
    return OneAxis(transform, kPosition, 2, end, duration);
}

// Works on the position relative to the parent, so the tweened object keeps following a moving
// parent, whereas Move aims at a fixed point in the world.
Tween LocalMove(Transform& transform, Vec3 end, float duration) {
    return Whole(transform, kLocalPosition, end, duration);
}
Tween LocalMoveX(Transform& transform, float end, float duration) {
    return OneAxis(transform, kLocalPosition, 0, end, duration);
}
Tween LocalMoveY(Transform& transform, float end, float duration) {
    return OneAxis(transform, kLocalPosition, 1, end, duration);
}
Tween LocalMoveZ(Transform& transform, float end, float duration) {
    return OneAxis(transform, kLocalPosition, 2, end, duration);
}

Tween Scale(Transform& transform, Vec3 end, float duration) {
    return Whole(transform, kLocalScale, end, duration);
}
// Uniform scale: the same end value goes to all three axes, so a scale that began uneven ends up
// even.
Tween Scale(Transform& transform, float end, float duration) {
    return Scale(transform, Vec3(end), duration);
}
Tween ScaleX(Transform& transform, float end, float duration) {
    return OneAxis(transform, kLocalScale, 0, end, duration);
}
Tween ScaleY(Transform& transform, float end, float duration) {
    return OneAxis(transform, kLocalScale, 1, end, duration);
}
Tween ScaleZ(Transform& transform, float end, float duration) {
    return OneAxis(transform, kLocalScale, 2, end, duration);
}

// Needs RotationValue instead of a plain vector tween because the angles can wrap around and the
// axis modes multiply quaternions. The end angles are in world space.
Tween Rotate(Transform& transform, Vec3 endEuler, float duration, RotateMode mode) {
    Transform* t = &transform;
    return Bind(Manager().Custom(std::make_unique<RotationValue>([t] { return t->rotation(); },
                                                                 [t](Quat q) { t->SetRotation(q); },
                                                                 endEuler, mode),
                                 duration),
                transform);
}

// Same value class on the local rotation. WorldAxisAdd therefore turns about the parent's axes
// here, not those of the world.
Tween LocalRotate(Transform& transform, Vec3 endEuler, float duration, RotateMode mode) {
    Transform* t = &transform;
    return Bind(Manager().Custom(std::make_unique<RotationValue>(
                                     [t] { return t->localRotation(); },
                                     [t](Quat q) { t->SetLocalRotation(q); }, endEuler, mode),
                                 duration),
                transform);
}

// Shakes the local position, so the object can be carried along by its parent meanwhile. The
// single strength is the length of the first offset, whatever its direction.
Tween ShakePosition(Transform& transform, float duration, float strength, int vibrato,
                    float randomness, bool snapping, bool fadeOut) {
    ShakeDef def;
    def.duration = duration;
    def.strength = strength;
    def.vibrato = vibrato;
    def.randomness = randomness;
    def.snapping = snapping;
    def.fadeOut = fadeOut;
    return Bind(
        Manager().Shake(Getter(transform, kLocalPosition), Setter(transform, kLocalPosition), def),
        transform);
}

Tween ShakePosition(Transform& transform, float duration, Vec3 strength, int vibrato,
                    float randomness, bool snapping, bool fadeOut) {
    ShakeDef def;
    def.duration = duration;
    // Makes Shake ignore the single strength and use the vector: its length sets the reach and
    // each component limits its own axis. A strength of (0.3, 0, 0) moves the object along x only.
    def.hasAxisStrength = true;
    def.axisStrength = strength;
    def.vibrato = vibrato;
    def.randomness = randomness;
    def.snapping = snapping;
    def.fadeOut = fadeOut;
    return Bind(
        Manager().Shake(Getter(transform, kLocalPosition), Setter(transform, kLocalPosition), def),
        transform);
}

// Takes no snapping argument, so that setting keeps the default of ShakeDef.
Tween ShakeRotation(Transform& transform, float duration, float strength, int vibrato,
                    float randomness, bool fadeOut) {
    ShakeDef def;
    def.duration = duration;
    def.strength = strength;
    def.vibrato = vibrato;
    def.randomness = randomness;
    def.fadeOut = fadeOut;
    return ShakeRotationWith(transform, def);
}

// Here the vector limits the turn per axis: (0, 0, 15) changes only the z angle, by at most 15
// either way.
Tween ShakeRotation(Transform& transform, float duration, Vec3 strength, int vibrato,
                    float randomness, bool fadeOut) {
    ShakeDef def;
    def.duration = duration;
    def.hasAxisStrength = true;
    def.axisStrength = strength;
    def.vibrato = vibrato;
    def.randomness = randomness;
    def.fadeOut = fadeOut;
    return ShakeRotationWith(transform, def);
}

// The punch is added to the current scale and not multiplied with it: 0.2 on an axis at scale 1
// peaks at 1.2 and then settles back to 1.
Tween PunchScale(Transform& transform, Vec3 punch, float duration, int vibrato, float elasticity) {
    PunchDef def;
    def.duration = duration;
    def.punch = punch;
    def.vibrato = vibrato;
    def.elasticity = elasticity;
    return Bind(
        Manager().Punch(Getter(transform, kLocalScale), Setter(transform, kLocalScale), def),
        transform);
}

// The owner is not what gets written; it only decides how long the tween may call the two
// functions. Whatever they capture must live at least as long as the owner.
Tween Value(Object& owner, std::function<float()> getter, std::function<void(float)> setter,
            float end, float duration) {
    return Bind(Manager().To(std::move(getter), std::move(setter), end, duration), owner);
}

Tween Value(Object& owner, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
            float duration) {
    return Bind(Manager().To(std::move(getter), std::move(setter), end, duration), owner);
}

Tween Value(Object& owner, std::function<Color()> getter, std::function<void(Color)> setter,
            Color end, float duration) {
    return Bind(Manager().To(std::move(getter), std::move(setter), end, duration), owner);
}

// Tweens the alpha alone, where the Color form of Value is given a whole end colour. The getter
// must return the present colour, because its r, g and b are written back on each update.
Tween Fade(Object& owner, std::function<Color()> getter, std::function<void(Color)> setter,
           float alpha, float duration) {
    return Bind(
        Manager().Custom(std::make_unique<AlphaValue>(std::move(getter), std::move(setter), alpha),
                         duration),
        owner);
}

}  // namespace engine::tween
