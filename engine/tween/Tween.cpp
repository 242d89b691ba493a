/*
 * Stores and runs tweens: a plain tween moves a value from where it stands to an end through a
 * getter and a setter, while a sequence moves a playhead that drives nested tweens and callbacks.
 * A Tween is only a slot and a generation, looked up again on each call, and the data sits in
 * TweenManager::Impl. Update leads through Advance (delay, start) to Goto (time, loops,
 * callbacks), which ends in WriteValue or, for a sequence, in ApplySequence, from where Sweep and
 * PlaceChild lead back to Goto for the children. While `busy` is above zero a kill only sets a
 * flag; Flush later frees the slots and runs OnKill. A sequence has to be built before it starts,
 * and from then on it controls the tweens inside it.
 */
#include "engine/tween/Tween.h"

#include <climits>
#include <cmath>
#include <exception>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/HandleTable.h"
#include "engine/log/Log.h"
#include "engine/tween/detail/TweenData.h"

namespace engine {

using detail::SequenceItem;
using detail::TweenData;
using detail::TweenPoint;
using detail::TweenValue;

namespace {

// A frame shorter than this does not advance a tween.
constexpr float kMinDelta = 1e-6f;

// Interpolates a plain value: start + change * factor, per component.
template <class T>
class PlainValue final : public TweenValue {
  public:
    PlainValue(std::function<T()> getter, std::function<void(T)> setter, T end)
        : getter(std::move(getter)), setter(std::move(setter)), end(end) {}

    // Runs once, when the tween first plays, so the start is the value at that moment and not at
    // creation. With a start of 3 and an end of 5 the change is 2; a relative tween takes the 5 as
    // the change and ends at 8.
    void Start(bool isRelative) override {
        start = getter();
        change = isRelative ? end : end - start;
    }
    void Write(const TweenPoint& point, bool incremental) override {
        // Incremental loops build on each other: with start 0 and change 10, halfway through loop
        // 2 the factor is 2.5 and the value 25. Other loop types use the eased factor alone and
        // repeat the same range.
        const float factor =
            incremental ? static_cast<float>(point.loop) + point.eased : point.eased;
        setter(start + change * factor);
    }

  private:
    std::function<T()> getter;
    std::function<void(T)> setter;
    T end;
    T start{};
    T change{};
};

// One component of a vector; the other components are read back on every write.
class AxisValue final : public TweenValue {
  public:
    AxisValue(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, int axis,
              float end)
        : getter(std::move(getter)), setter(std::move(setter)), axis(axis), end(end) {}

    void Start(bool isRelative) override {
        // The axis is used as an index without a check here; ToAxis has already refused anything
        // outside 0 to 2.
        start = getter()[axis];
        change = isRelative ? end : end - start;
    }
    void Write(const TweenPoint& point, bool incremental) override {
        const float factor =
            incremental ? static_cast<float>(point.loop) + point.eased : point.eased;
        // Reading the vector afresh lets two tweens drive different axes of one position in the
        // same frame without undoing each other.
        glm::vec3 v = getter();
        v[axis] = start + change * factor;
        setter(v);
    }

  private:
    std::function<glm::vec3()> getter;
    std::function<void(glm::vec3)> setter;
    int axis;
    float end;
    float start = 0;
    float change = 0;
};

// Runs a user callback so that an exception from it ends in a warning and does not leave the
// manager halfway through an update with `busy` still raised.
void Invoke(const TweenCallback& callback) {
    if (!callback) {
        return;
    }
    // A copy, so that a callback that replaces itself does not destroy the code it runs.
    TweenCallback call = callback;
    try {
        call();
    } catch (const std::exception& e) {
        log::Warning(std::string("[Tween] a callback failed: ") + e.what());
    } catch (...) {
        log::Warning("[Tween] a callback failed with an unknown exception");
    }
}

// Length over all loops in seconds. It is a double because a long loop count would cost a float
// its precision. Zero length is tested before the loop count, so an endless tween of no length
// gives 0 rather than infinity and can complete.
double FullDuration(const TweenData& t) {
    if (t.duration <= 0.0f) {
        return 0.0;
    }
    if (t.loops < 0) {
        return std::numeric_limits<double>::infinity();
    }
    return static_cast<double>(t.duration) * t.loops;
}

// Sets the total time and keeps the loop index and loop start in step with it. With a duration of
// 1, a time of 2.5 gives loop 2 starting at 2.0. The loop's range excludes its end, so a time of
// exactly 1.0 already belongs to loop 1.
void SetElapsed(TweenData& t, double to) {
    t.elapsed = to;
    if (t.duration <= 0.0f) {
        t.loopIndex = 0;
        t.loopStart = 0.0;
        return;
    }
    if (to >= t.loopStart && to < t.loopStart + t.duration) {
        return;  // still in the cached loop
    }
    // The cap keeps the cast to int in range for tweens that run for a huge number of loops.
    const double loops = std::min(std::floor(to / t.duration), double{INT_MAX - 1});
    t.loopIndex = static_cast<int>(loops);
    t.loopStart = loops * t.duration;
}

// Counts loops finished, which is what Goto compares before and after a move to know how many
// OnStepComplete calls are due. An endless tween can only be complete when it has no length, and
// then counts as one loop.
int CompletedLoops(const TweenData& t) {
    if (t.isComplete) {
        return t.loops < 0 ? 1 : t.loops;
    }
    return t.loopIndex;
}

// The loop being shown and the time into it. At the exact end of a loop the tween shows that
// loop's end, not the next loop's start.
void LoopAndTime(const TweenData& t, int& loop, float& time) {
    if (t.duration <= 0.0f) {
        loop = 0;
        time = 0.0f;
        return;
    }
    // A complete tween stands on the end of its last loop: 3 loops of 1 s give loop 2 at time 1,
    // although loopIndex has moved on to 3.
    if (t.isComplete) {
        loop = (t.loops < 0 ? 1 : t.loops) - 1;
        time = t.duration;
        return;
    }
    loop = t.loopIndex;
    time = static_cast<float>(t.elapsed - t.loopStart);
    // With a duration of 1 and 2.0 elapsed, the cached loop is 2 at time 0, so loop 1 at time 1 is
    // shown instead. Without this step the end value of a loop would be skipped whenever a frame
    // lands exactly on it.
    if (time <= 0.0f && loop > 0) {
        --loop;
        time = t.duration;
    }
    // Rounding, or the cap on the loop index in SetElapsed, can leave a time past the end of the
    // loop.
    if (time > t.duration) {
        time = t.duration;
    }
}

// A target without an isAlive function counts as alive, so tweens made without a target run until
// they complete or are killed.
bool TargetAlive(const TweenData& t) {
    return !t.target.isAlive || t.target.isAlive();
}

}  // namespace

namespace {

// What a Tween holds of its manager's table: the slot + 1 and its generation.
struct TweenHandle {
    // Slot + 1 leaves 0 free to mean no tween, so code that indexes the table with a handle must
    // subtract 1 first.
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

}  // namespace

// The manager's state and the whole playback logic. Entry points raise `busy`, work on TweenData
// references, lower it and call Flush; this keeps those references valid while callbacks create or
// kill tweens.
struct TweenManager::Impl {
    // The tweens by slot; each lives on the heap so that a reference to it survives the
    // table growing while callbacks create tweens.
    HandleTable<std::unique_ptr<TweenData>, TweenHandle> slots;
    std::vector<std::uint32_t> active;  // slots of the top-level tweens in creation order
    std::vector<std::uint32_t> scratch;
    // The fixed seed gives the same series of random numbers on each run until SetRandomSeed
    // changes it.
    std::mt19937_64 random{1};
    int busy = 0;  // > 0 while manager code runs callbacks: kills are only marked
    // Set whenever `active` holds a killed or newly nested tween; Flush does nothing to the list
    // unless it is set.
    bool needsCompaction = false;
    bool flushing = false;

    // A live tween not yet killed, or nullptr.
    TweenData* Lookup(std::uint32_t index, std::uint32_t generation) const {
        // A killed tween is hidden from handles at once, even though its slot is freed only at the
        // next Flush. The generation keeps an old handle from reaching a new tween in a reused
        // slot.
        const std::unique_ptr<TweenData>* t = slots.Find(TweenHandle{index, generation});
        return t != nullptr && !(*t)->isKilled ? t->get() : nullptr;
    }

    // A fresh tween's slot.
    std::uint32_t Allocate() {
        // A freed slot keeps its heap object, reset by Release, so a new one is made only the
        // first time a slot is used.
        const std::uint32_t index = slots.Allocate().index - 1;
        if (!slots[index]) {
            slots[index] = std::make_unique<TweenData>();
        }
        return index;
    }

    // Frees a slot and its nested tweens; their OnKill callbacks are appended to `onKills`.
    void Release(std::uint32_t index, std::vector<TweenCallback>& onKills, bool runCallbacks) {
        // The OnKill callback and the item list are moved out before the data is reset, since both
        // are needed afterwards. OnKill is collected, not called, because a callback could create
        // a tween and take the slot while this recursion is still running. It is dropped when the
        // target is gone, unless the tween was stopped by an error.
        TweenData& t = *slots[index];
        if (runCallbacks && (!t.targetLost || t.stoppedByError) && t.onKill) {
            onKills.push_back(std::move(t.onKill));
        }
        std::vector<SequenceItem> items = std::move(t.items);
        t = TweenData{};
        slots.FreeSlot(index);
        for (const SequenceItem& item : items) {
            if (item.child != SequenceItem::kNoChild) {
                Release(item.child, onKills, runCallbacks);
            }
        }
    }

    void MarkKilled(TweenData& t) {
        t.isKilled = true;
        needsCompaction = true;
    }

    // Stops a tween whose target is gone: nothing more is written or called for it.
    void LoseTarget(TweenData& t) {
        // A nested tween is only flagged: PlaceChild and Goto then pass over it, the rest of the
        // sequence plays on, and its slot is freed together with the sequence.
        t.targetLost = true;
        if (!t.isNested) {
            MarkKilled(t);
        }
    }

    // Stops a tween whose target threw while being read or written: a warning, no more
    // writes and no OnComplete, but the target still exists, so OnKill runs as for any kill.
    void StopOnError(TweenData& t, const char* what, const char* problem) {
        log::Warning(std::string("[Tween] stopped: ") + what + " failed: " + problem);
        // Set before LoseTarget so that Release can tell this case from a destroyed target and
        // still runs OnKill.
        t.stoppedByError = true;
        LoseTarget(t);
    }

    // Removes killed and newly nested tweens from the active list and runs OnKill.
    void Flush() {
        // Inside a callback or another Flush this returns at once; the outermost caller does the
        // work after its own pass, when no reference to a tween is in use.
        if (busy > 0 || flushing) {
            return;
        }
        flushing = true;
        // Raised so that a kill made by an OnKill callback only marks its tween and sets
        // needsCompaction, which gives the loop below another round.
        ++busy;
        std::vector<TweenCallback> onKills;
        while (needsCompaction) {
            needsCompaction = false;
            scratch.clear();
            std::size_t kept = 0;
            // Compacts in place and keeps creation order, which is also update order. A nested
            // tween leaves the list without being freed, as its sequence now owns it.
            for (std::uint32_t index : active) {
                TweenData& t = *slots[index];
                if (t.isKilled) {
                    scratch.push_back(index);
                } else if (!t.isNested) {
                    active[kept++] = index;
                }
            }
            active.resize(kept);
            std::vector<std::uint32_t> dead = scratch;
            for (std::uint32_t index : dead) {
                Release(index, onKills, true);
            }
            // OnKill runs only after all dead slots of this round are freed, so a callback sees
            // those tweens as gone and may create new ones.
            for (const TweenCallback& onKill : onKills) {
                Invoke(onKill);
            }
            onKills.clear();
        }
        --busy;
        flushing = false;
    }

    // Reads start values and runs OnStart. False when the tween could not start.
    bool StartTween(TweenData& t) {
        // Set first and not cleared again, even by Rewind, so the start value is read and OnStart
        // runs once in a tween's life. It also closes a sequence to changes before OnStart can try
        // to make them.
        t.isStarted = true;
        if (!TargetAlive(t)) {
            LoseTarget(t);
            return false;
        }
        if (t.value) {
            try {
                t.value->Start(t.isRelative);
            } catch (const std::exception& e) {
                StopOnError(t, "reading its start value", e.what());
                return false;
            } catch (...) {
                StopOnError(t, "reading its start value", "unknown exception");
                return false;
            }
        }
        // The start value has been read by now, so what OnStart writes to the target does not
        // change it. The callback may kill the tween, hence the check below.
        Invoke(t.onStart);
        return !t.isKilled;
    }

    // Writes the tween's value where it stands. False when it had to stop.
    bool WriteValue(TweenData& t) {
        if (!TargetAlive(t)) {
            LoseTarget(t);
            return false;
        }
        TweenPoint point;
        LoopAndTime(t, point.loop, point.time);
        // Odd yoyo loops run the time backwards, so the same ease curve is retraced: with a
        // duration of 2, time 0.5 of loop 1 is shown as 1.5.
        if (t.loopType == LoopType::Yoyo && point.loop % 2 != 0) {
            point.time = t.duration - point.time;
        }
        point.duration = t.duration;
        point.eased = EaseValue(t.ease, point.time, t.duration, t.overshoot, t.period);
        try {
            t.value->Write(point, t.loopType == LoopType::Incremental);
        } catch (const std::exception& e) {
            StopOnError(t, "writing its value", e.what());
            return false;
        } catch (...) {
            StopOnError(t, "writing its value", "unknown exception");
            return false;
        }
        return true;
    }

    // Moves a tween to `to` [s] over all loops, writes it and runs the callbacks due.
    // False when the tween stopped or was killed on the way.
    bool Goto(TweenData& t, double to) {
        // One step for plain tweens and sequences alike. However far the time jumps, a plain value
        // is written once, but OnStepComplete runs for each loop end passed: going from 0.5 to 2.5
        // with a duration of 1 calls it twice. Moving backwards calls it not at all.
        if (t.targetLost) {
            return false;
        }
        if (!TargetAlive(t)) {
            LoseTarget(t);
            return false;
        }
        const bool wasComplete = t.isComplete;
        const int loopsBefore = CompletedLoops(t);
        const double full = FullDuration(t);
        if (to < 0.0) {
            to = 0.0;
        }
        // Must be set before the value is written, because LoopAndTime and CompletedLoops read it.
        // A tween without length completes on its first step.
        t.isComplete = t.duration <= 0.0f || (t.loops >= 0 && to >= full);
        SetElapsed(t, t.isComplete ? full : to);
        const int loopsAfter = CompletedLoops(t);

        if (t.isSequence) {
            ApplySequence(t);
        } else if (!WriteValue(t)) {
            return false;
        }
        // Nested callbacks may have killed the sequence, so its own callbacks are held back from
        // here on.
        if (t.isKilled || t.targetLost) {
            return false;
        }
        Invoke(t.onUpdate);
        for (int i = loopsBefore; i < loopsAfter && !t.isKilled; ++i) {
            Invoke(t.onStepComplete);
        }
        if (t.isKilled) {
            return false;
        }
        // OnComplete runs only on the step that reaches the end, not on later calls for a tween
        // that already stands there. A nested tween is kept, since a looping or reversing sequence
        // needs it again.
        if (t.isComplete && !wasComplete) {
            Invoke(t.onComplete);
            if (t.autoKill && !t.isNested) {
                MarkKilled(t);
            }
        }
        return !t.isKilled;
    }

    // Puts a nested tween back at its start, without callbacks.
    void Rewind(TweenData& t) {
        if (!t.isStarted || t.targetLost) {
            return;
        }
        if (t.isSequence) {
            // Children go back last to first, so when several drive the same value, the start of
            // the earliest one is what remains.
            for (auto it = t.items.rbegin(); it != t.items.rend(); ++it) {
                if (it->child != SequenceItem::kNoChild) {
                    Rewind(*slots[it->child]);
                }
            }
            t.playhead = 0.0f;
            t.playheadLoop = 0;
            // Makes the next ApplySequence sweep from 0 with the start included, so callbacks
            // placed at 0 run again in the next pass.
            t.playheadPlaced = false;
        }
        t.isComplete = false;
        SetElapsed(t, 0.0);
        if (!t.isSequence && t.duration > 0.0f) {
            WriteValue(t);
        }
    }

    // Brings one nested tween to where the sequence's playhead `q` [s] puts it.
    void PlaceChild(const SequenceItem& item, float q) {
        TweenData& child = *slots[item.child];
        if (child.targetLost) {
            return;
        }
        // Time within the child: a child starting at 1.0 with a length of 0.5 is at 0.2 when the
        // playhead is at 1.2, and held at 0.5 when it is at 2.0.
        double local = static_cast<double>(q) - item.start;
        if (local < 0.0) {
            // The playhead is before this child. A child that has moved is put back; one not
            // reached yet is left alone, so its start value is read only when its turn comes.
            if (child.isStarted && (child.elapsed > 0.0 || child.isComplete)) {
                Rewind(child);
            }
            return;
        }
        const double full = FullDuration(child);
        if (local > full) {
            local = full;
        }
        bool moved = false;
        if (!child.isStarted) {
            if (!StartTween(child)) {
                return;
            }
            moved = true;
        }
        if (child.playPending) {
            child.playPending = false;
            Invoke(child.onPlay);
        }
        // A child that already stands where it should is skipped, so a finished one does not keep
        // overwriting a later tween of the same value. The other two conditions cover a child
        // without length, whose time is 0 both before and after: it still has to be written on its
        // start and again after a rewind.
        if (moved || local != child.elapsed || (local >= full && !child.isComplete)) {
            Goto(child, local);
        }
    }

    // Sweeps a sequence's playhead from `from` to `to` [s]: nested tweens follow it and the
    // callbacks passed on the way run (forwards in order, backwards in reverse order).
    // `includeFrom` also runs callbacks placed exactly at `from`.
    void Sweep(TweenData& seq, float from, float to, bool includeFrom) {
        // Forwards the range is open at `from` and closed at `to`. A callback at 1.0 runs in the
        // sweep from 0.5 to 1.0 and not again in the one from 1.0 to 1.5. Items are visited in the
        // order they were added, which need not be the order of their start times.
        if (to > from || (to == from && includeFrom)) {
            for (std::size_t i = 0; i < seq.items.size() && !seq.isKilled; ++i) {
                // The reference stays valid while callbacks run, because a started sequence
                // accepts no new items.
                const SequenceItem& item = seq.items[i];
                if (item.child == SequenceItem::kNoChild) {
                    const bool after = includeFrom ? item.start >= from : item.start > from;
                    if (after && item.start <= to) {
                        Invoke(item.callback);
                    }
                } else {
                    PlaceChild(item, to);
                }
            }
        } else if (to < from) {
            for (std::size_t i = seq.items.size(); i-- > 0 && !seq.isKilled;) {
                const SequenceItem& item = seq.items[i];
                if (item.child == SequenceItem::kNoChild) {
                    // Backwards the range is closed at `to` and open at `from`, so a callback at a
                    // yoyo turning point, already run on arrival, does not run twice.
                    if (item.start >= to && item.start < from) {
                        Invoke(item.callback);
                    }
                } else {
                    PlaceChild(item, to);
                }
            }
        }
    }

    // Turns the sequence's own time into a playhead position and sweeps there from the last one.
    // The ease applies to the playhead as a whole, on top of the eases of the children.
    void ApplySequence(TweenData& seq) {
        int loop = 0;
        float time = 0.0f;
        LoopAndTime(seq, loop, time);
        const bool backwards = seq.loopType == LoopType::Yoyo && loop % 2 != 0;
        const float d = seq.duration;
        const float easeTime = backwards ? d - time : time;
        const float p =
            d > 0.0f ? d * EaseValue(seq.ease, easeTime, d, seq.overshoot, seq.period) : 0.0f;
        if (!seq.playheadPlaced) {
            seq.playheadPlaced = true;
            Sweep(seq, 0.0f, p, true);
        } else if (loop != seq.playheadLoop) {
            if (seq.loopType == LoopType::Yoyo) {
                // Run to the turning point(s) passed since the last update, then on to p.
                int turns = loop - seq.playheadLoop;
                // Long jumps are cut to one or two turns with the same parity, so the final
                // direction is right: 5 turns become 1 and 4 become 2. Callbacks in the laps left
                // out do not run.
                if (turns > 2) {
                    turns = turns % 2 == 0 ? 2 : 1;
                }
                float at = seq.playhead;
                bool wasBackwards = seq.playheadLoop % 2 != 0;
                for (int i = 0; i < turns && !seq.isKilled; ++i) {
                    const float edge = wasBackwards ? 0.0f : d;
                    Sweep(seq, at, edge, false);
                    at = edge;
                    wasBackwards = !wasBackwards;
                }
                Sweep(seq, at, p, false);
            } else {
                // Finish the old loop, put every nested tween back at its start (last placed
                // first, so the earliest start values win), then play the new loop up to p.
                Sweep(seq, seq.playhead, d, false);
                for (auto it = seq.items.rbegin(); it != seq.items.rend(); ++it) {
                    if (it->child != SequenceItem::kNoChild) {
                        Rewind(*slots[it->child]);
                    }
                }
                Sweep(seq, 0.0f, p, true);
            }
        } else {
            Sweep(seq, seq.playhead, p, false);
        }
        seq.playhead = p;
        seq.playheadLoop = loop;
    }

    void Advance(TweenData& t, float dt) {
        // With a time scale of 0 nothing happens at all, not even OnUpdate.
        if (std::fabs(dt) < kMinDelta) {
            return;
        }
        if (t.elapsedDelay < t.delay) {
            // With a delay of 0.5 of which 0.4 has passed, a frame of 0.2 leaves 0.1 to play. The
            // start value is read only after the delay.
            t.elapsedDelay += dt;
            if (t.elapsedDelay < t.delay) {
                return;
            }
            dt = t.elapsedDelay - t.delay;  // the rest of the frame plays
            t.elapsedDelay = t.delay;
        }
        if (!t.isStarted && !StartTween(t)) {
            return;
        }
        if (t.playPending) {
            t.playPending = false;
            Invoke(t.onPlay);
            if (t.isKilled) {
                return;
            }
        }
        Goto(t, t.elapsed + dt);
    }

    // Runs `t` to its end; endless tweens cannot complete.
    void CompleteTween(TweenData& t) {
        // An endless tween is refused because its full duration is infinite; one without length
        // has an end and may pass.
        if (t.isComplete || t.targetLost || (t.loops < 0 && t.duration > 0.0f)) {
            return;
        }
        // Skips what is left of the delay, then starts the tween if needed, so the start value
        // exists before the end is written.
        t.elapsedDelay = t.delay;
        if (!t.isStarted && !StartTween(t)) {
            return;
        }
        Goto(t, FullDuration(t));
    }

    void Kill(TweenData& t, bool complete) {
        // Completing runs user callbacks, so `busy` keeps `t` from being freed under this code.
        // Completion may already have marked the tween through autoKill. Called from within
        // another callback, the Flush at the end leaves the freeing to the outer caller.
        ++busy;
        if (complete) {
            CompleteTween(t);
        }
        if (!t.isKilled) {
            MarkKilled(t);
        }
        --busy;
        Flush();
    }

    Tween Create(TweenManager* owner, std::unique_ptr<TweenValue> value, float duration,
                 bool isSequence) {
        const std::uint32_t index = Allocate();
        TweenData& t = *slots[index];
        t.value = std::move(value);
        // Negative durations become 0, and so does NaN, since the comparison is then false.
        t.duration = duration > 0.0f ? duration : 0.0f;
        t.isSequence = isSequence;
        if (isSequence) {
            // Any other default would bend the timeline and shift the times at which children
            // start.
            t.ease = Ease::Linear;
        }
        active.push_back(index);
        const TweenHandle handle = slots.HandleOf(index);
        return Tween(owner, handle.index, handle.generation);
    }

    // Places `child` on the timeline of `seq` at `at` [s]; false when it cannot be nested.
    bool Nest(TweenData& seq, std::uint32_t seqIndex, const Tween& child, float at) {
        if (!seq.isSequence) {
            log::Warning("[Tween] only a sequence can hold other tweens");
            return false;
        }
        // Start times are fixed once the playhead moves, and Sweep holds references into the item
        // list.
        if (seq.isStarted) {
            log::Warning("[Tween] a sequence cannot change once it has started");
            return false;
        }
        VANTREL_ASSERT(child.manager == nullptr || child.manager->impl.get() == this,
                       "a tween of another manager cannot join this sequence");
        TweenData* c = Lookup(child.index, child.generation);
        if (c == nullptr || child.index == seqIndex) {
            log::Warning("[Tween] cannot add a killed tween or a sequence to itself");
            return false;
        }
        if (c->isNested || c->isStarted) {
            log::Warning("[Tween] cannot add a tween that already plays or sits in a sequence");
            return false;
        }
        if (c->loops < 0) {
            log::Warning("[Tween] an endless tween inside a sequence loops a very large count");
            // The sequence needs a finite length, which an endless child would not give it.
            c->loops = INT_MAX;
        }
        // The child's delay becomes part of its place on the timeline, because PlaceChild looks
        // only at the item's start. Placed at 1.0 with a delay of 0.2, it starts at 1.2.
        at += c->delay;
        c->delay = 0.0f;
        c->elapsedDelay = 0.0f;
        c->autoKill = false;
        c->isNested = true;
        // The child stays in `active` until the next Flush; Update and the kill loops pass over it
        // by its isNested flag.
        needsCompaction = true;
        SequenceItem item;
        item.start = at;
        item.child = child.index - 1;
        seq.items.push_back(std::move(item));
        const double end = static_cast<double>(at) + FullDuration(*c);
        // The sequence grows to cover the child's last loop and does not shrink for a shorter one.
        // The cap keeps the cast to float in range.
        if (end > seq.duration) {
            seq.duration =
                static_cast<float>(std::min(end, double{std::numeric_limits<float>::max()}));
        }
        return true;
    }
};

// --- Tween -------------------------------------------------------------------------------

TweenData* Tween::Data() const {
    // Null for an empty handle and for a killed tween. The pointer is good only until the next
    // Flush, so callers fetch it anew and do not store it.
    if (manager == nullptr) {
        return nullptr;
    }
    return manager->impl->Lookup(index, generation);
}

namespace {

// Control of a nested tween goes through its sequence.
bool RefuseNested(const TweenData* t, const char* what) {
    // A null tween is not refused here, so callers test for null themselves.
    if (t != nullptr && t->isNested) {
        log::Warning(std::string("[Tween] ") + what + " on a tween inside a sequence is ignored");
        return true;
    }
    return false;
}

}  // namespace

bool Tween::IsActive() const {
    return Data() != nullptr;
}

bool Tween::IsPlaying() const {
    const TweenData* t = Data();
    // A tween still waiting out its delay counts as playing.
    return t != nullptr && !t->isPaused && !t->isComplete;
}

bool Tween::IsComplete() const {
    const TweenData* t = Data();
    return t != nullptr && t->isComplete;
}

bool Tween::IsSequence() const {
    const TweenData* t = Data();
    return t != nullptr && t->isSequence;
}

float Tween::Duration(bool includeLoops) const {
    const TweenData* t = Data();
    if (t == nullptr) {
        return 0.0f;
    }
    if (!includeLoops) {
        return t->duration;
    }
    if (t->loops < 0) {
        return std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(FullDuration(*t));
}

float Tween::Elapsed(bool includeLoops) const {
    const TweenData* t = Data();
    if (t == nullptr) {
        return 0.0f;
    }
    if (includeLoops) {
        return static_cast<float>(t->elapsed);
    }
    int loop = 0;
    float time = 0.0f;
    // At the end of a loop this gives the full duration rather than 0, matching the value shown.
    LoopAndTime(*t, loop, time);
    return time;
}

int Tween::CompletedLoops() const {
    const TweenData* t = Data();
    return t == nullptr ? 0 : engine::CompletedLoops(*t);
}

Tween Tween::SetEase(Ease ease) const {
    if (TweenData* t = Data()) {
        t->ease = ease;
        if (IsFlashEase(ease)) {
            // Drops the fraction of the stored overshoot, so 1.7 becomes 1. The overloads that are
            // given an overshoot keep it as passed.
            t->overshoot = std::trunc(t->overshoot);
        }
    }
    return *this;
}

Tween Tween::SetEase(Ease ease, float overshoot) const {
    if (TweenData* t = Data()) {
        t->ease = ease;
        t->overshoot = overshoot;
    }
    return *this;
}

Tween Tween::SetEase(Ease ease, float overshoot, float period) const {
    if (TweenData* t = Data()) {
        t->ease = ease;
        t->overshoot = overshoot;
        t->period = period;
    }
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    TweenData* t = Data();
    // Refused for a nested tween because its length over all loops was already counted into the
    // sequence by Nest.
    if (t == nullptr || RefuseNested(t, "SetLoops")) {
        return *this;
    }
    if (loops == 0) {
        loops = 1;
    } else if (loops < -1) {
        loops = -1;
    }
    t->loops = loops;
    t->loopType = type;
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    TweenData* t = Data();
    if (t == nullptr || RefuseNested(t, "SetDelay") || t->isStarted) {
        return *this;  // a delay means nothing once the tween plays
    }
    t->delay = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween Tween::SetRelative(bool isRelative) const {
    if (TweenData* t = Data()) {
        t->isRelative = isRelative;
    }
    return *this;
}

Tween Tween::SetIgnoreTimeScale(bool ignore) const {
    TweenData* t = Data();
    // A nested tween has no clock of its own; it follows the playhead of its sequence.
    if (t != nullptr && !RefuseNested(t, "SetIgnoreTimeScale")) {
        t->ignoreTimeScale = ignore;
    }
    return *this;
}

Tween Tween::SetAutoKill(bool autoKill) const {
    TweenData* t = Data();
    if (t != nullptr && !RefuseNested(t, "SetAutoKill")) {
        // With this off, a complete tween keeps its slot and its handle stays valid until it is
        // killed.
        t->autoKill = autoKill;
    }
    return *this;
}

Tween Tween::SetTarget(TweenTarget target) const {
    if (TweenData* t = Data()) {
        t->target = std::move(target);
    }
    return *this;
}

Tween Tween::OnStart(TweenCallback callback) const {
    if (TweenData* t = Data()) {
        t->onStart = std::move(callback);
    }
    return *this;
}

Tween Tween::OnPlay(TweenCallback callback) const {
    if (TweenData* t = Data()) {
        t->onPlay = std::move(callback);
    }
    return *this;
}

Tween Tween::OnUpdate(TweenCallback callback) const {
    if (TweenData* t = Data()) {
        t->onUpdate = std::move(callback);
    }
    return *this;
}

Tween Tween::OnStepComplete(TweenCallback callback) const {
    if (TweenData* t = Data()) {
        t->onStepComplete = std::move(callback);
    }
    return *this;
}

Tween Tween::OnComplete(TweenCallback callback) const {
    if (TweenData* t = Data()) {
        t->onComplete = std::move(callback);
    }
    return *this;
}

Tween Tween::OnKill(TweenCallback callback) const {
    if (TweenData* t = Data()) {
        t->onKill = std::move(callback);
    }
    return *this;
}

Tween Tween::Append(Tween child) const {
    if (TweenData* t = Data()) {
        // The end is read before nesting, as Nest extends it. Remembering this place lets Join
        // start the next tween beside this one: after an Append at 1.0, a joined tween is placed
        // at 1.0 too, whatever delay the appended one had.
        const float at = t->duration;
        if (manager->impl->Nest(*t, index, child, at)) {
            t->lastInsert = at;
        }
    }
    return *this;
}

Tween Tween::Join(Tween child) const {
    if (TweenData* t = Data()) {
        manager->impl->Nest(*t, index, child, t->lastInsert);
    }
    return *this;
}

Tween Tween::Insert(float at, Tween child) const {
    if (TweenData* t = Data()) {
        at = at > 0.0f ? at : 0.0f;
        if (manager->impl->Nest(*t, index, child, at)) {
            t->lastInsert = at;
        }
    }
    return *this;
}

Tween Tween::AppendInterval(float seconds) const {
    TweenData* t = Data();
    if (t == nullptr || !t->isSequence || t->isStarted || seconds <= 0.0f) {
        return *this;
    }
    // No item is stored; moving the end is enough, because the next Append starts from there.
    t->duration += seconds;
    return *this;
}

Tween Tween::PrependInterval(float seconds) const {
    TweenData* t = Data();
    if (t == nullptr || !t->isSequence || t->isStarted || seconds <= 0.0f) {
        return *this;
    }
    // The whole timeline moves later, including the place Join uses, so tweens joined afterwards
    // still line up with the last one inserted.
    for (SequenceItem& item : t->items) {
        item.start += seconds;
    }
    t->lastInsert += seconds;
    t->duration += seconds;
    return *this;
}

Tween Tween::AppendCallback(TweenCallback callback) const {
    if (TweenData* t = Data()) {
        // The place for Join is left as it was, so a Join after a callback still goes beside the
        // last tween.
        InsertCallback(t->duration, std::move(callback));
    }
    return *this;
}

Tween Tween::InsertCallback(float at, TweenCallback callback) const {
    TweenData* t = Data();
    if (t == nullptr || !t->isSequence || t->isStarted) {
        log::Warning("[Tween] callbacks go into a sequence that has not started");
        return *this;
    }
    SequenceItem item;
    item.start = at > 0.0f ? at : 0.0f;
    item.callback = std::move(callback);
    // A callback beyond the end extends the sequence, since the playhead would not reach it
    // otherwise.
    if (item.start > t->duration) {
        t->duration = item.start;
    }
    t->items.push_back(std::move(item));
    return *this;
}

void Tween::Kill(bool complete) const {
    TweenData* t = Data();
    if (t == nullptr || RefuseNested(t, "Kill")) {
        return;
    }
    manager->impl->Kill(*t, complete);
}

void Tween::Complete() const {
    TweenData* t = Data();
    if (t == nullptr || RefuseNested(t, "Complete")) {
        return;
    }
    TweenManager::Impl& impl = *manager->impl;
    // Holds off freeing while OnComplete and the other callbacks run; with autoKill on, the tween
    // is then released by the Flush below.
    ++impl.busy;
    impl.CompleteTween(*t);
    --impl.busy;
    impl.Flush();
}

void Tween::Pause() const {
    TweenData* t = Data();
    if (t != nullptr && !RefuseNested(t, "Pause")) {
        t->isPaused = true;
    }
}

void Tween::Play() const {
    TweenData* t = Data();
    // OnPlay is asked for only when the tween really was paused, and runs at its next advance, not
    // here.
    if (t != nullptr && !RefuseNested(t, "Play") && t->isPaused) {
        t->isPaused = false;
        t->playPending = true;
    }
}

// --- TweenManager --------------------------------------------------------------------------

TweenManager::TweenManager() : impl(std::make_unique<Impl>()) {}

TweenManager::~TweenManager() {
    // The owner is going away: free everything without running callbacks into it.
    std::vector<TweenCallback> ignored;
    for (std::uint32_t index : impl->active) {
        // Nested tweens are freed through their sequence. One whose sequence was released earlier
        // in this loop has had its data reset, so the slot test is what prevents a second release.
        if (impl->slots.IsLiveSlot(index) && !impl->slots[index]->isNested) {
            impl->Release(index, ignored, false);
        }
    }
}

Tween TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                       float duration) {
    // Nothing is read here; the getter is first called when the tween starts in a later update or
    // is completed by hand.
    return impl->Create(
        this, std::make_unique<PlainValue<float>>(std::move(getter), std::move(setter), end),
        duration, false);
}

Tween TweenManager::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                       glm::vec2 end, float duration) {
    return impl->Create(
        this, std::make_unique<PlainValue<glm::vec2>>(std::move(getter), std::move(setter), end),
        duration, false);
}

Tween TweenManager::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                       glm::vec3 end, float duration) {
    return impl->Create(
        this, std::make_unique<PlainValue<glm::vec3>>(std::move(getter), std::move(setter), end),
        duration, false);
}

Tween TweenManager::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                       glm::vec4 end, float duration) {
    return impl->Create(
        this, std::make_unique<PlainValue<glm::vec4>>(std::move(getter), std::move(setter), end),
        duration, false);
}

Tween TweenManager::ToAxis(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                           int axis, float end, float duration) {
    if (axis < 0 || axis > 2) {
        log::Error("[Tween] axis " + std::to_string(axis) + " is not 0 (x), 1 (y) or 2 (z)");
        // The empty handle lets the caller's chain of setters go on without effect.
        return {};
    }
    return impl->Create(
        this, std::make_unique<AxisValue>(std::move(getter), std::move(setter), axis, end),
        duration, false);
}

Tween TweenManager::Custom(std::unique_ptr<TweenValue> value, float duration) {
    // WriteValue uses the value without a check, so a null one must not get as far as a tween.
    if (!value) {
        return {};
    }
    return impl->Create(this, std::move(value), duration, false);
}

Tween TweenManager::Sequence() {
    return impl->Create(this, nullptr, 0.0f, true);
}

Tween TweenManager::DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale) {
    // An empty sequence serves as the timer. A delay of 0 or less adds no interval, so the
    // callback runs at the first update that advances it, not within this call. No target is set,
    // so the callback must itself check what it uses.
    return Sequence()
        .AppendInterval(delay)
        .OnComplete(std::move(callback))
        .SetIgnoreTimeScale(ignoreTimeScale);
}

void TweenManager::SetRandomSeed(std::uint64_t seed) {
    impl->random.seed(seed);
}

// Both ends can come up: the shift leaves 0 to 16777215, which is divided by 16777215.
float TweenManager::RandomRange(float a, float b) {
    // 24 bits of the generator give every float step in [0, 1] the same chance.
    const float u = static_cast<float>(impl->random() >> 40) / static_cast<float>((1u << 24) - 1);
    return a + (b - a) * u;
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    VANTREL_ASSERT_MAIN_THREAD("TweenManager::Update");
    ++impl->busy;
    // Tweens created by callbacks during this pass are appended and wait for the next one.
    const std::size_t count = impl->active.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The slot is read by index each time because `active` may grow and move during callbacks.
        // It cannot shrink, as Flush waits for `busy` to drop.
        TweenData& t = *impl->slots[impl->active[i]];
        if (t.isKilled || t.isNested || t.isPaused || t.isComplete) {
            continue;
        }
        impl->Advance(t, t.ignoreTimeScale ? unscaledDelta : scaledDelta);
    }
    --impl->busy;
    impl->Flush();
}

int TweenManager::KillAll(const void* key, bool complete) {
    int killed = 0;
    ++impl->busy;
    for (std::size_t i = 0; i < impl->active.size(); ++i) {
        TweenData& t = *impl->slots[impl->active[i]];
        // A null key matches nothing, so tweens without a target are not killed together by
        // accident. Only top-level tweens are compared; a child with this key stays in its
        // sequence.
        if (!t.isKilled && !t.isNested && t.target.key == key && key != nullptr) {
            impl->Kill(t, complete);
            ++killed;
        }
    }
    --impl->busy;
    impl->Flush();
    return killed;
}

int TweenManager::KillAll(bool complete) {
    int killed = 0;
    ++impl->busy;
    // The size is read on each round, so tweens created by completion callbacks in this loop are
    // killed too. OnKill callbacks wait for the Flush at the end, so what they create survives.
    for (std::size_t i = 0; i < impl->active.size(); ++i) {
        TweenData& t = *impl->slots[impl->active[i]];
        if (!t.isKilled && !t.isNested) {
            impl->Kill(t, complete);
            ++killed;
        }
    }
    --impl->busy;
    impl->Flush();
    return killed;
}

int TweenManager::ActiveCount() const {
    int count = 0;
    for (std::uint32_t index : impl->active) {
        const TweenData& t = *impl->slots[index];
        // The list may still hold killed or nested tweens waiting for a Flush. Paused tweens, and
        // complete ones kept with autoKill off, are counted.
        if (!t.isKilled && !t.isNested) {
            ++count;
        }
    }
    return count;
}

}  // namespace engine
