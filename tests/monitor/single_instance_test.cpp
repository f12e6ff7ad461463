// The per-user single-instance guard of the Qt programs.
#include "single_instance.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(SingleInstance, OneRunningInstancePerProgram)
{
    auto first = std::make_unique<morv::SingleInstance>("guardtest");
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(first->lockPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    {
        morv::SingleInstance second("guardtest");
        EXPECT_TRUE(second.isRunning());
        // Another program has its own lock.
        morv::SingleInstance other("guardtest-other");
        EXPECT_FALSE(other.isRunning());
    }
    // The second start left the first's lock alone.
    const QString lock = first->lockPath();
    EXPECT_TRUE(QFile::exists(lock));
    first.reset();
    EXPECT_FALSE(QFile::exists(lock));
    morv::SingleInstance again("guardtest");
    EXPECT_FALSE(again.isRunning());
}

TEST(SingleInstance, TheLockOfACrashedInstanceIsTakenOver)
{
    const pid_t child = fork();
    if (child == 0) {
        // Takes the lock and dies without letting go of it.
        morv::SingleInstance crashed("guardtest-crash");
        _exit(crashed.isRunning() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    morv::SingleInstance next("guardtest-crash");
    EXPECT_TRUE(QFile::exists(next.lockPath()));
    EXPECT_FALSE(next.isRunning());
}

}  // namespace
