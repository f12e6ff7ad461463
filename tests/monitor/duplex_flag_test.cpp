// The duplex flag file as the monitor reads and writes it: lines matched by
// their queue field, the newest job by number, the confirmation line, and
// the lock shared with the filter, which the monitor never waits for long.
#include "duplex_flag_file.h"
#include "clock.h"
#include "lock_holder.h"
#include "locked_file.h"
#include "monitor_test_env.h"
#include "qt_printers.h"
#include "printer_qzp7494dn.h"
#include "printer_qzp8474dn.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using montest::readFile;
using montest::writeFile;

const char kShortEdge[] = "短边翻转：请将打印机出纸托盘中的纸\n【按短边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！";

class DuplexFlagFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = montest::env().root + "/flag-" + std::to_string(counter++);
        model.stateFile = QString::fromStdString(path);
        model.printerName = "QueueA";
    }
    void TearDown() override { unlink(path.c_str()); }

    static inline int counter = 0;
    std::string path;
    PrinterQZP7494DN model;
};

TEST_F(DuplexFlagFile, TheNewestLineOfTheQueueGivesTheState)
{
    struct Case { const char *content; const char *stateCode; };
    const Case cases[] = {
        {"56->QueueA->CODE=1001\n57->QueueA->CODE=4444\n", "4444"},
        // Job ids compare as numbers: 100 is newer than 99.
        {"100->QueueA->CODE=3004\n99->QueueA->CODE=1001\n", "3004"},
        {"99->QueueA->CODE=1001\n100->QueueA->CODE=3004\n", "3004"},
        // Only lines whose queue field is the queue count, not lines that
        // merely contain its name.
        {"57->QueueA->CODE=3004\n58->QueueAB->CODE=1001\n59->XQueueA->CODE=2\n", "3004"},
        {"57->QueueA->CODE=3004\n60->Other->QueueA\n", "3004"},
        // Lines with fewer than three fields are skipped.
        {"57->QueueA->CODE=3004\n70->QueueA\n", "3004"},
        // No line of the queue, or none with a code: nothing changes, and
        // the file says nothing about the queue's printer.
        {"57->QueueB->CODE=3004\n", ""},
        {"57->QueueA->Ready\n", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        PrinterQZP7494DN m;
        m.stateFile = QString::fromStdString(path);
        m.printerName = "QueueA";
        writeFile(path, c.content);
        EXPECT_EQ(m.processStateInfoFromFile(), *c.stateCode != '\0');
        EXPECT_EQ(m.stateCode, c.stateCode);
    }
    writeFile(path, "56->QueueA->CODE=1001\n57->QueueA->CODE=4444\n");
    model.processStateInfoFromFile();
    EXPECT_EQ(model.stateMessage, QString::fromUtf8(kShortEdge));
    EXPECT_EQ(model.stateLevel, "1");
}

TEST_F(DuplexFlagFile, AMissingFileLeavesTheState)
{
    model.stateMessage = "before";
    EXPECT_FALSE(model.processStateInfoFromFile());
    EXPECT_EQ(model.stateMessage, "before");
}

TEST_F(DuplexFlagFile, ConfirmationReplacesTheNewestLineOfTheQueue)
{
    struct Case { const char *before; const char *after; };
    const Case cases[] = {
        {"56->QueueA->CODE=1001\n57->QueueA->CODE=4444\n", "57->QueueA->CODE=7777\n"},
        {"55->QueueB->CODE=1\n57->QueueA->CODE=4444\n58->QueueB->CODE=2\n",
         "55->QueueB->CODE=1\n58->QueueB->CODE=2\n57->QueueA->CODE=7777\n"},
        // By number: 100 is the newest.
        {"99->QueueA->CODE=1\n100->QueueA->CODE=4477\n", "100->QueueA->CODE=7777\n"},
        // An older line after the newest one stays.
        {"100->QueueA->CODE=4444\n99->QueueA->CODE=1\n", "99->QueueA->CODE=1\n100->QueueA->CODE=7777\n"},
        // Lines of other queues whose names contain the queue name stay.
        {"57->QueueA->CODE=4444\n58->QueueAB->CODE=1\n", "58->QueueAB->CODE=1\n57->QueueA->CODE=7777\n"},
        // Broken lines of the queue go.
        {"57->QueueA->CODE=4444\n90->QueueA\n", "57->QueueA->CODE=7777\n"},
        // Another line of the newest job goes too: left before the
        // confirmation, it would be what the filter and the monitor read.
        {"57->QueueA->CODE=4444\n57->QueueA->CODE=3004\n", "57->QueueA->CODE=7777\n"},
        {"5->QueueB->CODE=1\n57->QueueA->CODE=4444\n56->QueueA->CODE=1\n57->QueueA->CODE=1001\n",
         "5->QueueB->CODE=1\n56->QueueA->CODE=1\n57->QueueA->CODE=7777\n"},
        // No line of the queue: a line without a job id, which no filter reads.
        {"5->QueueB->CODE=1\n", "5->QueueB->CODE=1\n->QueueA->CODE=7777\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        writeFile(path, c.before);
        EXPECT_TRUE(model.writeStateToFile(QString::fromStdString(path), "7777"));
        EXPECT_EQ(readFile(path), c.after);
    }
}

TEST_F(DuplexFlagFile, AConfirmationThatCannotBeWrittenSaysSo)
{
    EXPECT_FALSE(model.writeStateToFile(QString::fromStdString(path + ".missing"), "7777"));
    // The QZP847 printers duplex by themselves: nothing to confirm.
    PrinterQZP8474DN other;
    writeFile(path, "57->QueueA->CODE=4444\n");
    EXPECT_FALSE(other.writeStateToFile(QString::fromStdString(path), "7777"));
    EXPECT_EQ(readFile(path), "57->QueueA->CODE=4444\n");
}

// Anybody can blow the file up; past the size any flag file reaches it is
// neither read for the state nor rewritten for a confirmation (which then
// says it was not written), even when it starts with a line of the queue.
TEST_F(DuplexFlagFile, AnOversizedFileIsNeitherUsedNorRewritten)
{
    const long long sizes[] = {morv::lockedfile::kMaxFileBytes + 1};
    for (long long size : sizes) {
        SCOPED_TRACE(size);
        writeFile(path, "57->QueueA->CODE=4444\n");
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
        model.stateMessage = "before";
        EXPECT_FALSE(model.processStateInfoFromFile());
        EXPECT_EQ(model.stateMessage, "before");
        EXPECT_FALSE(model.writeStateToFile(QString::fromStdString(path), "7777"));
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, size);
        EXPECT_LT(st.st_blocks * 512LL, 1LL << 20);   // still sparse: nothing written into it
    }
}

// Holds the filter's lock on the file from another open file description.
class LockHolder {
public:
    LockHolder(const std::string &path, int how) : fd_(open(path.c_str(), O_RDWR)) { flock(fd_, how); }
    ~LockHolder() { release(); }
    void release()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A filter's rewrite holds the lock for a moment: the monitor's next try,
// after a short pause, finds the file rewritten.  The pause is the
// dialogue clock's, whose interrupt check runs after it: there the filter
// finishes and lets go, so the monitor has found the lock taken at least
// once.
struct FilterRewrite {
    static inline LockHolder *filter = nullptr;
    static inline std::string path;
    static inline std::string content;
    static inline int pauses = 0;
    static bool finish()
    {
        ++pauses;
        if (filter) {
            writeFile(path, content);
            filter->release();
            filter = nullptr;
        }
        return false;   // nothing to cancel
    }
    FilterRewrite(LockHolder &holder, const std::string &file, const std::string &newContent)
    {
        filter = &holder;
        path = file;
        content = newContent;
        pauses = 0;
        morv::clock::setInterruptCheck(&FilterRewrite::finish);
    }
    ~FilterRewrite() { morv::clock::setInterruptCheck(nullptr); }
};

TEST_F(DuplexFlagFile, AFiltersShortRewriteIsWaitedOut)
{
    writeFile(path, "57->QueueA->CODE=1001\n");
    {
        LockHolder holder(path, LOCK_EX);
        FilterRewrite rewrite(holder, path, "57->QueueA->CODE=4444\n");
        EXPECT_TRUE(model.processStateInfoFromFile());
        EXPECT_EQ(FilterRewrite::pauses, 1);
    }
    EXPECT_EQ(model.stateCode, "4444");
    // The confirmation waits out a reader or a writer the same way.
    for (int how : {LOCK_SH, LOCK_EX}) {
        SCOPED_TRACE(how);
        writeFile(path, "57->QueueA->CODE=4444\n");
        LockHolder holder(path, how);
        FilterRewrite rewrite(holder, path, "57->QueueA->CODE=4477\n");
        EXPECT_TRUE(model.writeStateToFile(QString::fromStdString(path), "7777"));
        EXPECT_EQ(FilterRewrite::pauses, 1);
        EXPECT_EQ(readFile(path), "57->QueueA->CODE=7777\n");
    }
}

// Another user runs `flock <file> sleep inf`: the monitor neither waits for
// the lock nor reads or writes the file without it.  A shared lock still
// lets it read (a reader changes nothing), not write.
TEST_F(DuplexFlagFile, ALockHeldBySomebodyElseIsNotWaitedFor)
{
    struct Case { bool exclusive; bool readable; };
    for (const Case &c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.exclusive ? "exclusive" : "shared");
        writeFile(path, "57->QueueA->CODE=4444\n");
        PrinterQZP7494DN m;
        m.stateFile = QString::fromStdString(path);
        m.printerName = "QueueA";
        montest::LockHolderProcess holder(path, c.exclusive);
        ASSERT_TRUE(holder.holding());
        bool read = !c.readable;
        bool wrote = true;
        EXPECT_TRUE(montest::returnsWhileHeld(holder, [&] {
            read = m.processStateInfoFromFile();
            wrote = m.writeStateToFile(m.stateFile, "7777");
        }));
        EXPECT_EQ(read, c.readable);
        EXPECT_EQ(m.stateCode, c.readable ? "4444" : "");
        EXPECT_FALSE(wrote);
        EXPECT_EQ(readFile(path), "57->QueueA->CODE=4444\n");
        // Once the holder is gone the same confirmation goes through.
        holder.end();
        EXPECT_TRUE(m.writeStateToFile(m.stateFile, "7777"));
        EXPECT_EQ(readFile(path), "57->QueueA->CODE=7777\n");
    }
}

}  // namespace
