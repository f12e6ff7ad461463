// The blank templates the build makes: the page raster sizes that the print
// filter announces, in the 8-bit grey format the designer paints on and
// the converter reads.
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

uint32_t le(const std::string &d, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(d[at + static_cast<size_t>(i)]);
    return v;
}

}  // namespace

TEST(WatermarkTemplates, PageRasterSizesInEightBitGrey)
{
    // The filter's page headers: A4 and B5 as the QZP749D build announces
    // them, A5, A6 and letter as the QZP847D build does (the only one that
    // announces them).
    struct Row {
        const char *file;
        int width, height, dpi;
    };
    const Row rows[] = {
        {"WaterMark1A4.bmp", 4960, 7016, 600},       {"WaterMark1B5.bmp", 4300, 6070, 600},
        {"WaterMark1A5.bmp", 3488, 4960, 600},       {"WaterMark1A6.bmp", 2464, 3488, 600},
        {"WaterMark1LTR.bmp", 5088, 6592, 600},      {"WaterMark1200A4.bmp", 9920, 14032, 1200},
        {"WaterMark1200B5.bmp", 8600, 12140, 1200},  {"WaterMark1200A5.bmp", 6976, 9920, 1200},
        {"WaterMark1200A6.bmp", 4928, 6976, 1200},   {"WaterMark1200LTR.bmp", 10176, 13184, 1200},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.file);
        const std::string path = std::string(TEMPLATE_DIR "/") + r.file;
        QImageReader reader(QString::fromStdString(path));
        EXPECT_EQ(reader.size(), QSize(r.width, r.height));
        EXPECT_EQ(reader.imageFormat(), QImage::Format_Indexed8);

        std::ifstream in(path, std::ios::binary);
        std::string head(14 + 40 + 1024, '\0');
        ASSERT_TRUE(in.read(&head[0], static_cast<std::streamsize>(head.size())));
        EXPECT_EQ(le(head, 28, 2), 8u) << "bits per pixel";
        EXPECT_EQ(le(head, 30, 4), 0u) << "uncompressed";
        EXPECT_EQ(le(head, 38, 4), static_cast<uint32_t>(r.dpi * 10000 / 254)) << "resolution";
        bool ramp = true;
        for (uint32_t i = 0; i < 256; ++i)
            ramp = ramp && le(head, 54 + 4 * i, 4) == (i << 16 | i << 8 | i);
        EXPECT_TRUE(ramp) << "palette entry i is grey level i";
        // Every byte white, up to the expected end of the file.
        in.seekg(0, std::ios::end);
        const uint64_t rowBytes = (static_cast<uint64_t>(r.width) + 3) / 4 * 4;
        EXPECT_EQ(static_cast<uint64_t>(in.tellg()), 1078 + rowBytes * static_cast<uint64_t>(r.height));
        in.seekg(-4096, std::ios::end);
        std::string tail(4096, '\0');
        in.read(&tail[0], 4096);
        EXPECT_EQ(tail.find_first_not_of('\xFF'), std::string::npos);
    }
}
