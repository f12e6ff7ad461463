// Nothing lost: page files go on every ending path, writes are checked.
#include "job_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <unistd.h>

namespace {

bool contains(const std::string &s, const std::string &part) { return s.find(part) != std::string::npos; }

}  // namespace

// Writes to /dev/full fail with ENOSPC. The log name is unlinked first because symlink fails if
// the name already exists.
TEST(NothingLost, AFailedPrintLogWriteIsReported)
{
    JobFixture job("749d");
    job.pages(1);
    unlink((job.bin + "qzpdouble_print_log").c_str());
    ASSERT_EQ(symlink("/dev/full", (job.bin + "qzpdouble_print_log").c_str()), 0);
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    // The failed log write must not stop the page from printing, only be reported on stderr.
    EXPECT_EQ(job.printer.pages().size(), 1u);
    EXPECT_TRUE(contains(job.bench.errText(), "writing the print log")) << job.bench.errText();
}

TEST(NothingLost, PageFilesGoOnEveryWayTheJobEnds)
{
    // A non-zero closeAfter cuts the output after that many bytes. The planes are made 4 × 32768
    // bytes so the cut lands inside page 1.
    struct Case { const char *why; int spoil; size_t closeAfter; };
    // spoil: 1 = page 2's black plane vanishes, 2 = it cannot be read.
    const Case cases[] = {
        {"the printer stops taking data in page 1", 0, 50000},
        {"page 2's black plane is missing", 1, 0},
        {"page 2's black plane cannot be read", 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        JobFixture job("749d");
        job.pages(3, c.closeAfter ? 4 * 32768 : 300, 100);
        job.run.closeOutputAfter = c.closeAfter;
        const std::string page2 = job.printDir + job.jobId + "-outredelsejbg2.jbg";
        bool spoiled = false;
        // The hook spoils page 2 only once, at the first end of page, after page 1 is sent and
        // before page 2 is read.
        job.printer.setHook([&](const printersim::ZqlEvent &e, size_t) -> std::optional<std::string> {
            if (c.spoil && !spoiled && e.text == "Event=EndOfPage;") {
                spoiled = true;
                unlink(page2.c_str());
                if (c.spoil == 2)
                    mkdir(page2.c_str(), 0755);
            }
            return std::nullopt;
        });
        job.start();
        ASSERT_EQ(job.finish(30), 0) << job.bench.errText();
        // The test joins the converter before checking the print directory, so no file can appear
        // after the check.
        job.converter->join();
        EXPECT_LE(job.printer.pages().size(), 1u);
        EXPECT_FALSE(job.ipcLeft());
        if (c.spoil == 2)
            rmdir(page2.c_str());   // not a page file: the job leaves it alone
        EXPECT_TRUE(job.printFiles().empty());
        EXPECT_EQ(job.bench.messages().back(), "INFO:打印机就绪\n");
    }
}
