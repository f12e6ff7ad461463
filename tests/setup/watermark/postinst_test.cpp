// The package's postinst and the watermark folder: the outputs start as
// copies of the blank templates in a folder every user may write to, a
// design already there survives a reinstallation, and nothing a user put in
// the folder is followed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The five paper tags; each has a base ("1") and a "1200" template, so SetUp writes ten files and
// a full run adds ten outputs, which gives the twenty entries counted below.
const char *kPapers[] = {"A4", "B5", "A5", "A6", "LTR"};

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class Postinst : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array; the
        // result is the fake install root handed to the script.
        char pattern[] = "/tmp/morv-postinst-test.XXXXXX";
        root = mkdtemp(pattern);
        folder = root + "/opt/morv/a4doubleprinter/bin/WaterMark/";
        fs::create_directories(folder);
        for (const char *p : kPapers) {
            // Each template holds its own text, so an output can be matched to the template it was
            // copied from by content alone.
            writeFile(folder + "WaterMark1" + p + ".bmp", std::string("base template ") + p);
            writeFile(folder + "WaterMark1200" + p + ".bmp", std::string("1200 template ") + p);
        }
    }
    void TearDown() override { fs::remove_all(root); }

    int run()
    {
        // The script runs with "configure" as its first argument and all its output discarded, so
        // only the exit status is checked; the root is single-quoted and comes from the fixed
        // pattern.
        const std::string command = "MORV_INSTALL_ROOT='" + root + "' sh '" POSTINST "' configure >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // A script killed by a signal gives -1, which never passes the checks against 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string root, folder;
};

}  // namespace

TEST_F(Postinst, OutputsStartAsCopiesOfTheTemplatesInAFolderEveryoneMayWrite)
{
    ASSERT_EQ(run(), 0);
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Masking with 07777 keeps the sticky and set-id bits, so the folder must be exactly 0777 with
    // none of them.
    EXPECT_EQ(st.st_mode & 07777, 0777u);
    for (const char *p : kPapers) {
        for (const std::string res : {"", "1200"}) {
            const std::string out = folder + "WaterMarkd" + res + p + ".bmp";
            // Output and template differ only in the infix: "WaterMarkdA4.bmp" is the copy of
            // "WaterMark1A4.bmp", "WaterMarkd1200A4.bmp" of "WaterMark1200A4.bmp".
            const std::string tmpl = folder + "WaterMark" + (res.empty() ? "1" : res) + p + ".bmp";
            EXPECT_EQ(readFile(out), readFile(tmpl)) << out;
            ASSERT_EQ(stat(out.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0644u) << out;
        }
    }
    // Nothing else: no temporary copies.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 20);
}

TEST_F(Postinst, AnEarlierDesignIsKeptAndALinkIsNotFollowed)
{
    writeFile(folder + "WaterMarkdA4.bmp", "a user's design");
    const std::string victim = root + "/victim";
    // A dangling link under an output's name, pointing outside the folder: had the script written
    // through it, the victim file would now exist.
    fs::create_symlink(victim, folder + "WaterMarkd1200B5.bmp");
    fs::remove(folder + "WaterMark1A6.bmp");   // a template gone: no output for it
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(readFile(folder + "WaterMarkdA4.bmp"), "a user's design");
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_FALSE(fs::is_symlink(folder + "WaterMarkd1200B5.bmp"));
    // The link is replaced by a regular file holding the B5 1200 template's text.
    EXPECT_EQ(readFile(folder + "WaterMarkd1200B5.bmp"), "1200 template B5");
    EXPECT_FALSE(fs::exists(folder + "WaterMarkdA6.bmp"));
    // Run again: the same.
    ASSERT_EQ(run(), 0);
    // A second run must keep the design as well.
    EXPECT_EQ(readFile(folder + "WaterMarkdA4.bmp"), "a user's design");
}
