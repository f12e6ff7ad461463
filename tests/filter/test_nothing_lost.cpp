// Nothing lost: page files go on every ending path, writes are checked.
#include "job_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

bool contains(const std::string &s, const std::string &part) { return s.find(part) != std::string::npos; }

}  // namespace

TEST(NothingLost, AFailedPrintLogWriteIsReported)
{
    JobFixture job("749d");
    job.pages(1);
    unlink((job.bin + "qzpdouble_print_log").c_str());
    ASSERT_EQ(symlink("/dev/full", (job.bin + "qzpdouble_print_log").c_str()), 0);
    ASSERT_EQ(job.runJob(), 0) << job.bench.errText();
    EXPECT_EQ(job.printer.pages().size(), 1u);
    EXPECT_TRUE(contains(job.bench.errText(), "writing the print log")) << job.bench.errText();
}
