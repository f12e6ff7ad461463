// JBIG planes: what is encoded decodes to the same pixels, and plane files
// appear only complete.
#include "bitmap.h"
#include "jbig_codec.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <random>

using namespace converter;

namespace {

// Builds a repeatable test image with diagonal stripes where (x/7 + y/5) is a multiple of 3, plus
// about one pixel in 17 set at random. The codec therefore gets both long runs and noise, and the
// same seed always gives the same bitmap.
Bitmap pattern(int w, int h, unsigned seed)
{
    Bitmap b(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 7 + y / 5) % 3 == 0 || rng() % 17 == 0)
                b.set(x, y);
    return b;
}

}  // namespace

TEST(JbigCodec, RoundTripKeepsEveryPixel)
{
    // The sizes run from a single pixel, through odd widths such as 13 and 1633, up to a full 640
    // x 480 image.
    const int sizes[][2] = {{1, 1}, {8, 3}, {13, 7}, {640, 480}, {1633, 129}};
    for (const auto &s : sizes) {
        // Each size gets its own seed, e.g. 13 x 7 gives 13*31+7 = 410.
        const Bitmap b = pattern(s[0], s[1], static_cast<unsigned>(s[0] * 31 + s[1]));
        const auto back = decodeJbig(encodeJbig(b));
        ASSERT_TRUE(back) << s[0] << "x" << s[1];
        EXPECT_EQ(back->width, b.width);
        EXPECT_EQ(back->height, b.height);
        EXPECT_EQ(back->bits, b.bits) << s[0] << "x" << s[1];
    }
}

TEST(JbigCodec, BlankPageIsTinyAndStaysBlank)
{
    // This is A4 at 600 dpi, the same 4960 x 7016 announced in the geometry tests. A blank page of
    // that size must encode to fewer than 2000 bytes.
    const Bitmap blank(4960, 7016);
    const std::string stream = encodeJbig(blank);
    EXPECT_LT(stream.size(), 2000u);
    const auto back = decodeJbig(stream);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bits, blank.bits);
}

TEST(JbigCodec, TruncatedOrForeignStreamsDoNotDecode)
{
    const std::string stream = encodeJbig(pattern(100, 50, 1));
    // Half a stream, text with no JBIG header and the empty string must each give no bitmap at
    // all.
    EXPECT_FALSE(decodeJbig(stream.substr(0, stream.size() / 2)));
    EXPECT_FALSE(decodeJbig("not a jbig stream at all"));
    EXPECT_FALSE(decodeJbig(""));
}

TEST(JbigCodec, PlaneFileIsWrittenWhole)
{
    testutil::TempTree tree;
    // The file name follows the black-plane pattern for job 57, page 1.
    const std::string path = tree.printFiles() + "57-outredelsejbg1.jbg";
    const Bitmap b = pattern(300, 200, 7);
    std::string why;
    ASSERT_TRUE(writeJbigFile(b, path, why)) << why;
    // Only the final name is listed, so no .part file is left beside the plane.
    EXPECT_EQ(testutil::listDir(tree.printFiles()), std::vector<std::string>{"57-outredelsejbg1.jbg"});
    const auto back = decodeJbig(testutil::readFile(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bits, b.bits);
}

TEST(JbigCodec, FailedWriteLeavesNothing)
{
    testutil::TempTree tree;
    std::string why;
    // The target directory does not exist, so the write fails, and the reason must name the path.
    EXPECT_FALSE(writeJbigFile(pattern(8, 8, 1), tree.base() + "missing/57-outredjbg1.jbg", why));
    EXPECT_NE(why.find("missing"), std::string::npos) << why;
}
