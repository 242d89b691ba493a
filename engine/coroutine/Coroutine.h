#pragma once
// Timed routines on C++20 coroutines.
//
// A routine is a function returning `Coroutine` that co_awaits one of the waits below:
//
//     Coroutine Blink(Ref<SpriteRenderer> sprite) {
//         for (int i = 0; i < 3; ++i) {
//             co_await WaitForSecondsRealtime{0.1f};
//             if (!sprite) co_return;
//         }
//     }
//     component.StartCoroutine(Blink(sprite));
//
// A started routine runs at once up to its first wait. It belongs to the component that
// started it and is stopped for good when that component's object is deactivated or destroyed,
// or by StopCoroutine / StopAllCoroutines; a stopped routine never resumes, and its frame (with
// its locals) is destroyed.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class CoroutineScheduler;
namespace detail {
struct RoutinePromise;
}

// What a suspended routine waits for.
enum class WaitKind : std::uint8_t {
    None,
    NextFrame,      // after the Updates of the next frame
    EndOfFrame,     // after rendering of the current frame
    FixedStep,      // after the next fixed step and its physics
    ScaledSeconds,  // scaled time; resumes after Update, never in the frame it began
    RealSeconds,    // real time, unaffected by the time scale
    Predicate,      // checked after every Update from the next frame on
    Child,          // another routine, until it finishes
};

// The return type of a routine. Move-only; a routine that is never started is destroyed with it.
class [[nodiscard]] Coroutine {
  public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : handle(h) {}
    Coroutine(Coroutine&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    Coroutine& operator=(Coroutine&& other) noexcept;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine();

    bool IsValid() const { return static_cast<bool>(handle); }
    // Hands the frame to the scheduler; the Coroutine is empty afterwards.
    Handle Release() {
        Handle h = handle;
        handle = nullptr;
        return h;
    }

    // `co_await Child()` inside a routine runs the child and resumes when it finishes.
    bool await_ready() const noexcept { return !handle; }
    bool await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

  private:
    Handle handle;
};

// A started routine, for StopCoroutine. Zero is none.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(RoutineId, RoutineId) = default;
};

namespace detail {

struct WaitAwaiter {
    explicit WaitAwaiter(WaitKind k, double s = 0, std::function<bool()> p = nullptr)
        : kind(k), seconds(s), predicate(std::move(p)) {}
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h);
    void await_resume() const noexcept {}
};

struct RoutinePromise {
    CoroutineScheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    WaitKind wait = WaitKind::None;
    double waitUntil = 0;            // [s] for the seconds waits
    std::int64_t suspendFrame = 0;   // frame in which the wait began
    std::uint64_t suspendPhase = 0;  // phase serial in which the wait began
    std::function<bool()> predicate;
    std::uint64_t childId = 0;

    Coroutine get_return_object() { return Coroutine(Coroutine::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
};

}  // namespace detail

// The waits a routine can co_await.
inline detail::WaitAwaiter NextFrame() {
    return detail::WaitAwaiter(WaitKind::NextFrame);
}
inline detail::WaitAwaiter EndOfFrame() {
    return detail::WaitAwaiter(WaitKind::EndOfFrame);
}
inline detail::WaitAwaiter NextFixedStep() {
    return detail::WaitAwaiter(WaitKind::FixedStep);
}
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
    return detail::WaitAwaiter(WaitKind::ScaledSeconds, seconds);
}
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return detail::WaitAwaiter(WaitKind::RealSeconds, seconds);
}
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return detail::WaitAwaiter(WaitKind::Predicate, 0, std::move(predicate));
}

// Runs the routines of one world. The frame loop calls the Resume* functions at their points of
// the frame and tells the scheduler the current frame and times before each.
class CoroutineScheduler {
  public:
    using OwnerId = std::uint64_t;

    CoroutineScheduler();
    ~CoroutineScheduler();
    CoroutineScheduler(const CoroutineScheduler&) = delete;
    CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;

    // Runs the routine up to its first wait. Returns none when it finished at once.
    RoutineId Start(Coroutine routine, OwnerId owner);
    // Stops the routine (and any child it waits for). Safe from inside the routine itself.
    void Stop(RoutineId id);
    void StopAllOf(OwnerId owner);
    void StopAll();

    void SetNow(std::int64_t frame, double scaledTime, double realTime);
    void ResumeFrame();       // next-frame, seconds and predicate waits
    void ResumeFixedStep();   // fixed-step waits
    void ResumeEndOfFrame();  // end-of-frame waits

    int RunningCount() const;
    bool IsRunning(RoutineId id) const;

    // Used by the awaiters.
    void OnSuspend(detail::RoutinePromise& promise);
    bool StartChild(Coroutine::Handle parent, Coroutine child);

  private:
    struct Entry;
    Entry* Find(std::uint64_t id) const;
    void Resume(Entry& entry);
    void Finish(Entry& entry);
    void Kill(Entry& entry);
    void ResumeWhere(bool (*due)(const CoroutineScheduler&, const detail::RoutinePromise&));
    void Compact();
    static bool DueAfterUpdate(const CoroutineScheduler& s, const detail::RoutinePromise& p);
    static bool DueFixed(const CoroutineScheduler& s, const detail::RoutinePromise& p);
    static bool DueEndOfFrame(const CoroutineScheduler& s, const detail::RoutinePromise& p);

    std::vector<std::unique_ptr<Entry>> entries;
    std::uint64_t nextId = 1;
    std::uint64_t phase = 1;
    std::int64_t frame = 0;
    double scaledTime = 0;
    double realTime = 0;
    int resumeDepth = 0;
};

}  // namespace engine
