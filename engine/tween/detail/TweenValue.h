#pragma once
// How a tween reads and writes the value it animates. Internal to the tween module: the
// shortcuts of engine/tween build their value kinds on it.

namespace engine::detail {

// Where the tween stands when it writes its value.
struct TweenPoint {
    float eased = 0;     // the ease's factor at `time`
    float time = 0;      // time into the loop [s], already mirrored for a backwards yoyo loop
    float duration = 0;  // length of one loop [s]
    int loop = 0;        // loops completed before this one (counts incremental loops)
};

class TweenValue {
  public:
    virtual ~TweenValue() = default;
    // Reads the start value from the target and fixes the change (end value plus start for
    // a relative tween). Called once, when the tween starts playing.
    virtual void Start(bool isRelative) = 0;
    // Writes the value at `point`. `incremental` is true for incremental loops, whose start
    // moves by one change per completed loop.
    virtual void Write(const TweenPoint& point, bool incremental) = 0;
};

}  // namespace engine::detail
