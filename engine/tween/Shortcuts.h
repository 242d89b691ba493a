#pragma once
// Tweens of engine objects, run by the current world: its frame loop advances them once per
// frame, after the coroutines and before LateUpdate.
//
// Every shortcut binds its tween to the object it animates: the tween reads and writes the
// object only while it exists, stops quietly once it is destroyed (no value written, no
// callback), and `Kill(object)` finds it. Positions are in metres, angles in degrees.
//
//     tween::LocalMoveY(text.transform(), 1.3f, 0.2f).SetEase(Ease::Flash).SetRelative();
//     tween::DelayedCall(0.5f, [ref = Ref(this)] { if (ref) ref->Hide(); });

#include <functional>

#include "engine/core/Fwd.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

// The current world's tweens (a world must exist).
TweenManager& Manager();

// The target of a tween that animates `owner`: keyed by its address, alive while it exists.
TweenTarget TargetOf(Object& owner);

// Kills every tween whose target is `target` (as passed to the shortcut that made it).
int Kill(Object& target, bool complete = false);

Tween Sequence();
// Calls `callback` after `delay` [s]; by default on real time, unaffected by the time scale.
Tween DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale = true);

// --- Transform ---------------------------------------------------------------------------
Tween Move(Transform& transform, Vec3 end, float duration);  // world position
Tween MoveX(Transform& transform, float end, float duration);
Tween MoveY(Transform& transform, float end, float duration);
Tween MoveZ(Transform& transform, float end, float duration);
Tween LocalMove(Transform& transform, Vec3 end, float duration);
// One axis of the local position; the other two are read every update, so changes made to
// them meanwhile are kept.
Tween LocalMoveX(Transform& transform, float end, float duration);
Tween LocalMoveY(Transform& transform, float end, float duration);
Tween LocalMoveZ(Transform& transform, float end, float duration);
Tween Scale(Transform& transform, Vec3 end, float duration);   // local scale
Tween Scale(Transform& transform, float end, float duration);  // (end, end, end)
Tween ScaleX(Transform& transform, float end, float duration);
Tween ScaleY(Transform& transform, float end, float duration);
Tween ScaleZ(Transform& transform, float end, float duration);

// Fast: the end angles are taken modulo 360 and each axis turns the shorter way (at most 180
// degrees). FastBeyond360: the change is end - start as given (720 turns twice).
// LocalAxisAdd / WorldAxisAdd: `end` is a turn added to the start rotation about the local /
// world axes.
enum class RotateMode { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };
// The start is the current rotation's Euler angles (each in [0, 360)).
Tween Rotate(Transform& transform, Vec3 endEuler, float duration,
             RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& transform, Vec3 endEuler, float duration,
                  RotateMode mode = RotateMode::Fast);

// Shakes of the local position and local Euler angles (see ShakeDef); duration <= 0 makes
// none (a warning and an empty handle).
Tween ShakePosition(Transform& transform, float duration, float strength = 1, int vibrato = 10,
                    float randomness = 90, bool snapping = false, bool fadeOut = true);
Tween ShakePosition(Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                    float randomness = 90, bool snapping = false, bool fadeOut = true);
Tween ShakeRotation(Transform& transform, float duration, float strength = 90, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween ShakeRotation(Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
// Punch of the local scale (see PunchDef).
Tween PunchScale(Transform& transform, Vec3 punch, float duration, int vibrato = 10,
                 float elasticity = 1);

// --- Values of any object -----------------------------------------------------------------
// For the fields of components (a slider's value, a canvas group's alpha, a colour): the
// getter and setter are called only while `owner` exists.
Tween Value(Object& owner, std::function<float()> getter, std::function<void(float)> setter,
            float end, float duration);
Tween Value(Object& owner, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
            float duration);
Tween Value(Object& owner, std::function<Color()> getter, std::function<void(Color)> setter,
            Color end, float duration);
// Only the alpha of a colour: r, g and b are read every update and written back unchanged.
// Graphics (sprites, images, texts) build their fade on this.
Tween Fade(Object& owner, std::function<Color()> getter, std::function<void(Color)> setter,
           float alpha, float duration);

}  // namespace engine::tween
