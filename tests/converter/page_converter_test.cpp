// The conversion of a raster stream as a whole: what a header that no
// renderer would write does to it.
#include "page_converter.h"
#include "raster_writer.h"
#include "temp_tree.h"

#include <cups/raster.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

struct Stream {
    std::string bytes;
    size_t pos = 0;
};

ssize_t readStream(void *ctx, unsigned char *buffer, size_t n)
{
    Stream &s = *static_cast<Stream *>(ctx);
    const size_t take = std::min(n, s.bytes.size() - s.pos);
    std::memcpy(buffer, s.bytes.data() + s.pos, take);
    s.pos += take;
    return static_cast<ssize_t>(take);
}

bool never()
{
    return false;
}

converter::ConversionResult convert(const std::string &stream, const std::string &dir)
{
    converter::ConversionJob job;
    job.jobId = "57";
    job.printFilesDir = dir;
    job.binDir = dir;
    job.settings.pageSize = "A4";
    job.settings.resolutionChoice = 4;
    job.settings.pageWidthPt = 595;
    job.settings.pageLengthPt = 842;
    Stream s{stream};
    cups_raster_t *r = cupsRasterOpenIO(readStream, &s, CUPS_RASTER_READ);
    const converter::ConversionResult result = converter::convertPages(r, job, never);
    cupsRasterClose(r);
    return result;
}

}  // namespace

// The header's colour space and colour order are enumerations in libcups;
// a stream may carry any number there.  Such a page is refused by the
// number it carries (read as the enumeration, it is undefined behaviour,
// which the sanitizer build stops at).
TEST(ConvertPages, HeaderEnumerationsOutsideTheirRangeAreRefusedByNumber)
{
    testutil::TempTree tree;
    testutil::RasterPage page;
    page.dpi = 100;
    page.paperWidthPt = page.box[2] = 36;
    page.paperHeightPt = page.box[3] = 36;
    page.grey = false;   // RGB: the colour order matters
    page.pixel = [](int, int) { return testutil::Rgb{0, 0, 0}; };
    const std::string good = testutil::rasterStream({page});
    ASSERT_EQ(convert(good, tree.printFiles()).error, "");

    struct Case {
        size_t offset;
        const char *reason;
    };
    const Case cases[] = {
        {offsetof(cups_page_header2_t, cupsColorOrder), "order 1048576"},
        {offsetof(cups_page_header2_t, cupsColorSpace), "colour space 1048576"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        std::string bad = good;
        const unsigned value = 1048576;
        std::memcpy(&bad[4 + c.offset], &value, sizeof value);   // after the sync word
        const converter::ConversionResult r = convert(bad, tree.printFiles());
        EXPECT_NE(r.error.find("raster format not supported"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        EXPECT_TRUE(r.files.empty());
    }
}
