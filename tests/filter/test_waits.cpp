// Waits that must end: the turn-over line of a long queue name, locks held
// by somebody else, a converter that is gone, long two-sided jobs and a
// printer stream that does not take data.
#include "job_fixture.h"
#include "turnover.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

bool contains(const std::string &s, const std::string &part) { return s.find(part) != std::string::npos; }

}  // namespace

TEST(Waits, TurnOverOfAQueueWithTheLongestNameIsSeen)
{
    JobFixture job("749d");
    job.pages(2, 100, 20);
    job.run.queue = std::string(127, 'Q');   // the longest queue name CUPS allows
    job.run.options = "PageSize=A4 Resolution=600dpi Duplex=DuplexTumble";
    TurnOverUser user(job.bin + "duplexFlagInfo_qzpdouble", job.jobId);
    job.start();
    ASSERT_EQ(job.finish(30), 0) << job.bench.errText();
    EXPECT_EQ(user.requestSeen(), "4444");
    EXPECT_EQ(job.printer.pages().size(), 2u);
    EXPECT_TRUE(contains(job.bench.errText(), "turn-over confirmed"));
}

namespace {

// Another process that holds a file's lock, as `flock <file> sleep inf`
// does; constructed once it has the lock.
class LockHolder {
public:
    explicit LockHolder(const std::string &path)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            // --no-fork: the holder is this very process, which the
            // destructor ends.
            execl("/usr/bin/flock", "flock", "--no-fork", "-s", path.c_str(), "sh", "-c", "echo locked; exec sleep 100000",
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char buf[16] = {};
        locked_ = read(out[0], buf, sizeof buf - 1) > 0 && std::string(buf) == "locked\n";
        close(out[0]);
    }
    ~LockHolder()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

size_t countOf(const std::string &s, const std::string &part)
{
    size_t n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(Waits, FilesHeldByAnotherProcessAreSkippedAndTheJobPrints)
{
    for (const char *model : {"749d", "847d"}) {
        SCOPED_TRACE(model);
        JobFixture job(model);
        job.pages(2, 100, 20);
        const char *files[] = {"PrinterState_qzpdouble", "duplexFlagInfo_qzpdouble", "qzpdouble_print_log"};
        std::vector<std::unique_ptr<LockHolder>> holders;
        for (const char *f : files) {
            holders.push_back(std::make_unique<LockHolder>(job.bin + f));
            ASSERT_TRUE(holders.back()->locked()) << f;
        }
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        EXPECT_EQ(job.printer.pages().size(), 2u);
        EXPECT_EQ(job.printer.count("UnlockPrinter?"), 1u);
        const std::string err = job.bench.errText();
        // One wait per state file, then single tries only.
        for (const char *f : {"PrinterState_qzpdouble", "duplexFlagInfo_qzpdouble"}) {
            EXPECT_EQ(countOf(err, std::string(f) + " is locked by another process; update skipped"), 1u) << f;
            EXPECT_GT(countOf(err, std::string(f) + " is still locked by another process"), 5u) << f;
        }
        EXPECT_TRUE(contains(err, "appended without the lock"));
        EXPECT_TRUE(contains(job.readBin("qzpdouble_print_log"), "EndTime:"));
        EXPECT_EQ(job.bench.messages().back(), "INFO:打印机就绪\n");
    }
}

TEST(Waits, TheCleanUpProgramGetsNeitherThePrinterStreamNorTheChannels)
{
    JobFixture job("749d");
    job.pages(2);
    job.printer.script("Status?", {"0004"});   // the printer cancels the job
    // In place of the clean-up program: one that notes where its
    // descriptors 1, 3 and 4 lead.
    const std::string program = job.bin + "qzpdouble_cancel_job";
    unlink(program.c_str());
    job.writeBin("qzpdouble_cancel_job",
                 "#!/bin/sh\nexec 9>" + job.bin + "fds\n"
                 "if test -c /proc/self/fd/1; then echo '1 device' >&9; else echo '1 stream' >&9; fi\n"
                 "for fd in 3 4; do if ( : >&$fd ) 2>/dev/null; then echo \"$fd open\" >&9; fi; done\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    EXPECT_EQ(job.printer.count("CancelJob?"), 2u);
    EXPECT_EQ(job.readBin("fds"), "1 device\n");   // /dev/null; 3 and 4 closed
}

TEST(Waits, AStreamThatTakesNoDataForAWhileIsWaitedForWithoutSpinning)
{
    JobFixture job("749d");
    job.pages(1, 8 * 32768, 100);
    job.run.nonBlockingOutput = true;
    job.run.stallOutputAfter = 40000;    // inside the black plane
    job.run.stallOutputMs = 3000;
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    ASSERT_EQ(job.printer.pages().size(), 1u);
    EXPECT_EQ(job.printer.pages()[0].black, JobFixture::planeBytes(1, 0, 8 * 32768));
    EXPECT_TRUE(job.printer.errors().empty());
    // A filter that retried the write at once would have burnt the three
    // seconds of the stall.
    EXPECT_LT(job.bench.cpuSeconds(), 0.6);
}

TEST(Waits, AConverterThatDiesEndsTheJobCleanly)
{
    struct Case { const char *model; bool beforeValues; int diesAfter; size_t pagesPrinted; };
    const Case cases[] = {
        {"749d", true, -1, 0},    // before the copies value: the printer is not locked yet
        {"847d", true, -1, 0},    // the QZP847D asks for the values with the printer locked
        {"749d", false, 1, 1},    // after page 1, page 2 half-written
        {"847d", false, 1, 1},
        {"749d", false, 0, 0},    // after the values, before any page
        {"847d", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " dies after " + std::to_string(c.diesAfter));
        JobFixture job(c.model);
        job.pages(3, 200, 50);
        job.plan.diesBeforeValues = c.beforeValues;
        job.plan.diesAfterPages = c.diesAfter;
        job.plan.leavesHalfWritten = true;
        job.start();
        ASSERT_EQ(job.finish(30), 0) << job.bench.errText();
        EXPECT_TRUE(job.hasMessageStartingWith("ERROR:")) << job.bench.errText();
        EXPECT_EQ(job.printer.pages().size(), c.pagesPrinted);
        const bool locked = job.printer.count("LockPrinter?") > 0;
        EXPECT_EQ(locked, !(c.beforeValues && std::string(c.model) == "749d"));
        if (locked) {
            EXPECT_EQ(job.printer.count("UnlockPrinter?"), 1u);
        }
        EXPECT_FALSE(job.ipcLeft());
        EXPECT_TRUE(job.printFiles().empty());
        EXPECT_TRUE(job.printer.errors().empty());
        EXPECT_EQ(job.bench.messages().back(), "INFO:打印机就绪\n");
    }
}

TEST(Waits, ALongTwoSidedJobDoesNotRunOutOfSlots)
{
    for (const char *model : {"749d", "847d"}) {
        SCOPED_TRACE(model);
        const int n = 1201;   // more than twice the channel's 500 slots, odd
        JobFixture job(model);
        job.pages(n, 8, 4);
        job.run.options = "PageSize=A4 Resolution=600dpi Duplex=DuplexTumble";
        TurnOverUser user(job.bin + "duplexFlagInfo_qzpdouble", job.jobId);
        job.start();
        { int st = job.finish(100); std::string e = job.bench.errText(); ASSERT_EQ(st, 0) << e.substr(e.size() > 3000 ? e.size() - 3000 : 0); }
        EXPECT_EQ(job.printer.pages().size(), static_cast<size_t>(n));
        EXPECT_FALSE(job.hasMessageStartingWith("ERROR:"));
        EXPECT_FALSE(job.ipcLeft());
        EXPECT_TRUE(job.printFiles().empty());
    }
}
