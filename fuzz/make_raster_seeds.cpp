// Writes the seed inputs of the raster_converter harness into the folder
// given: two setting bytes and a small CUPS raster stream each, in the
// formats the converter takes.  Run once when the seeds need renewing:
//     build-fuzz/fuzz/fuzz_make_raster_seeds fuzz/corpus/raster_converter
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One page of a seed stream; for the chunked order written below, bitsPerPixel is bitsPerColor
// times the colour channels, as in the seeds: 8 and 24 for RGB, 8 and 32 for CMYK.
struct Page {
    cups_cspace_t space;
    unsigned bitsPerColor;
    unsigned bitsPerPixel;
    unsigned width;
    // Used for both resolutions and as the divisor of the page size in points, so it must not be
    // zero.
    unsigned height;
    unsigned dpi;
};

void writeSeed(const std::string &path, unsigned char settings0, unsigned char settings1, const std::vector<Page> &pages,
               bool compressed)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        return;
    }
    // The two settings bytes come before the raster stream because the raster_converter harness
    // takes its first two input bytes as job settings.
    const unsigned char settings[2] = {settings0, settings1};
    if (write(fd, settings, 2) != 2)
        std::perror(path.c_str());
    cups_raster_t *r = cupsRasterOpen(fd, compressed ? CUPS_RASTER_WRITE_COMPRESSED : CUPS_RASTER_WRITE);
    for (const Page &p : pages) {
        cups_page_header2_t h;
        std::memset(&h, 0, sizeof h);
        h.cupsColorSpace = p.space;
        h.cupsColorOrder = CUPS_ORDER_CHUNKED;
        h.cupsBitsPerColor = p.bitsPerColor;
        h.cupsBitsPerPixel = p.bitsPerPixel;
        h.cupsWidth = p.width;
        h.cupsHeight = p.height;
        // Rows are padded to whole bytes: a 9-pixel 1-bit row gives (9 + 7) / 8 = 2 bytes.
        h.cupsBytesPerLine = (p.width * p.bitsPerPixel + 7) / 8;
        h.HWResolution[0] = h.HWResolution[1] = p.dpi;
        // Page size in points with integer division: 40 pixels at 200 dpi give 40 * 72 / 200 = 14.
        h.PageSize[0] = p.width * 72 / p.dpi;
        h.PageSize[1] = p.height * 72 / p.dpi;
        h.NumCopies = 1;
        cupsRasterWriteHeader2(r, &h);
        std::vector<unsigned char> row(h.cupsBytesPerLine);
        for (unsigned y = 0; y < p.height; ++y) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = static_cast<unsigned char>((i * 37 + y * 11) % 7 == 0 ? 0x00 : (i + y) % 3 ? 0xFF : 0x80);
            cupsRasterWritePixels(r, row.data(), h.cupsBytesPerLine);
        }
    }
    // The raster stream is closed before its descriptor, so it is finished while the file is still
    // open.
    cupsRasterClose(r);
    close(fd);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    // Settings byte 0: bit 0 model, bits 1-3 resolution choice, bit 4 black
    // only, bit 5 watermark; byte 1: paper size.
    writeSeed(dir + "grey8-200dpi", 4 << 1, 20, {{CUPS_CSPACE_SW, 8, 8, 40, 40, 200}}, true);
    writeSeed(dir + "rgb-600dpi", 0, 10, {{CUPS_CSPACE_RGB, 8, 24, 48, 32, 600}}, true);
    writeSeed(dir + "black1-two-pages", 1, 5, {{CUPS_CSPACE_K, 1, 1, 64, 16, 300}, {CUPS_CSPACE_W, 1, 1, 9, 9, 300}},
              true);
    // 0x10 sets only bit 4, black only, and the stream is written without compression.
    writeSeed(dir + "cmyk-uncompressed", 0x10, 3, {{CUPS_CSPACE_CMYK, 8, 32, 8, 8, 200}}, false);
    writeSeed(dir + "cmy-1200", 1 << 1, 2, {{CUPS_CSPACE_CMY, 8, 24, 12, 12, 1200}}, true);
    return 0;
}
