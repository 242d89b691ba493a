#pragma once
// Runs a piece of a test in a child process that the system kills, as it ends a game: the
// child gets SIGKILL (from inside `work`, or from `work`'s last line), so no destructor and no
// flush runs after it; what it committed to its files is all a next run finds.

#include <functional>

namespace testing_support {

// Forks, runs `work` in the child and waits for it. The test fails unless the child ended by
// SIGKILL; a `work` that returns ends the child with exit status 3, which fails too.
void RunInKilledChild(const std::function<void()>& work);

}  // namespace testing_support
