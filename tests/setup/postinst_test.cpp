// The package's maintainer script sets up the administrator password file
// for the settings tool (which runs as an ordinary user and cannot) and
// keeps an existing password on upgrade.
#include "run_program.h"
#include "setup_test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(Postinst, CreatesThePasswordFileWithTheDefaultAndKeepsAChangedOne)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the maintainer script sets owners: needs root";
    const std::string root = setuptest::env().root + "/install-root";
    const std::string ad = root + "/opt/morv/a4doubleprinter/bin/.ad";
    const std::string file = ad + "/.ppds_qzpdouble";
    const std::map<std::string, std::string> env{{"MORV_INSTALL_ROOT", root}};

    testutil::RunResult r = testutil::runProgram({"/bin/sh", MORV_POSTINST, "configure"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(setuptest::mode(ad), 0755);
    EXPECT_EQ(setuptest::mode(file), 0666);
    EXPECT_EQ(setuptest::readFile(file), "NjM5MQ==");

    // The administrator changed it; the modes drifted.  An upgrade keeps
    // the password and sets the modes again.
    setuptest::writeFile(file, "YWJjZA==");
    chmod(file.c_str(), 0600);
    chmod(ad.c_str(), 0700);
    r = testutil::runProgram({"/bin/sh", MORV_POSTINST, "configure"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(setuptest::readFile(file), "YWJjZA==");
    EXPECT_EQ(setuptest::mode(ad), 0755);
    EXPECT_EQ(setuptest::mode(file), 0666);
    std::filesystem::remove_all(root);
}

}  // namespace
