#pragma once
// The tween library: values animated over time by an ease curve, sequences of tweens and
// delayed calls.
//
// A TweenManager owns every tween and advances them in `Update`, once per frame. Game code
// holds a `Tween`, a small handle (manager, slot index, generation) that every operation
// checks: once a tween is killed its handle goes stale, and every call on it does nothing.
//
// Timing, as the game relies on it:
// - A tween reads its start value when it starts playing (its first update after the delay),
//   not when it is created; a relative tween adds its end value to that start value.
// - Each update advances by the scaled frame time, or by the unscaled time for tweens that
//   ignore the time scale. A frame whose time is ~0 does not advance a tween.
// - Callbacks of one update run in this order: OnStart (first play), OnPlay, the value is
//   written, OnUpdate, OnStepComplete (once per loop finished), OnComplete (last loop).
//   A finished tween is then killed; OnKill runs when it is removed, at the end of the pass.
// - A tween whose target no longer exists stops quietly: nothing is read or written and no
//   callback of it runs again (not OnComplete, not OnKill), since they may reach into the
//   destroyed object; nothing is logged.
// - A callback that throws is logged as a warning and the update carries on.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/Ease.h"
#include "engine/tween/Fwd.h"

namespace engine {

namespace detail {
struct TweenData;
class TweenValue;
}  // namespace detail

// Restart: every loop starts again from the start value. Yoyo: odd loops play backwards (the
// ease mirrored in time). Incremental: every loop adds the change again (a sequence has no
// change of its own and restarts instead).
enum class LoopType { Restart, Yoyo, Incremental };

using TweenCallback = std::function<void()>;

// A shake: the value swings around its start in a zigzag of random directions and comes back.
// Segments: max(2, trunc(vibrato * duration)); with fadeOut later segments are longer and
// wider swings come first (the size drops by strength / segments per segment). Each swing
// turns by 180 degrees plus a random angle in [-randomness, randomness] in the x-y plane, and
// is then turned about +y by another random angle in that range, so it reaches z too.
struct ShakeDef {
    float duration = 0;  // [s]; <= 0 creates no tween
    float strength = 1;  // size of the first swing
    // When set, the swings are sized by the vector's length and each axis is clamped to its
    // own component (a zero component keeps that axis still).
    bool hasAxisStrength = false;
    glm::vec3 axisStrength{1.0f};
    int vibrato = 10;       // swings per second
    float randomness = 90;  // [deg]
    bool snapping = false;  // write whole numbers
    bool fadeOut = true;
    bool keepToPlane = false;  // no turn about +y: the swings stay in x-y (camera shakes)
};

// A punch: the value is pushed by `punch`, springs back past its start and settles, over
// max(2, trunc(vibrato * duration)) segments of growing length, each eased OutQuad.
struct PunchDef {
    float duration = 0;  // [s]; <= 0 creates no tween
    glm::vec3 punch{0.0f};
    int vibrato = 10;
    float elasticity = 1;  // 0: no swing back past the start; 1: as far back as forward
};

// What a tween animates. `key` identifies the target for TweenManager::KillAll (any stable
// address: the object, the component); `isAlive` tells whether the target still exists and
// is asked before every write (empty: always alive).
struct TweenTarget {
    const void* key = nullptr;
    std::function<bool()> isAlive;
};

class Tween {
  public:
    Tween() = default;

    // False for the empty handle and once the tween has been killed.
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    bool IsPlaying() const;   // active, not paused and not complete
    bool IsComplete() const;  // reached the end of its last loop (kept only without auto-kill)
    bool IsSequence() const;
    // Length [s] of one loop, or of all loops (infinity for endless loops); delay excluded.
    float Duration(bool includeLoops = true) const;
    // Time played [s] within the current loop, or since the start over all loops.
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const;

    // Settings; each returns the handle so that calls chain. On a stale handle they do nothing.
    // A Flash-family ease set without an overshoot truncates the tween's overshoot to a whole
    // number of flashes (the default 1.70158 becomes 1, which makes Flash linear).
    Tween SetEase(Ease ease) const;
    Tween SetEase(Ease ease, float overshoot) const;
    Tween SetEase(Ease ease, float overshoot, float period) const;
    // loops -1: endless; 0 counts as 1, below -1 as -1.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // Waited in the tween's own time base before it starts; ignored once it has started.
    Tween SetDelay(float seconds) const;
    Tween SetRelative(bool isRelative = true) const;
    Tween SetIgnoreTimeScale(bool ignore = true) const;  // advance on unscaled time
    // With auto-kill off a finished tween stays (complete, at its end value) until killed.
    Tween SetAutoKill(bool autoKill) const;
    Tween SetTarget(TweenTarget target) const;

    // Callbacks; each replaces the previous one of its kind.
    Tween OnStart(TweenCallback callback) const;
    Tween OnPlay(TweenCallback callback) const;
    Tween OnUpdate(TweenCallback callback) const;
    Tween OnStepComplete(TweenCallback callback) const;
    Tween OnComplete(TweenCallback callback) const;
    Tween OnKill(TweenCallback callback) const;

    // Sequences only, before the sequence first plays. A nested tween loses its auto-kill
    // and delay (the delay is added to its place), endless loops become a very large count,
    // and it can no longer be controlled on its own.
    Tween Append(Tween child) const;  // at the current end
    Tween Join(Tween child) const;    // at the start of the item placed last
    Tween Insert(float at, Tween child) const;
    Tween AppendInterval(float seconds) const;
    Tween PrependInterval(float seconds) const;
    Tween AppendCallback(TweenCallback callback) const;
    Tween InsertCallback(float at, TweenCallback callback) const;

    // Stops the tween where it is (OnKill, no OnComplete). With `complete`, first jumps to
    // the end and runs OnComplete, unless its loops are endless. During the manager's update
    // the tween is only marked and removed at the end of the pass.
    void Kill(bool complete = false) const;
    // Jumps to the end of the last loop (OnComplete); endless tweens cannot complete.
    void Complete() const;
    void Pause() const;
    void Play() const;  // resumes a paused tween; OnPlay runs at its next update

    TweenManager* Manager() const { return manager; }
    friend bool operator==(const Tween& a, const Tween& b) {
        return a.manager == b.manager && a.index == b.index && a.generation == b.generation;
    }

  private:
    friend class TweenManager;
    Tween(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
        : manager(manager), index(index), generation(generation) {}
    detail::TweenData* Data() const;

    TweenManager* manager = nullptr;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no tween
};

class TweenManager {
  public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Value tweens through a getter (read once, when the tween starts) and a setter (called
    // with `start + change * ease` on every update). A duration <= 0 finishes at the first
    // update.
    Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
             float duration);
    Tween To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
             glm::vec2 end, float duration);
    Tween To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
             glm::vec3 end, float duration);
    Tween To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
             glm::vec4 end, float duration);
    // One component (0 x, 1 y, 2 z) of a vector; the others are read again on every update,
    // so changes made to them meanwhile are kept.
    Tween ToAxis(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, int axis,
                 float end, float duration);
    // A tween of a value kind of this module's own (rotations, shakes, punches): see
    // engine/tween/detail/TweenValue.h.
    Tween Custom(std::unique_ptr<detail::TweenValue> value, float duration);

    // Shakes and punches add their offsets to the value read at the start; the tween's own
    // ease does not apply (shake segments are linear, punch segments OutQuad). The random
    // directions come from the manager's generator (see SetRandomSeed).
    Tween Shake(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                const ShakeDef& def);
    Tween Punch(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                const PunchDef& def);
    // Reseeds the generator behind shakes; the same seed gives the same shakes.
    void SetRandomSeed(std::uint64_t seed);

    // An empty sequence; fill it with Tween::Append and friends.
    Tween Sequence();
    // Calls `callback` once `delay` [s] has passed; by default on unscaled time.
    Tween DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale = true);

    // Advances every tween by one frame: scaled [s] for normal tweens, unscaled [s] for tweens
    // that ignore the time scale. Tweens created during the pass start with the next one.
    void Update(float scaledDelta, float unscaledDelta);

    // Kills every tween whose target key is `key` (nested tweens belong to their sequence and
    // are left alone). Returns how many were killed.
    int KillAll(const void* key, bool complete = false);
    int KillAll(bool complete = false);
    // Tweens and sequences alive at top level (nested ones count with their sequence).
    int ActiveCount() const;

  private:
    friend class Tween;
    float RandomRange(float a, float b);  // uniform between a and b (either order)
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
