// Watermark bitmaps: reading the designer's BMP files and laying them onto
// the black plane.
#include "bitmap.h"
#include "bmp_mask.h"
#include "bmp_writer.h"
#include "temp_tree.h"
#include "watermark.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace converter;
using testutil::makeBmp;

namespace {

// Ten pixels per row makes every format need row padding: at 1 bit a row holds 10 bits in 4 bytes,
// at 24 bits 30 bytes in 32, so a reader that ignores the padding shifts every row after the
// first.
const std::vector<std::string> kPicture = {
    "#....#....",   // 10 wide: the 1-bit rows need padding
    ".#..#.....",
    "..##.....#",
};

// Prints a Bitmap as '#' and '.' strings, row 0 first, so a mask can be compared directly with
// kPicture whatever row order its file used.
std::vector<std::string> rows(const Bitmap &b)
{
    std::vector<std::string> out;
    for (int y = 0; y < b.height; ++y) {
        std::string line;
        for (int x = 0; x < b.width; ++x)
            line += b.get(x, y) ? '#' : '.';
        out.push_back(line);
    }
    return out;
}

}  // namespace

// Each format holds the same picture, so bottom-up and top-down rows, palette lookups, 16-bit
// pixels and 32-bit bit-field masks must all give exactly kPicture.
TEST(BmpMask, EveryUncompressedFormatGivesTheSameMask)
{
    struct Row {
        int bpp;
        bool topDown, bitfields;
    };
    const Row formats[] = {
        {1, false, false}, {4, false, false}, {8, false, false}, {8, true, false},
        {16, false, false}, {24, false, false}, {24, true, false}, {32, false, false}, {32, false, true},
    };
    for (const Row &f : formats) {
        std::string why;
        const auto mask = darkMaskFromBmp(makeBmp(kPicture, f.bpp, f.topDown, f.bitfields), why);
        ASSERT_TRUE(mask) << f.bpp << " bits: " << why;
        EXPECT_EQ(rows(*mask), kPicture) << f.bpp << " bits, top-down " << f.topDown;
    }
}

TEST(BmpMask, BrokenPicturesAreRefusedWithAReason)
{
    const std::string good = makeBmp(kPicture, 24);
    std::string compressed = makeBmp(kPicture, 8);
    // Byte 30 is the low byte of the compression field (14-byte file header, then 16 bytes into
    // the info header); 1 there means RLE8.
    compressed[30] = 1;   // RLE8
    std::string deep = good;
    // Byte 28 is the low byte of the bits-per-pixel field.
    deep[28] = 64;        // 64 bits per pixel
    const std::vector<std::pair<const char *, std::string>> bad = {
        {"empty", ""},
        {"not BMP", "PNG" + good.substr(3)},
        {"truncated", good.substr(0, good.size() - 5)},
        {"compressed", compressed},
        {"bit depth", deep},
    };
    // Every broken input must be refused and must also explain why, so the caller can report it.
    for (const auto &[name, data] : bad) {
        std::string why;
        EXPECT_FALSE(darkMaskFromBmp(data, why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
}

TEST(BmpMask, GreyPaletteOfTheDesignerIsDarkBelowOneHalf)
{
    // Antialiased edges come out grey: below 128 is a dot, from 128 on none.
    const std::string bmp = testutil::makeGreyBmp({{0, 127, 128, 255, 60}, {255, 255, 0, 200, 127}});
    std::string why;
    const auto mask = darkMaskFromBmp(bmp, why);
    ASSERT_TRUE(mask) << why;
    // Traced: row 0 {0,127,128,255,60} gives "##..#", and row 1 {255,255,0,200,127} gives "..#.#";
    // 127 is dark and 128 is not.
    EXPECT_EQ(rows(*mask), (std::vector<std::string>{"##..#", "..#.#"}));
}

TEST(BmpMask, FilesAreReadAsTheyAreButNotThroughLinks)
{
    // The watermark folder is writable by every user: a link there could
    // point the converter (the print system's user) at any file.
    testutil::TempTree tree;
    const std::string good = tree.base() + "good.bmp";
    testutil::writeFile(good, makeBmp(kPicture, 8));
    std::string why;
    const auto mask = darkMaskFromBmpFile(good, why);
    ASSERT_TRUE(mask) << why;
    EXPECT_EQ(rows(*mask), kPicture);

    std::filesystem::create_symlink(good, tree.base() + "link.bmp");
    std::filesystem::create_directory(tree.base() + "dir.bmp");
    // Eighty bytes keeps the headers and palette (62 bytes) but cuts into the three 12-byte pixel
    // rows.
    testutil::writeFile(tree.base() + "short.bmp", makeBmp(kPicture, 8).substr(0, 80));
    for (const char *bad : {"link.bmp", "dir.bmp", "missing.bmp", "short.bmp"}) {
        why.clear();
        EXPECT_FALSE(darkMaskFromBmpFile(tree.base() + bad, why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    // The link is tried once more on its own to check that its reason names the link, not just
    // some failure.
    EXPECT_FALSE(darkMaskFromBmpFile(tree.base() + "link.bmp", why));
    EXPECT_NE(why.find("link"), std::string::npos) << why;
}

// At 1200 dpi the name gains "1200" after "WaterMarkd", Letter is written "LTR", and every path
// lies under the base's "WaterMark/" folder.
TEST(Watermark, FileNamesPerPaperAndResolution)
{
    struct Row {
        const char *size;
        bool grid1200;
        const char *file;   // nullptr: no watermark for that paper
    };
    const Row table[] = {
        {"A4", false, "WaterMarkdA4.bmp"},     {"A4", true, "WaterMarkd1200A4.bmp"},
        {"B5", false, "WaterMarkdB5.bmp"},     {"A5", true, "WaterMarkd1200A5.bmp"},
        {"A6", false, "WaterMarkdA6.bmp"},     {"Letter", false, "WaterMarkdLTR.bmp"},
        {"Letter", true, "WaterMarkd1200LTR.bmp"}, {"C16K", false, nullptr}, {"32K", true, nullptr},
    };
    for (const Row &r : table) {
        const auto path = watermarkPath("/b/", r.size, r.grid1200);
        if (r.file) {
            ASSERT_TRUE(path) << r.size;
            EXPECT_EQ(*path, std::string("/b/WaterMark/") + r.file);
        } else {
            EXPECT_FALSE(path) << r.size;
        }
    }
}

// The file is picked by the page resolution: 1200 dpi takes the 1200 bitmap.
TEST(Watermark, LoadsTheBitmapOfTheJobsPaper)
{
    testutil::TempTree tree;
    std::filesystem::create_directories(tree.bin() + "WaterMark");
    testutil::writeFile(tree.bin() + "WaterMark/WaterMarkd1200A4.bmp", makeBmp(kPicture, 1));
    PageGeometry g;
    g.dpiX = g.dpiY = 1200;
    std::string why;
    const auto mask = loadWatermark(tree.bin(), "A4", g, why);
    ASSERT_TRUE(mask) << why;
    EXPECT_EQ(rows(*mask), kPicture);

    // At 600 dpi the plain A4 file is looked for, is missing, and the reason must name it; for a
    // paper without a watermark the reason names the paper.
    g.dpiX = g.dpiY = 600;   // the base bitmap has not been generated
    EXPECT_FALSE(loadWatermark(tree.bin(), "A4", g, why));
    EXPECT_NE(why.find("WaterMarkdA4.bmp"), std::string::npos) << why;
    EXPECT_FALSE(loadWatermark(tree.bin(), "C16K", g, why));
    EXPECT_NE(why.find("C16K"), std::string::npos) << why;
}

// Traced: the mask covers all four pixels; black gains pixels 0 and 3, keeps 1, and stays clear at
// 2 where red has content; red is unchanged.
TEST(Watermark, LiesUnderRedContentAndJoinsBlack)
{
    Bitmap mask(4, 1), black(4, 1), red(4, 1);
    for (int x = 0; x < 4; ++x)
        mask.set(x, 0);
    black.set(1, 0);
    red.set(2, 0);
    applyWatermark(mask, black, red);
    EXPECT_EQ(rows(black), std::vector<std::string>{"##.#"});
    EXPECT_EQ(rows(red), std::vector<std::string>{"..#."});
}

// A 2x2 mask on a 4x4 page is scaled by two in each direction, so each mask pixel fills a 2x2
// block.
TEST(Watermark, IsStretchedOverThePage)
{
    Bitmap mask(2, 2);
    mask.set(0, 0);
    mask.set(1, 1);
    Bitmap black(4, 4), red(4, 4);
    applyWatermark(mask, black, red);
    EXPECT_EQ(rows(black), (std::vector<std::string>{"##..", "##..", "..##", "..##"}));
}
