// Input that any local user can write: the values in the shared memory and
// whatever object sits at the job's key.
#include "job_fixture.h"

#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

TEST(OutsideInput, PageCountAndCopiesAreBounded)
{
    struct Case { const char *model; const char *copies, *pages; bool refused; };
    const Case cases[] = {
        {"749d", "1", "100001", true},
        {"749d", "1000", "2", true},
        {"749d", "-3", "2", true},
        {"749d", "1", "-1", true},
        {"749d", "2147483647", "2147483647", true},
        {"847d", "1", "100001", true},    // refused with the printer locked
        {"847d", "1000", "2", true},
        {"749d", "999", "2", false},      // the largest values taken
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " copies " + c.copies + " pages " + c.pages);
        JobFixture job(c.model);
        job.pages(2, 100, 20);
        job.plan.copiesPosts = {c.copies};
        job.plan.pagesCount = c.pages;
        job.start();
        ASSERT_EQ(job.finish(30), 0) << job.bench.errText();
        EXPECT_EQ(job.hasMessageStartingWith("ERROR:"), c.refused) << job.bench.errText();
        EXPECT_EQ(job.printer.pages().size(), c.refused ? 0u : 2u);
        if (c.refused) {
            EXPECT_FALSE(job.hasMessageStartingWith("PAGE:"));
            EXPECT_EQ(job.printer.count("LockPrinter?") > 0, std::string(c.model) == "847d");
        }
        EXPECT_EQ(job.printer.count("UnlockPrinter?"), job.printer.count("LockPrinter?") > 0 ? 1u : 0u);
        EXPECT_FALSE(job.ipcLeft());
        job.converter->join();
        EXPECT_TRUE(job.printFiles().empty());
        EXPECT_EQ(job.bench.messages().back(), "INFO:打印机就绪\n");
    }
}

namespace {

// Objects that may sit at a job's key before the job starts.
void wrongShapedSet(key_t key) { semget(key, 3, IPC_CREAT | 0666); }
void neverInitialisedSet(key_t key) { semget(key, 9, IPC_CREAT | 0666); }
void undersizedSegment(key_t key) { shmget(key, 1000, IPC_CREAT | 0666); }
// A complete channel made by another user (needs root to play that user).
void anotherUsersSet(key_t key)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(1);
        int id = semget(key, 9, IPC_CREAT | 0666);
        unsigned short values[9] = {500, 0, 1, 1, 0, 1, 0, 1, 0};
        sembuf ops[2] = {{2, -1, 0}, {2, 1, 0}};   // stamps the set as initialised
        semctl(id, 0, SETALL, values);
        semop(id, ops, 2);
        _exit(id < 0 ? 1 : 0);
    }
    waitpid(pid, nullptr, 0);
}

bool objectAt(key_t key, bool set)
{
    return set ? semget(key, 0, 0) >= 0 : shmget(key, 0, 0) >= 0;
}

}  // namespace

TEST(OutsideInput, AnObjectAtTheJobsKeyThatIsNotItsChannelEndsTheJobCleanly)
{
    struct Case { const char *what; void (*make)(key_t); bool filterFirst; bool setRemains; };
    const Case cases[] = {
        {"a set of another shape", wrongShapedSet, false, true},
        {"a set whose initialisation never finished", neverInitialisedSet, false, true},
        {"a segment smaller than the channel", undersizedSegment, false, false},
        {"a segment smaller than the channel, filter first", undersizedSegment, true, false},
        {"another user's set", anotherUsersSet, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.make == anotherUsersSet && geteuid() != 0)
            continue;   // only root can play another user here
        JobFixture job("749d");
        job.pages(1);
        c.make(job.plan.key);
        ASSERT_TRUE(objectAt(job.plan.key, true) || objectAt(job.plan.key, false));
        job.start(c.filterFirst);
        ASSERT_EQ(job.finish(30), 0) << job.bench.errText();
        EXPECT_TRUE(job.hasMessageStartingWith("ERROR:")) << job.bench.errText();
        EXPECT_EQ(job.printer.count("LockPrinter?"), 0u);
        EXPECT_TRUE(job.printer.pages().empty());
        job.converter->join();
        EXPECT_TRUE(job.converter->failed());
        // Neither side left a half-made set of its own behind.
        EXPECT_EQ(objectAt(job.plan.key, true), c.setRemains);
        EXPECT_EQ(job.bench.messages().back(), "INFO:打印机就绪\n");
    }
}

// Every local user can write the state files.  One blown up to gigabytes
// (sparse, so it costs its writer nothing) is not read, let alone rewritten,
// by the job: its updates are skipped and the job prints.
TEST(OutsideInput, AnOversizedStateFileIsNotReadAndTheJobPrints)
{
    const long long size = 2LL << 30;
    for (const char *file : {"duplexFlagInfo_qzpdouble", "PrinterState_qzpdouble"}) {
        SCOPED_TRACE(file);
        JobFixture job;
        job.pages(2, 100, 20);
        const std::string path = job.bin + file;
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        EXPECT_EQ(job.printer.pages().size(), 2u);
        EXPECT_FALSE(job.hasMessageStartingWith("ERROR:")) << job.bench.errText();
        EXPECT_EQ(job.bench.messages().back(), "INFO:打印机就绪\n");
        const std::string refused = "reading " + path + " failed: errno=" + std::to_string(EFBIG) + " "
                                    + std::strerror(EFBIG) + "; not rewritten";
        EXPECT_NE(job.bench.errText().find(refused), std::string::npos) << job.bench.errText();
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, size);
        EXPECT_LT(st.st_blocks * 512LL, 1LL << 20);   // still sparse: nothing written into it
    }
}
