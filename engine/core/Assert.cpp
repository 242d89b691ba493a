#include "engine/core/Assert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace engine {
namespace {

void AbortWithMessage(const AssertFailure& failure) {
    std::fprintf(stderr, "assertion failed: %s\n  check: %s\n  at: %s:%d\n", failure.message,
                 failure.condition, failure.file, failure.line);
    std::fflush(stderr);
    std::abort();
}

std::atomic<AssertHandler> handler{&AbortWithMessage};

// The first caller fixes the main thread; `capturedAtLoad` makes that the thread that loads
// the engine, before main() and before any other thread exists.
std::thread::id MainThreadId() {
    static const std::thread::id id = std::this_thread::get_id();
    return id;
}
[[maybe_unused]] const std::thread::id capturedAtLoad = MainThreadId();

}  // namespace

AssertHandler SetAssertHandler(AssertHandler next) {
    return handler.exchange(next != nullptr ? next : &AbortWithMessage);
}

bool IsMainThread() {
    return std::this_thread::get_id() == MainThreadId();
}

namespace detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    handler.load()(AssertFailure{condition, message, file, line});
}

}  // namespace detail
}  // namespace engine
