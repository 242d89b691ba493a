/*
 * Keeps suspended coroutine frames in a list of heap-allocated entries and resumes each one when
 * its wait is over. Start takes a frame over and runs it to its first wait, where the awaiter
 * writes the wait into the promise and OnSuspend stamps it with the current frame and phase. The
 * three resume passes share ResumeWhere, which tests those stamps through a Due function. A
 * routine ends in two steps: Kill destroys the frame and marks the entry dead, and Compact erases
 * dead entries once no resume is under way. SetNow has to come before a pass, because waits are
 * measured against its values.
 */
#include "engine/coroutine/Coroutine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/log/Log.h"

namespace engine {

struct CoroutineScheduler::Entry {
    Coroutine::Handle handle;
    std::uint64_t id = 0;
    OwnerId owner = 0;
    std::uint64_t parentId = 0;  // the routine that waits for this one, if any
    bool running = false;        // inside resume() right now
    bool stopRequested = false;  // stopped while running; destroyed when it next suspends
    bool dead = false;           // frame destroyed; slot removed at the next compaction
};

// The frame held so far is destroyed before the new one is taken; without the self check, a move
// onto itself would destroy the frame it keeps.
Coroutine& Coroutine::operator=(Coroutine&& other) noexcept {
    if (this != &other) {
        if (handle) {
            handle.destroy();
        }
        handle = other.handle;
        other.handle = nullptr;
    }
    return *this;
}

// Release empties the handle, so a frame handed to the scheduler is not destroyed a second time
// here.
Coroutine::~Coroutine() {
    if (handle) {
        handle.destroy();
    }
}

bool Coroutine::await_suspend(std::coroutine_handle<promise_type> parent) {
    CoroutineScheduler* scheduler = parent.promise().scheduler;
    if (scheduler == nullptr) {
        log::Error("[Coroutine] a routine awaited another outside a scheduler");
        // Returning false lets the parent go on at once. The child's body never runs, and its
        // frame goes with the awaited Coroutine.
        return false;
    }
    // true: the parent stays suspended until the child finishes.
    return scheduler->StartChild(parent, std::move(*this));
}

namespace detail {

void WaitAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) {
    RoutinePromise& promise = h.promise();
    promise.wait = kind;
    promise.predicate = std::move(predicate);
    promise.waitUntil = seconds;  // made absolute by the scheduler
    if (promise.scheduler != nullptr) {
        promise.scheduler->OnSuspend(promise);
    }
}

// Rethrows to learn the exception's type. Because it returns normally, the routine goes on to its
// final suspend point and counts as done, so a parent waiting for it is resumed as after an
// ordinary end.
void RoutinePromise::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error(std::string("[Coroutine] a routine threw and was stopped: ") + e.what());
    } catch (...) {
        log::Error("[Coroutine] a routine threw and was stopped");
    }
}

}  // namespace detail

CoroutineScheduler::CoroutineScheduler() = default;

CoroutineScheduler::~CoroutineScheduler() {
    StopAll();
}

void CoroutineScheduler::SetNow(std::int64_t frameNumber, double scaled, double real) {
    frame = frameNumber;
    scaledTime = scaled;
    realTime = real;
}

// Turns a relative wait into a deadline: 0.5 seconds begun at scaled time 10.25 gives waitUntil
// 10.75. The frame and phase stamps keep the wait from ending in the pass or frame that began it.
void CoroutineScheduler::OnSuspend(detail::RoutinePromise& promise) {
    promise.suspendFrame = frame;
    promise.suspendPhase = phase;
    if (promise.wait == WaitKind::ScaledSeconds) {
        promise.waitUntil += scaledTime;
    } else if (promise.wait == WaitKind::RealSeconds) {
        promise.waitUntil += realTime;
    }
}

RoutineId CoroutineScheduler::Start(Coroutine routine, OwnerId owner) {
    if (!routine.IsValid()) {
        return {};
    }
    auto entry = std::make_unique<Entry>();
    entry->handle = routine.Release();
    // Ids count up from 1, which leaves 0 free to mean no routine and no parent.
    entry->id = nextId++;
    entry->owner = owner;
    entry->handle.promise().scheduler = this;
    entry->handle.promise().id = entry->id;
    Entry& ref = *entry;
    entries.push_back(std::move(entry));
    const std::uint64_t id = ref.id;
    Resume(ref);
    return IsRunning(RoutineId{id}) ? RoutineId{id} : RoutineId{};
}

// Runs the child inside the parent's await_suspend. The result tells the parent whether to stay
// suspended, so a child that ends at once is reported by false and not through Finish, which would
// try to resume a parent still marked running.
bool CoroutineScheduler::StartChild(Coroutine::Handle parent, Coroutine child) {
    Entry* parentEntry = Find(parent.promise().id);
    if (parentEntry == nullptr || !child.IsValid()) {
        return false;
    }
    auto entry = std::make_unique<Entry>();
    entry->handle = child.Release();
    entry->id = nextId++;
    entry->owner = parentEntry->owner;
    entry->parentId = parentEntry->id;
    entry->handle.promise().scheduler = this;
    entry->handle.promise().id = entry->id;
    const std::uint64_t childId = entry->id;
    // Kill follows this link down to the child, and Finish checks it before waking the parent.
    parent.promise().wait = WaitKind::Child;
    parent.promise().childId = childId;
    Entry& ref = *entry;
    entries.push_back(std::move(entry));
    ++resumeDepth;
    ref.running = true;
    ref.handle.resume();
    ref.running = false;
    --resumeDepth;
    if (ref.stopRequested) {
        Kill(ref);
        return true;  // the parent was stopped with it
    }
    if (ref.handle.done()) {
        Kill(ref);
        parent.promise().wait = WaitKind::None;
        return false;  // finished at once: the parent goes on without suspending
    }
    return true;
}

CoroutineScheduler::Entry* CoroutineScheduler::Find(std::uint64_t id) const {
    for (const auto& entry : entries) {
        if (entry && !entry->dead && entry->id == id) {
            return entry.get();
        }
    }
    return nullptr;
}

// True for a suspended routine too: it asks whether the entry is alive, not whether its running
// flag is set.
bool CoroutineScheduler::IsRunning(RoutineId id) const {
    return Find(id.value) != nullptr;
}

int CoroutineScheduler::RunningCount() const {
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e && !e->dead; }));
}

void CoroutineScheduler::Resume(Entry& entry) {
    const std::uint64_t id = entry.id;
    // Cleared first, because the resumed body writes its next wait into the same fields; a
    // leftover Child kind would send Kill after an old child id.
    entry.handle.promise().wait = WaitKind::None;
    entry.handle.promise().predicate = nullptr;
    ++resumeDepth;
    entry.running = true;
    entry.handle.resume();
    --resumeDepth;
    // The entries vector may have grown, but entries are heap nodes: `entry` is still valid.
    entry.running = false;
    // Tested before done(), so a routine stopped while running does not wake its parent even if it
    // reached its end.
    if (entry.stopRequested) {
        Kill(entry);
        return;
    }
    if (entry.handle.done()) {
        Finish(entry);
    }
    (void)id;
}

// A routine ran to its end: wake the routine waiting for it, if any.
void CoroutineScheduler::Finish(Entry& entry) {
    const std::uint64_t parentId = entry.parentId;
    // The child's frame and locals are gone before the parent continues. Resuming the parent may
    // finish it as well, so one call can climb several levels.
    Kill(entry);
    if (parentId == 0) {
        return;
    }
    Entry* parent = Find(parentId);
    if (parent != nullptr && !parent->running && parent->handle.promise().wait == WaitKind::Child) {
        Resume(*parent);
    }
}

void CoroutineScheduler::Kill(Entry& entry) {
    if (entry.dead) {
        return;
    }
    // Destroying a coroutine that is not suspended is undefined behaviour, so a running one is
    // only marked, and whoever resumed it kills it afterwards.
    if (entry.running) {
        entry.stopRequested = true;
        return;
    }
    // Set before destroy(), so destructors of the routine's locals that call back into the
    // scheduler no longer find this entry.
    entry.dead = true;
    // Read now, since the promise lives inside the frame about to be destroyed.
    const std::uint64_t childId =
        entry.handle.promise().wait == WaitKind::Child ? entry.handle.promise().childId : 0;
    entry.handle.destroy();
    entry.handle = nullptr;
    if (childId != 0) {
        if (Entry* child = Find(childId)) {
            child->parentId = 0;
            Kill(*child);
        }
    }
}

// Takes down the whole chain. If A waits for B and B for C, stopping B kills B, then C through B's
// childId, then A through parentId. An unknown id stops nothing.
void CoroutineScheduler::Stop(RoutineId id) {
    if (Entry* entry = Find(id.value)) {
        // Stopping a child also stops the routine that waits for it.
        std::uint64_t parentId = entry->parentId;
        Kill(*entry);
        while (parentId != 0) {
            Entry* parent = Find(parentId);
            if (parent == nullptr) {
                break;
            }
            parentId = parent->parentId;
            Kill(*parent);
        }
    }
    Compact();
}

void CoroutineScheduler::StopAllOf(OwnerId owner) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry* entry = entries[i].get();
        if (entry && !entry->dead && entry->owner == owner) {
            Kill(*entry);
        }
    }
    Compact();
}

void CoroutineScheduler::StopAll() {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry* entry = entries[i].get();
        if (entry && !entry->dead) {
            Kill(*entry);
        }
    }
    Compact();
}

void CoroutineScheduler::Compact() {
    // Erasing now could free an entry that a Resume further up the stack still uses.
    if (resumeDepth > 0) {
        return;  // entries are being walked; the walk compacts when it ends
    }
    std::erase_if(entries, [](const auto& e) { return !e || e->dead; });
}

bool CoroutineScheduler::DueAfterUpdate(const CoroutineScheduler& s,
                                        const detail::RoutinePromise& p) {
    // A wait begun in frame 7 is refused in frame 7 and can end from frame 8 on, even one of zero
    // seconds.
    if (p.suspendFrame >= s.frame) {
        return false;  // never in the frame the wait began
    }
    switch (p.wait) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::ScaledSeconds:
            return s.scaledTime >= p.waitUntil;
        case WaitKind::RealSeconds:
            return s.realTime >= p.waitUntil;
        case WaitKind::Predicate:
            // An empty predicate counts as true, so such a wait ends in the next frame.
            return !p.predicate || p.predicate();
        default:
            return false;
    }
}

// If the pass raised phase from 4 to 5, a wait stamped 4 is due, while one begun during this pass
// is stamped 5 and stays for a later one.
bool CoroutineScheduler::DueFixed(const CoroutineScheduler& s, const detail::RoutinePromise& p) {
    return p.wait == WaitKind::FixedStep && p.suspendPhase != s.phase;
}

bool CoroutineScheduler::DueEndOfFrame(const CoroutineScheduler& s,
                                       const detail::RoutinePromise& p) {
    return p.wait == WaitKind::EndOfFrame && p.suspendPhase != s.phase;
}

void CoroutineScheduler::ResumeWhere(bool (*due)(const CoroutineScheduler&,
                                                 const detail::RoutinePromise&)) {
    ++phase;
    // Routines started during this walk are not visited: they already ran up to their wait.
    const std::size_t count = entries.size();
    // Holds off Compact during the walk, so the vector cannot shrink and indices below count stay
    // valid.
    ++resumeDepth;
    for (std::size_t i = 0; i < count; ++i) {
        Entry* entry = entries[i].get();
        if (entry == nullptr || entry->dead || entry->running) {
            continue;
        }
        if (due(*this, entry->handle.promise())) {
            Resume(*entry);
        }
    }
    --resumeDepth;
    Compact();
}

void CoroutineScheduler::ResumeFrame() {
    ResumeWhere(&DueAfterUpdate);
}
void CoroutineScheduler::ResumeFixedStep() {
    ResumeWhere(&DueFixed);
}
void CoroutineScheduler::ResumeEndOfFrame() {
    ResumeWhere(&DueEndOfFrame);
}

}  // namespace engine
