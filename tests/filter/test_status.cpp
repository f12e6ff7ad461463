// Printer answers reported to CUPS and to the two state files.
#include "job_fixture.h"
#include "state_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Returns the first index at or after from where v holds s, or npos if none does. It is used to
// find stderr lines in the order they must appear.
size_t indexOf(const std::vector<std::string> &v, const std::string &s, size_t from = 0)
{
    for (size_t i = from; i < v.size(); ++i)
        if (v[i] == s)
            return i;
    return std::string::npos;
}

}  // namespace

TEST(Status, ErrorHoldsTheJobUntilThePrinterRecovers)
{
    JobFixture job("749d");
    job.pages(1);
    // The first status after the black plane reports the cover open four times.
    job.printer.script("Status?", {"3004", "3004", "3004", "3004", "0001"});
    // After the four 3004 answers the fifth answer, 0001, lets the job go on.
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();

    std::vector<std::string> lines = job.bench.errLines();
    size_t set = indexOf(lines, "STATE: +cover-open\n");
    ASSERT_NE(set, std::string::npos);
    // The INFO line must be the very next stderr line after the STATE line that sets the
    // condition.
    EXPECT_EQ(lines[set + 1], "INFO: cover-open\n");
    // The search for the clearing line starts at set, so the condition must be cleared after it
    // was set, not before.
    size_t cleared = indexOf(lines, "STATE: -cover-open\n", set);
    EXPECT_NE(cleared, std::string::npos);
    EXPECT_EQ(job.printer.count("Status?"), 1u + 4u + 1u);  // 5 after the black plane, 1 after the page
    EXPECT_EQ(job.printer.pages().size(), 1u);
    EXPECT_EQ(job.bench.messages().back(), "INFO:打印机就绪\n");
}

// Each code is the answer to the first lock request; the state file is read
// when the lock request comes again.
TEST(Status, CodesAreReportedAsTheirModelSays)
{
    struct Case {
        const char *model, *code;
        // Only the first line is searched for. The rest must follow it directly, so a case like
        // 0008 also fixes INFO before STATE.
        std::vector<std::string> lines;   // consecutive stderr lines
        const char *stateText;            // the job's text in the state file
    };
    const Case cases[] = {
        {"749d", "3070", {"STATE: +打印机卡纸\n", "INFO: 打印机卡纸\n"}, "Printer Jam"},
        {"749d", "3030", {"STATE: +未安装硒鼓\n", "INFO: 未安装硒鼓\n"}, "OK"},
        {"847d", "3030", {"STATE: +黑色墨粉少\n", "INFO: 黑色墨粉少\n"}, "OK"},
        {"847d", "3004", {"STATE: +前盖打开\n", "INFO: 前盖打开\n"}, "OK"},
        {"749d", "3004", {"STATE: +cover-open\n", "INFO: cover-open\n"}, "OK"},
        {"847d", "3019", {"STATE: +打印机卡纸\n", "INFO: 打印机卡纸\n"}, "Pick Paper Error"},
        {"847d", "4002", {"STATE: +激光单元错误！\n", "INFO: 激光单元错误！\n"}, "OK"},
        {"847d", "0005", {"STATE: +打印任务已删除\n", "INFO: 打印任务已删除\n"}, "Print Job deleated"},
        {"847d", "0008", {"INFO: 通讯错误\n", "STATE: +通讯错误\n"}, "Failed to connect to printer"},
        {"847d", "2001", {}, "OK"},
        {"749d", "0004", {"STATE:+打印任务已删除\n", "INFO:打印任务已删除\n"}, "Print Job deleated"},
        {"749d", "0008", {"INFO: 打印机连接失败\n", "STATE: +打印机连接失败\n"}, "Failed to connect to printer"},
        {"749d", "0001", {"INFO:打印机就绪\n"}, "Ready"},
        {"749d", "2006", {"WARNING:墨盒即将用尽\n"}, "OK"},
        {"749d", "2008", {"WARNING:纸张尺寸不正确\n"}, "Media Size Error"},
        {"749d", "1003", {"INFO:打印预热中\n"}, "OK"},
        {"749d", "0300", {"INFO:TonerRemain=100\n"}, "OK"},
        {"749d", "3068", {"STATE: +3068WrongJBIGFormat;\n", "INFO: 3068WrongJBIGFormat;\n"}, "OK"},
        {"749d", "6018", {"STATE: +该指纹不存在\n", "INFO: 该指纹不存在\n"}, "Finger Print does not exist"},
        {"749d", "9999", {"STATE: +MORV未知错误\n"}, "OK"},
        {"749d", "ABCD", {"INFO:打印机就绪\n"}, "OK"},   // no digits: code 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.code);
        JobFixture job(c.model);
        job.pages(1);
        // The first lock request gets the case's code and the second gets 0002.
        job.printer.script("LockPrinter?", {c.code, "0002"});
        std::string stateAfter;
        size_t locks = 0;
        std::string bin = job.bin;
        std::string id = job.jobId;
        job.printer.setHook([&, bin, id](const printersim::ZqlEvent &e, size_t) -> std::optional<std::string> {
            // The post-increment makes this true on the second lock request only, when locks was
            // 1. By then the first answer has been written to the state file.
            if (e.text == "LockPrinter?" && locks++ == 1) {
                std::ifstream f(bin + "PrinterState_qzpdouble");
                std::string l;
                while (std::getline(f, l))
                    if (morv::stateline::isLineOfJob(l, id))
                        stateAfter = l;
            }
            return std::nullopt;
        });
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        std::vector<std::string> lines = job.bench.errLines();
        if (!c.lines.empty()) {
            size_t at = indexOf(lines, c.lines[0]);
            ASSERT_NE(at, std::string::npos);
            for (size_t i = 1; i < c.lines.size(); ++i)
                EXPECT_EQ(lines[at + i], c.lines[i]);
        }
        // The state line has the form "<job id>-><queue>-><text>".
        EXPECT_EQ(stateAfter, id + "->" + job.run.queue + "->" + c.stateText);
        // Exactly two lock requests: the code answered first did not lead to more.
        EXPECT_EQ(job.printer.count("LockPrinter?"), 2u);
        EXPECT_EQ(job.printer.pages().size(), 1u);
    }
}

// The status after the black plane reports the code once, then ready.
TEST(Status, ErrorClassesHoldTheJobPerModel)
{
    struct Case { const char *model, *code; bool holds; };
    const Case cases[] = {
        {"749d", "3070", true}, {"749d", "3030", true}, {"749d", "3063", true}, {"749d", "6002", true},
        {"749d", "4001", true}, {"749d", "2001", false}, {"749d", "6035", false},
        {"847d", "3030", false}, {"847d", "3063", false}, {"847d", "3004", true}, {"847d", "5012", true},
        {"847d", "2016", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.code);
        JobFixture job(c.model);
        job.pages(1);
        bool is847 = std::string(c.model) == "847d";
        // The "847d" fixture gets two ready answers first, so the case's code answers its third
        // status request. The "749d" fixture gets the code on its first.
        std::vector<std::string> answers(is847 ? 2 : 0, "0001");  // before the lock, after the first files
        answers.push_back(c.code);
        job.printer.script("Status?", answers);
        ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
        // Two status requests without a hold on "749d" and four on "847d". A holding code adds one
        // more. For example, "749d" with 3070 expects 2 + 1 = 3.
        size_t baseline = is847 ? 4 : 2;
        EXPECT_EQ(job.printer.count("Status?"), baseline + (c.holds ? 1 : 0));
        EXPECT_EQ(job.printer.pages().size(), 1u);
    }
}

TEST(Status, ClearStatusClearsTheLaserUnitErrorOfTheQZP847D)
{
    JobFixture job("847d");
    job.pages(1);
    // 4002 answers the third status request, and the 0001 after it must clear the condition again.
    job.printer.script("Status?", {"0001", "0001", "4002", "0001"});
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    std::vector<std::string> lines = job.bench.errLines();
    size_t set = indexOf(lines, "STATE: +激光单元错误！\n");
    ASSERT_NE(set, std::string::npos);
    EXPECT_NE(indexOf(lines, "STATE: -激光单元错误！\n", set), std::string::npos);
}

TEST(StateFiles, LinesAreMatchedByJobIdAndOldJobsDropped)
{
    JobFixture job("749d");
    job.pages(1);
    // j is the job id as a number, so the neighbouring ids j − 10, j − 5 and j + 2 can be built
    // from it.
    long j = std::atol(job.jobId.c_str());
    // Builds a line in the file's "<id>-><queue>-><text>" form, with "Other" as the queue.
    auto line = [](long id, const std::string &text) { return std::to_string(id) + "->Other->" + text + "\n"; };
    // j-10 is dropped, j-5 and j+2 stay; "1"+j contains j's digits and must
    // never be taken for j's line; a short line is ignored.
    std::string before = line(j - 10, "CODE=1") + line(j - 5, "CODE=3004") + "x\n" + line(j + 2, "CODE=1") +
                         "1" + line(j, "CODE=7777");
    job.writeBin("duplexFlagInfo_qzpdouble", before);
    job.writeBin("PrinterState_qzpdouble", line(j - 5, "OK") + "1" + line(j, "Printer Jam"));
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();

    std::string after = job.readBin("duplexFlagInfo_qzpdouble");
    // After the run, j − 10's line and the short "x" line are gone. The other lines keep their
    // order, and this job's line is appended at the end with CODE=1.
    EXPECT_EQ(after, line(j - 5, "CODE=3004") + line(j + 2, "CODE=1") + "1" + line(j, "CODE=7777") +
                         job.jobId + "->MORV_QZP749D->CODE=1\n");
    std::string state = job.readBin("PrinterState_qzpdouble");
    // The state file keeps both earlier lines and gets this job's "OK" line appended.
    EXPECT_EQ(state, line(j - 5, "OK") + "1" + line(j, "Printer Jam") + job.jobId + "->MORV_QZP749D->OK\n");
    // The print log names this job's state line, not the look-alike.
    std::string log = job.readBin("qzpdouble_print_log");
    EXPECT_NE(log.find("打印状态：" + job.jobId + "->MORV_QZP749D->OK\n"), std::string::npos) << log;
}

TEST(StateFiles, MissingStateFilesDoNotStopTheJob)
{
    JobFixture job("749d");
    job.pages(1);
    // Both state files are removed before the run. The job must still print its page and log
    // "writefile == NULL" on stderr.
    std::remove((job.bin + "PrinterState_qzpdouble").c_str());
    std::remove((job.bin + "duplexFlagInfo_qzpdouble").c_str());
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    EXPECT_EQ(job.printer.pages().size(), 1u);
    EXPECT_NE(job.bench.errText().find("writefile == NULL"), std::string::npos);
}

TEST(Dialogue, AnswersArriveOnlyAfterFillersOrOnTheLastRetry)
{
    JobFixture job("749d");
    job.pages(1);
    // The lock request is answered only once the filter sends a filler, and
    // the first status request gets no answer for three tries.
    job.printer.answerAfterFiller(1);
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    std::vector<std::string> wire = job.printer.wireItems();
    ASSERT_GE(wire.size(), 3u);
    EXPECT_EQ(wire[0], "LockPrinter?");
    EXPECT_EQ(wire[1], "       ");   // 7 blanks
    EXPECT_EQ(wire[2], "OSVersion=Linux;");
    EXPECT_EQ(job.printer.pages().size(), 1u);
}

TEST(Dialogue, ThePlaneFillerHasSixBlanks)
{
    JobFixture job("749d");
    job.pages(1);
    job.printer.setHook([n = 0](const printersim::ZqlEvent &e, size_t) mutable -> std::optional<std::string> {
        // n++ == 0 is true only for the first plane end, which gets an empty answer. All later
        // events get the normal answer.
        if (e.text == "Event=EndofPlane;" && n++ == 0)
            return std::string();
        return std::nullopt;
    });
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    std::vector<std::string> wire = job.printer.wireItems();
    size_t at = indexOf(wire, "Event=EndofPlane;");
    ASSERT_NE(at, std::string::npos);
    // After the empty answer the filter sends three 6-blank fillers and then asks for the status.
    EXPECT_EQ(wire[at + 1], "      ");
    EXPECT_EQ(wire[at + 2], "      ");
    EXPECT_EQ(wire[at + 3], "      ");
    EXPECT_EQ(wire[at + 4], "Status?");
}
