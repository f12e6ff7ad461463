// The line format of the state files, as the filter, the monitor and the
// tests all read it.
#include "state_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace morv::stateline;

TEST(StateLine, SplitsAtTheFirstTwoSeparators)
{
    struct Row { const char *line; const char *job, *queue, *text; int separators; };
    const Row rows[] = {
        {"57->QueueA->CODE=3004", "57", "QueueA", "CODE=3004", 2},
        {"57->QueueA->", "57", "QueueA", "", 2},
        {"57->Q->a->b", "57", "Q", "a->b", 2},
        {"57->QueueA", "57", "QueueA", "", 1},
        {"->QueueA->CODE=7777", "", "QueueA", "CODE=7777", 2},
        // A "-" or ">" alone does not end a field.
        {"5-3->Q->OK", "5-3", "Q", "OK", 2},
        {"5>3->Q->OK", "5>3", "Q", "OK", 2},
        {"57-Q>OK", "57-Q>OK", "", "", 0},
        {"Finger Print Certificate Error", "Finger Print Certificate Error", "", "", 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.line);
        const Fields f = split(r.line);
        EXPECT_EQ(f.jobId, r.job);
        EXPECT_EQ(f.queue, r.queue);
        EXPECT_EQ(f.text, r.text);
        EXPECT_EQ(f.separators, r.separators);
        EXPECT_EQ(f.complete(), r.separators == 2);
    }
    EXPECT_EQ(join("57", "QueueA", codeText(3004u)), "57->QueueA->CODE=3004");
    EXPECT_EQ(codeText(std::string("7777")), "CODE=7777");
}

TEST(StateLine, LinesOfAFile)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(lines(""), Lines{});
    EXPECT_EQ(lines("a->b->c\n"), Lines{"a->b->c"});
    EXPECT_EQ(lines("a\r\nb"), (Lines{"a", "b"}));
    EXPECT_EQ(lines("a\n\nb\n"), (Lines{"a", "", "b"}));
}

TEST(StateLine, CodesOfTheDuplexFlagFile)
{
    struct Row { const char *line; std::optional<int> code; };
    const Row rows[] = {
        {"57->QueueA->CODE=3004", 3004},
        {"57->QueueA->CODE=7777", kTurnedOver},
        {"57->QueueA->CODE=", 0},
        {"57->QueueA->CODE=12ab", 0},        // not a number
        {"57->QueueA->CODE=1234567890", 0},  // not an answer code
        {"57->QueueA->OK", std::nullopt},
        {"57->QueueA->XCODE=3", std::nullopt},
        // The code is the text field's: a queue name with "=" in it does
        // not change it.
        {"57->Q=1->CODE=3004", 3004},
        {"57->QueueA", std::nullopt},
    };
    for (const Row &r : rows)
        EXPECT_EQ(codeOf(split(r.line)), r.code) << r.line;
}

TEST(StateLine, LinesAreMatchedByTheirWholeFields)
{
    struct Row { const char *line; const char *job; bool ofJob; };
    const Row rows[] = {
        {"57->QueueA->CODE=1", "57", true},
        {"57->QueueA", "57", true},
        {"57->QueueA->CODE=1", "5", false},
        {"157->QueueA->CODE=1", "57", false},
        {"570->QueueA->CODE=1", "57", false},
        {"57-x->QueueA->CODE=7777", "57", false},   // a look-alike is no line of job 57
        {"57", "57", false},                        // too short to carry anything
    };
    for (const Row &r : rows)
        EXPECT_EQ(isLineOfJob(r.line, r.job), r.ofJob) << r.line << " / " << r.job;

    EXPECT_TRUE(isLineOfQueue(split("57->QueueA->CODE=1"), "QueueA"));
    EXPECT_FALSE(isLineOfQueue(split("57->QueueAB->CODE=1"), "QueueA"));
    EXPECT_FALSE(isLineOfQueue(split("57->XQueueA->CODE=1"), "QueueA"));
    EXPECT_FALSE(isLineOfQueue(split("57->QueueA"), "QueueA"));   // incomplete
}

TEST(StateLine, TheLinesOfTheLastTenJobIdsAreRetained)
{
    struct Row { const char *line; bool kept; };
    const Row rows[] = {
        {"40->Q->OK", false},   // 50 - 40 is more than 9
        {"41->Q->OK", true},
        {"45->Q->OK", true},
        {"50->Q->OK", true},
        {"52->Q->OK", true},    // later ids stay
        {"11000000000->Q->OK", true},   // any later number
        {"x", false},           // 2 characters or fewer
        // Lines that name no job read as job 0.
        {"->Q->CODE=7777", false},
        {"0->Q->OK", false},
        {"Finger Print Certificate Error", false},
        // The job number is the leading digits of the job id field.
        {"45-x->Q->OK", true},
        {"40x->Q->OK", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(isRetained(r.line, 50), r.kept) << r.line;
    // A job below 10 keeps even the lines that name no job.
    EXPECT_TRUE(isRetained("->Q->CODE=7777", 9));
    EXPECT_FALSE(isRetained("->Q->CODE=7777", 10));
    EXPECT_EQ(jobNumber(std::string(40, '9')), jobNumber(std::string(30, '9')));   // saturates
    EXPECT_GT(jobNumber(std::string(30, '9')), jobNumber("2147483647"));
}

TEST(StateLine, TheNewestLineOfAQueue)
{
    using Lines = std::vector<std::string>;
    struct Row { Lines lines; std::optional<size_t> newest; };
    const Row rows[] = {
        {{"56->QueueA->CODE=1001", "57->QueueA->CODE=4444"}, 1},
        // By number: 100 is newer than 99, in either order.
        {{"100->QueueA->CODE=3004", "99->QueueA->CODE=1001"}, 0},
        {{"99->QueueA->CODE=1001", "100->QueueA->CODE=3004"}, 1},
        // Only complete lines whose queue field is the queue.
        {{"57->QueueA->CODE=3004", "58->QueueAB->CODE=1", "59->XQueueA->CODE=2", "70->QueueA"}, 0},
        // A line without a job id (number 0) ranks below every job, but is
        // a line of the queue.
        {{"->QueueA->CODE=7777", "5->QueueA->CODE=1"}, 1},
        {{"->QueueA->CODE=7777"}, 0},
        // The first of equal ids.
        {{"57->QueueA->CODE=1", "57->QueueA->CODE=2"}, 0},
        {{"57->QueueB->CODE=3004"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.lines.empty() ? std::string() : r.lines.front());
        EXPECT_EQ(newestLineOf(r.lines, "QueueA"), r.newest);
    }
}
