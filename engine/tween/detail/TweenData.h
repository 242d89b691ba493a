#pragma once
// The state of one tween or sequence inside its TweenManager. Internal to the tween module.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/tween/detail/TweenValue.h"

namespace engine::detail {

// One entry of a sequence's timeline: a nested tween (by slot of the manager's table) or a
// callback.
struct SequenceItem {
    static constexpr std::uint32_t kNoChild = 0xffffffffu;
    float start = 0;  // [s] on the sequence's timeline
    std::uint32_t child = kNoChild;
    TweenCallback callback;
};

struct TweenData {
    bool isSequence = false;
    bool isKilled = false;  // marked; removed (and OnKill run) at the end of the pass
    bool isNested = false;  // owned and driven by a sequence
    bool isStarted = false;
    bool isComplete = false;
    bool isPaused = false;
    bool playPending = true;  // OnPlay is due at the next update
    bool isRelative = false;
    bool ignoreTimeScale = false;
    bool autoKill = true;
    bool targetLost = false;      // the target died: nothing more is written or called
    bool stoppedByError = false;  // stopped because the target threw; OnKill still runs

    Ease ease = kDefaultEase;
    float overshoot = kDefaultOvershoot;
    float period = kDefaultPeriod;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    float duration = 0;  // one loop [s]
    float delay = 0;
    float elapsedDelay = 0;
    double elapsed = 0;  // played over all loops [s]; set through SetElapsed
    // Cache of floor(elapsed / duration) and where that loop began, so that a frame inside
    // the same loop needs no division.
    int loopIndex = 0;
    double loopStart = 0;

    std::unique_ptr<TweenValue> value;  // null for sequences
    TweenTarget target;

    TweenCallback onStart;
    TweenCallback onPlay;
    TweenCallback onUpdate;
    TweenCallback onStepComplete;
    TweenCallback onComplete;
    TweenCallback onKill;

    // Sequences: the timeline and where its playhead was last applied.
    std::vector<SequenceItem> items;
    float lastInsert = 0;
    float playhead = 0;
    int playheadLoop = 0;
    bool playheadPlaced = false;
};

}  // namespace engine::detail
