// The cancel program, run as the filter runs it: print-files directory and
// job id, in a private base directory.
#include "channel.h"
#include "child_process.h"
#include "ipc_cleanup.h"
#include "jobfiles.h"
#include "process_record.h"
#include "run_program.h"
#include "running_marker.h"
#include "temp_tree.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <unistd.h>

#include <string>
#include <vector>

using testutil::exists;
using testutil::listDir;
using testutil::writeFile;

namespace {

// Each test gets its own temporary tree, and every job id handed out is remembered so TearDown
// removes its channel even after a failed assertion.
class CancelProgram : public ::testing::Test {
protected:
    testutil::TempTree tree;
    std::string dir = tree.printFiles();
    std::vector<int> jobs;

    // A job id (and channel key) of this test process only, so that tests
    // can run in parallel; whatever channel it has is removed afterwards.
    std::string uniqueJobId(int salt)
    {
        // Example: pid 12345 and salt 1 give 700123451. The largest value, 700999999, stays below
        // 2^31 and is never 0, so it serves as a channel key; salts must stay 0 to 9 to keep ids
        // distinct.
        jobs.push_back(700000000 + (getpid() % 100000) * 10 + salt);
        return std::to_string(jobs.back());
    }

    void TearDown() override
    {
        for (int job : jobs)
            testutil::removeChannel(job);
    }

    testutil::RunResult cancel(const std::string &dirArg, const std::string &jobId)
    {
        // MORV_BASE_DIR points the program at the temporary tree.
        return testutil::runProgram({CANCEL_PROGRAM, dirArg, jobId}, {{"MORV_BASE_DIR", tree.base()}});
    }

    // Writes one black and one red plane file for each page 1 to `pages`.
    void pageFiles(const std::string &jobId, int pages)
    {
        for (int p = 1; p <= pages; ++p) {
            writeFile(jobfiles::blackPlanePath(dir, jobId, p), "black");
            writeFile(jobfiles::redPlanePath(dir, jobId, p), "red");
        }
    }
};

bool channelExists(key_t key)
{
    // Size 0 and no flags only look up an existing object; the channel counts as present while
    // either its semaphore set or its segment remains.
    return semget(key, 0, 0) >= 0 || shmget(key, 0, 0) >= 0;
}

}  // namespace

// The job has three pages, a half-written fourth, a process record and a marker; the other job has
// two pages and its own marker and converter, and all of that must survive.
TEST_F(CancelProgram, CleansUpTheJobAndNothingElse)
{
    const std::string job = uniqueJobId(1);
    const std::string other = uniqueJobId(2);
    pageFiles(job, 3);
    writeFile(jobfiles::partPath(jobfiles::blackPlanePath(dir, job, 4)), "half");
    pageFiles(other, 2);

    testutil::ChildProcess converter;
    testutil::ChildProcess otherConverter;
    const auto rec = *jobfiles::recordOf(converter.pid());
    ASSERT_TRUE(jobfiles::writeRecord(jobfiles::pidRecordPath(dir, job), rec));
    ASSERT_TRUE(jobfiles::enterMarker(dir, job, rec));
    ASSERT_TRUE(jobfiles::enterMarker(dir, other, *jobfiles::recordOf(otherConverter.pid())));

    const key_t key = std::stoi(job);
    channel::Channel ch;
    ASSERT_EQ(channel::initsender_jid(ch, "[test]", key), 1);
    // With the segment unlinked, nothing attached keeps the channel in use, so cancel may remove
    // it.
    channel::unlinkshm(ch.shm_send_receve);   // the filter has let go of it

    const auto r = cancel(dir, job);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(converter.waitEnd(2000), SIGTERM);
    // waitEnd(0) returns 0 while the process still runs.
    EXPECT_EQ(otherConverter.waitEnd(0), 0) << "another job's converter was stopped";
    EXPECT_FALSE(channelExists(key));

    std::vector<std::string> left;
    for (int p = 1; p <= 2; ++p) {
        left.push_back(other + "-outredelsejbg" + std::to_string(p) + ".jbg");
        left.push_back(other + "-outredjbg" + std::to_string(p) + ".jbg");
    }
    left.push_back("ppmtojbig");   // the other job still converts
    std::sort(left.begin(), left.end());
    EXPECT_EQ(listDir(dir), left);
}

// The converter ignores SIGTERM, so cancel must escalate to SIGKILL within the two seconds.
TEST_F(CancelProgram, ForcesAConverterThatIgnoresTheRequest)
{
    const std::string job = uniqueJobId(3);
    testutil::ChildProcess stubborn(/*ignoreTerm=*/true);
    ASSERT_TRUE(jobfiles::writeRecord(jobfiles::pidRecordPath(dir, job), *jobfiles::recordOf(stubborn.pid())));
    ASSERT_TRUE(jobfiles::enterMarker(dir, job, *jobfiles::recordOf(stubborn.pid())));
    EXPECT_EQ(cancel(dir, job).status, 0);
    EXPECT_EQ(stubborn.waitEnd(2000), SIGKILL);
    EXPECT_EQ(listDir(dir), std::vector<std::string>{});
}

TEST_F(CancelProgram, LeavesAProcessThatReusedTheRecordedId)
{
    const std::string job = uniqueJobId(4);
    testutil::ChildProcess bystander;
    auto rec = *jobfiles::recordOf(bystander.pid());
    // The start time no longer matches the living process, so cancel must leave it alone yet still
    // remove the job's files.
    rec.startTime += 1;   // the recorded converter ended; its id went to another process
    ASSERT_TRUE(jobfiles::writeRecord(jobfiles::pidRecordPath(dir, job), rec));
    pageFiles(job, 1);
    EXPECT_EQ(cancel(dir, job).status, 0);
    EXPECT_EQ(bystander.waitEnd(100), 0);
    EXPECT_EQ(listDir(dir), std::vector<std::string>{});
}

// A segment of another size under the key, and the job's channel while this process is attached,
// must both survive; only teardown removes the latter.
TEST_F(CancelProgram, KeepsChannelObjectsOfAnotherShapeOrStillInUse)
{
    const std::string job = uniqueJobId(5);
    const key_t key = std::stoi(job);
    // Another program's segment under the same key.
    const int foreign = shmget(key, 4096, IPC_CREAT | 0600);
    ASSERT_GE(foreign, 0);
    EXPECT_EQ(cancel(dir, job).status, 0);
    EXPECT_GE(shmget(key, 0, 0), 0);
    shmctl(foreign, IPC_RMID, nullptr);

    // The job's channel while a process is still attached.
    channel::Channel ch;
    ASSERT_EQ(channel::initsender_jid(ch, "[test]", key), 1);
    EXPECT_EQ(cancel(dir, job).status, 0);
    EXPECT_TRUE(channelExists(key));
    channel::teardown(ch, "[test]");
    EXPECT_FALSE(channelExists(key));
}

// Each row must exit with status 2 and leave the directory as it was; so must a call missing its
// job id.
TEST_F(CancelProgram, RefusesBadArgumentsAndTouchesNothing)
{
    const std::string job = uniqueJobId(6);
    pageFiles(job, 1);
    testutil::TempTree elsewhere;
    struct Row { std::string dir; std::string job; };
    const std::vector<Row> rows = {
        {dir, ""}, {dir, "5a"}, {dir, "-" + job}, {dir, "../" + job}, {dir, job + " "},
        {dir, "0"}, {dir, "2147483648"},   // no job ids (IPC_PRIVATE; beyond a channel key)
        {elsewhere.printFiles(), job},   // not the print-files directory
        {tree.base() + "nowhere/", job},
    };
    const auto before = listDir(dir);
    for (const Row &r : rows) {
        const auto result = cancel(r.dir, r.job);
        EXPECT_EQ(result.status, 2) << r.dir << " " << r.job;
        EXPECT_EQ(listDir(dir), before) << r.dir << " " << r.job;
    }
    EXPECT_EQ(testutil::runProgram({CANCEL_PROGRAM, dir}, {{"MORV_BASE_DIR", tree.base()}}).status, 2);
}

TEST_F(CancelProgram, AcceptsTheDirectoryWithOrWithoutTrailingSlash)
{
    const std::string job = uniqueJobId(7);
    pageFiles(job, 2);
    std::string noSlash = dir;
    noSlash.pop_back();
    // The trailing slash is removed to test the form without it.
    EXPECT_EQ(cancel(noSlash, job).status, 0);
    EXPECT_EQ(listDir(dir), std::vector<std::string>{});
    EXPECT_EQ(cancel(dir, job).status, 0) << "nothing left to do is fine";
}
