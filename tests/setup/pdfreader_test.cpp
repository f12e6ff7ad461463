// pdfReader: hands its one argument to the desktop's opener (a stand-in
// xdg-open on PATH here), and tells what is wrong on standard error.
#include "run_program.h"
#include "setup_test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PdfReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything lives under the environment root's pdfreader folder, which TearDown removes.
        dir = setuptest::env().root + "/pdfreader";
        fs::create_directories(dir + "/opener");
        fs::create_directories(dir + "/empty");
        fs::create_directories(dir + "/docs");
        setuptest::writeFile(dir + "/docs/help.pdf", "%PDF-1.4\n");
        // The leading dash makes this name look like an option.
        setuptest::writeFile(dir + "/docs/-x.pdf", "%PDF-1.4\n");
        // Records its arguments; ends with the status named in a file.
        setuptest::writeScript(dir + "/opener/xdg-open",
                               "printf '%s\\n' \"$@\" > '" + dir + "/argv'\n"
                               "exit $(cat '" + dir + "/status' 2>/dev/null || echo 0)\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    // PDFREADER runs with PATH set to the given value, so the test decides which xdg-open is
    // found, if any.
    testutil::RunResult run(const std::vector<std::string> &args, const std::string &path)
    {
        std::vector<std::string> argv{PDFREADER};
        argv.insert(argv.end(), args.begin(), args.end());
        return testutil::runProgram(argv, {{"PATH", path}});
    }
    // The opener folder comes first on PATH, so the recording script is found before any system
    // xdg-open; /usr/bin and /bin supply the cat it runs.
    std::string opener() const { return dir + "/opener:/usr/bin:/bin"; }
    std::string dir;
};

TEST_F(PdfReader, OpensItsArgumentWithTheDesktopOpener)
{
    const testutil::RunResult r = run({dir + "/docs/help.pdf"}, opener());
    EXPECT_EQ(r.status, 0) << r.err;
    // The script writes one argument per line, so this single line shows pdfReader passed exactly
    // one argument.
    EXPECT_EQ(setuptest::readFile(dir + "/argv"), dir + "/docs/help.pdf\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(PdfReader, TheOpenersStatusIsItsOwn)
{
    setuptest::writeFile(dir + "/status", "4");
    EXPECT_EQ(run({dir + "/docs/help.pdf"}, opener()).status, 4);
}

TEST_F(PdfReader, ANameLikeAnOptionIsPassedAsAPath)
{
    const std::string cwdFile = "-x.pdf";
    // Relative to the working directory of the test: run from docs/.
    const fs::path old = fs::current_path();
    // The working directory is restored before any expectation, so a failure cannot leave the
    // process in docs.
    fs::current_path(dir + "/docs");
    const testutil::RunResult r = run({cwdFile}, opener());
    fs::current_path(old);
    EXPECT_EQ(r.status, 0) << r.err;
    // The relative name reaches the opener prefixed with "./", so the opener cannot take it as an
    // option.
    EXPECT_EQ(setuptest::readFile(dir + "/argv"), "./-x.pdf\n");
}

TEST_F(PdfReader, WrongUseIsToldOnStandardErrorWithAFailingStatus)
{
    struct Row {
        const char *what;
        std::vector<std::string> args;
        bool withOpener;
        const char *told;
    };
    const Row rows[] = {
        {"no argument", {}, true, "usage"},
        {"two arguments", {dir + "/docs/help.pdf", dir + "/docs/help.pdf"}, true, "usage"},
        {"missing file", {dir + "/docs/none.pdf"}, true, "none.pdf"},
        {"a folder", {dir + "/docs"}, true, "not a readable file"},
        {"no opener", {dir + "/docs/help.pdf"}, false, "xdg-open"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove(dir + "/argv");
        // Without the opener, PATH holds only an empty folder, so no xdg-open can be found.
        const testutil::RunResult res = run(r.args, r.withOpener ? opener() : dir + "/empty");
        EXPECT_NE(res.status, 0);
        EXPECT_NE(res.err.find(r.told), std::string::npos) << res.err;
        // argv is removed before each row; its absence shows pdfReader stopped before running the
        // opener.
        EXPECT_FALSE(setuptest::exists(dir + "/argv")) << "the opener ran";
    }
}

}  // namespace
