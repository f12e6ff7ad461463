// Names and clean-up of a job's files, the process records and the shared
// running marker.
#include "child_process.h"
#include "jobfiles.h"
#include "process_record.h"
#include "running_marker.h"
#include "temp_tree.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace jobfiles;

namespace {

// True when the marker text has a line of job `job` ("JOB PID START").  A
// plain search for "57 " would also find a process id ending in 57.
bool hasJobLine(const std::string &text, const std::string &job)
{
    // rfind with position 0 matches only at the start of the text; anywhere else the job must
    // follow a newline. E.g. "57" is found in "58 1 2\n57 3 4\n" but not in "58 157 4\n".
    return text.rfind(job + " ", 0) == 0 || text.find("\n" + job + " ") != std::string::npos;
}

}  // namespace
using testutil::exists;
using testutil::listDir;
using testutil::readFile;
using testutil::writeFile;

TEST(JobFileNames, PlaneNamesFollowTheFilterPattern)
{
    // Black planes are named <job>-outredelsejbg<page>.jbg and red planes
    // <job>-outredjbg<page>.jbg, directly after the directory prefix. The page number has no
    // padding (3, 501).
    EXPECT_EQ(blackPlanePath("/p/", "57", 3), "/p/57-outredelsejbg3.jbg");
    EXPECT_EQ(redPlanePath("/p/", "57", 3), "/p/57-outredjbg3.jbg");
    EXPECT_EQ(blackPlanePath("/p/", "8", 501), "/p/8-outredelsejbg501.jbg");
    // The .part name replaces the .jbg suffix rather than being appended to it.
    EXPECT_EQ(partPath("/p/57-outredjbg12.jbg"), "/p/57-outredjbg12.part");
    EXPECT_EQ(pidRecordPath("/p/", "57"), "/p/57-converter.pid");
}

TEST(JobFileNames, PartNamesAreNeverCountedAsPlanes)
{
    // The filter counts the names that contain ".jbg" and the job id.
    EXPECT_EQ(partPath(blackPlanePath("/p/", "57", 1)).find(".jbg"), std::string::npos);
}

TEST(JobFileNames, OwnershipOfNames)
{
    struct Row { const char *name; const char *job; bool owned; };
    // The job id must match the text before the '-' exactly, so 570, 157 and job 5 are refused.
    // Also refused: a plane name without a page number, characters after the number or after .jbg,
    // names outside the job's patterns, and a non-numeric job id.
    const Row rows[] = {
        {"57-outredelsejbg3.jbg", "57", true},
        {"57-outredjbg12.jbg", "57", true},
        {"57-outredelsejbg3.part", "57", true},
        {"57-outredjbg1.part", "57", true},
        {"57-converter.pid", "57", true},
        {"570-outredjbg1.jbg", "57", false},   // job 570
        {"57-outredjbg1.jbg", "5", false},     // job 57, not 5
        {"157-outredjbg1.jbg", "57", false},
        {"57-outredjbg.jbg", "57", false},     // no page number
        {"57-outredjbg1x.jbg", "57", false},
        {"57-outredjbg1.jbg.bak", "57", false},
        {"57-notes.jbg", "57", false},
        {"ppmtojbig", "57", false},
        {"57-", "57", false},
        {"57-outredjbg1.jbg", "5a", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(isJobFileName(r.name, r.job), r.owned) << r.name << " / " << r.job;
}

TEST(JobFileNames, OnlyFinishedPlanesOfTheJobAreWaitedFor)
{
    struct Row { const char *name; bool plane; };
    // Unlike isJobFileName, this check rejects the .part files and the pid record even though they
    // belong to the job; only complete .jbg planes count.
    const Row rows[] = {
        {"57-outredelsejbg3.jbg", true},
        {"57-outredjbg12.jbg", true},
        {"57-outredelsejbg3.part", false},      // still being written
        {"57-outredelsejbg3.jbg.part", false},
        {"57-converter.pid", false},
        {"570-outredjbg1.jbg", false},
        {"157-outredjbg1.jbg", false},
        {"57-notes.jbg", false},
        {"57-outredjbg.jbg", false},
        {"ppmtojbig", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(isPlaneFileName(r.name, "57"), r.plane) << r.name;
    // Names built by the path helpers with an empty prefix must pass, so the helpers and the
    // predicate agree.
    EXPECT_TRUE(isPlaneFileName(blackPlanePath("", "57", 9), "57"));
    EXPECT_TRUE(isPlaneFileName(redPlanePath("", "57", 9), "57"));
    // Job 0 is no job (see job_id.h), so it owns no files.
    EXPECT_FALSE(isPlaneFileName("0-outredjbg1.jbg", "0"));
    EXPECT_FALSE(isJobFileName("0-outredjbg1.jbg", "0"));
}

TEST(JobFileNames, RemovesOnlyTheJobsFiles)
{
    testutil::TempTree tree;
    const std::string d = tree.printFiles();
    const std::vector<std::string> mine = {"57-outredelsejbg1.jbg", "57-outredjbg1.jbg",
                                           "57-outredelsejbg2.part", "57-converter.pid"};
    // "57-notes.txt" begins with the job id but follows none of its patterns, so it must survive.
    const std::vector<std::string> others = {"5-outredjbg1.jbg", "570-outredjbg1.jbg",
                                             "58-outredelsejbg1.jbg", "ppmtojbig", "57-notes.txt"};
    for (const auto &n : mine)
        writeFile(d + n, "x");
    for (const auto &n : others)
        writeFile(d + n, "x");
    // The return value counts the files removed, here the four in mine, including the .part file
    // and the pid record.
    EXPECT_EQ(removeJobFiles(d, "57"), static_cast<int>(mine.size()));
    std::vector<std::string> expected = others;
    // listDir returns sorted names, so the expected list is sorted too.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listDir(d), expected);
}

TEST(ProcessRecords, RunningProcessIsRecognised)
{
    // A record holds a pid and a start time; isRunning needs both to match a live process.
    const auto self = recordOf(getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->pid, getpid());
    EXPECT_TRUE(isRunning(*self));
    ProcessRecord reused = *self;
    reused.startTime += 1;   // same id, another process
    EXPECT_FALSE(isRunning(reused));
}

TEST(ProcessRecords, EndedProcessIsNotRunning)
{
    testutil::ChildProcess child;
    const auto rec = recordOf(child.pid());
    ASSERT_TRUE(rec);
    // After SIGKILL, the loop below polls up to 200 times 5 ms, about one second, before the first
    // check.
    kill(child.pid(), SIGKILL);
    // Before and after it is reaped (a zombie has ended too).
    for (int i = 0; i < 200 && isRunning(*rec); ++i)
        usleep(5000);
    EXPECT_FALSE(isRunning(*rec));
    // waitEnd must report SIGKILL as the cause of the end. Once the child is reaped, recordOf
    // finds nothing under its pid.
    EXPECT_EQ(child.waitEnd(1000), SIGKILL);
    EXPECT_FALSE(isRunning(*rec));
    EXPECT_FALSE(recordOf(child.pid()));
}

TEST(ProcessRecords, FileRoundTripAndBadText)
{
    testutil::TempTree tree;
    const std::string path = tree.printFiles() + "57-converter.pid";
    // Writing a record and reading it back must return the same pid and start time.
    ASSERT_TRUE(writeRecord(path, {1234, 987654321ULL}));
    const auto back = readRecord(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pid, 1234);
    EXPECT_EQ(back->startTime, 987654321ULL);
    // 7680076800 and 4294968530 are beyond pid_t: cut to 32 bits they would
    // read as a process group (-909857792) or as process 1234.
    for (const char *bad : {"", "abc", "12", "-3 5", "0 7", "7680076800 3", "4294968530 5", "2147483648 1"})
        EXPECT_FALSE(parseRecord(bad)) << '"' << bad << '"';
    // Besides the cut values, the loop refuses text without two numbers ("", "abc", "12"), a pid
    // of zero or below, and 2147483648, one past the largest pid. A missing file also gives no
    // record.
    EXPECT_FALSE(readRecord(tree.printFiles() + "missing.pid"));
}

TEST(RunningMarker, ExistsWhileAnyConverterConverts)
{
    testutil::TempTree tree;
    const std::string d = tree.printFiles();
    testutil::ChildProcess a, b;
    // Each converter enters the shared marker under its job id with its process record. The marker
    // file exists while at least one line remains.
    ASSERT_TRUE(enterMarker(d, "57", *recordOf(a.pid())));
    ASSERT_TRUE(enterMarker(d, "58", *recordOf(b.pid())));
    EXPECT_TRUE(exists(markerPath(d)));
    // Leaving goes by process id, so only a's line (job 57) is removed.
    leaveMarker(d, a.pid());
    EXPECT_TRUE(exists(markerPath(d))) << "job 58 still converts";
    EXPECT_FALSE(hasJobLine(readFile(markerPath(d)), "57"));
    leaveMarker(d, b.pid());
    EXPECT_FALSE(exists(markerPath(d)));
}

TEST(RunningMarker, ConvertersThatNoLongerRunAreDropped)
{
    testutil::TempTree tree;
    const std::string d = tree.printFiles();
    testutil::ChildProcess alive;
    {
        // This child is destroyed at the end of the block without calling leaveMarker. Its line
        // therefore stays behind with a record of an ended process, which the next enterMarker
        // must drop.
        testutil::ChildProcess lost;
        ASSERT_TRUE(enterMarker(d, "57", *recordOf(lost.pid())));
    }   // killed without leaving
    ASSERT_TRUE(enterMarker(d, "58", *recordOf(alive.pid())));
    const std::string text = readFile(markerPath(d));
    EXPECT_FALSE(hasJobLine(text, "57")) << text;
    EXPECT_TRUE(hasJobLine(text, "58")) << text;
    leaveMarker(d, alive.pid());
    EXPECT_FALSE(exists(markerPath(d)));
}

TEST(RunningMarker, LeavingByJobAndEnteringTwice)
{
    testutil::TempTree tree;
    const std::string d = tree.printFiles();
    testutil::ChildProcess a, b;
    const auto ra = *recordOf(a.pid());
    ASSERT_TRUE(enterMarker(d, "57", ra));
    // Entering again with the same record must still leave a single line.
    ASSERT_TRUE(enterMarker(d, "57", ra));   // no second line for one process
    ASSERT_TRUE(enterMarker(d, "60", *recordOf(b.pid())));
    // Each line is "<job> <record>" followed by a newline, in the order entered.
    EXPECT_EQ(readFile(markerPath(d)), "57 " + formatRecord(ra) + "\n60 " + formatRecord(*recordOf(b.pid())) + "\n");
    // leaveMarkerJob removes a line by job id instead of by pid. Removing the last line deletes
    // the file.
    leaveMarkerJob(d, "57");
    EXPECT_EQ(readFile(markerPath(d)), "60 " + formatRecord(*recordOf(b.pid())) + "\n");
    leaveMarkerJob(d, "60");
    EXPECT_FALSE(exists(markerPath(d)));
}
