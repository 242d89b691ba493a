/*
 * Forks a child for the work, while the parent waits and reads from the wait status how the child
 * ended.
 */
#include "tests/support/KilledChild.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

void RunInKilledChild(const std::function<void()>& work) {
    const pid_t child = fork();
    ASSERT_NE(child, -1) << "fork failed";
    if (child == 0) {
        work();
        // _exit skips the exit handlers and the stdio buffers inherited from the parent, which
        // exit would run and flush a second time.
        _exit(3);  // `work` should have been killed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child should have died by SIGKILL; status " << status;
}

}  // namespace testing_support
