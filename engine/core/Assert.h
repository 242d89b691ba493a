#pragma once
// The engine's one assertion, for programmer errors only: a stale or foreign handle used where
// a live one is required, a call off the main thread, a broken invariant. Outside input (files,
// replies, settings) never reaches it; that gets a clear error and the program goes on.
//
// On in the Dev and Asan builds, off in Release (NDEBUG), where the condition is not evaluated.
// A failure calls the handler, by default one that prints the message, the condition and the
// place to stderr and aborts. Tests may set a handler that records and returns; execution then
// carries on after the failed check.

#include <string>

#if defined(NDEBUG)
#define VANTREL_ASSERTS_ENABLED 0
#else
#define VANTREL_ASSERTS_ENABLED 1
#endif

namespace engine {

struct AssertFailure {
    const char* condition;  // the source text of the failed check
    const char* message;
    const char* file;
    int line;
};

using AssertHandler = void (*)(const AssertFailure& failure);

// Replaces the handler and returns the previous one; nullptr restores the default.
AssertHandler SetAssertHandler(AssertHandler handler);

// Whether the caller runs on the main thread: the one that started the process.
bool IsMainThread();

namespace detail {
void AssertFailed(const char* condition, const char* message, const char* file, int line);
inline void AssertFailed(const char* condition, const std::string& message, const char* file,
                         int line) {
    AssertFailed(condition, message.c_str(), file, line);
}
}  // namespace detail

}  // namespace engine

#if VANTREL_ASSERTS_ENABLED
// `message` is evaluated only when the check fails.
#define VANTREL_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0)    \
                 : ::engine::detail::AssertFailed(#condition, (message), __FILE__, __LINE__))
#else
#define VANTREL_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif

// The engine's scene, tables and systems are not thread-safe: they belong to the main thread.
#define VANTREL_ASSERT_MAIN_THREAD(what) \
    VANTREL_ASSERT(::engine::IsMainThread(), what " must be called on the main thread")
