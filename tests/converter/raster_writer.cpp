/*
 * Builds an in-memory CUPS raster stream from test page descriptions, using the libcups compressed
 * writer. For each page it fills a zeroed header from the paper size, imageable box, resolution
 * and copy count. It then calls the page's pixel function for every pixel, row by row, and writes
 * each row as 8-bit grey or chunky RGB. The raster size is the box in points scaled by dpi/72.
 */
#include "raster_writer.h"

#include <cmath>
#include <cstring>

namespace testutil {

namespace {

// This is the write callback for cupsRasterOpenIO. It appends the bytes to the std::string given
// as context and reports all of them as written.
ssize_t append(void *ctx, unsigned char *data, size_t len)
{
    static_cast<std::string *>(ctx)->append(reinterpret_cast<const char *>(data), len);
    return static_cast<ssize_t>(len);
}

}  // namespace

int rasterWidth(const RasterPage &p)
{
    // The box width in points times dpi/72, rounded to the nearest pixel. E.g. 595 pt at 600 dpi
    // is 4958.33, so 4958.
    return static_cast<int>(std::lround((p.box[2] - p.box[0]) * p.dpi / 72.0));
}

int rasterHeight(const RasterPage &p)
{
    return static_cast<int>(std::lround((p.box[3] - p.box[1]) * p.dpi / 72.0));
}

std::string rasterStream(const std::vector<RasterPage> &pages)
{
    std::string out;
    cups_raster_t *r = cupsRasterOpenIO(append, &out, CUPS_RASTER_WRITE_COMPRESSED);
    for (const RasterPage &p : pages) {
        cups_page_header2_t h;
        // Zeroing first leaves every header field not set below at 0.
        std::memset(&h, 0, sizeof h);
        h.HWResolution[0] = h.HWResolution[1] = static_cast<unsigned>(p.dpi);
        h.PageSize[0] = static_cast<unsigned>(std::lround(p.paperWidthPt));
        h.PageSize[1] = static_cast<unsigned>(std::lround(p.paperHeightPt));
        h.cupsPageSize[0] = static_cast<float>(p.paperWidthPt);
        h.cupsPageSize[1] = static_cast<float>(p.paperHeightPt);
        for (int i = 0; i < 4; ++i) {
            h.ImagingBoundingBox[i] = static_cast<unsigned>(std::lround(p.box[i]));
            h.cupsImagingBBox[i] = static_cast<float>(p.box[i]);
        }
        h.NumCopies = p.copies;
        h.cupsWidth = static_cast<unsigned>(rasterWidth(p));
        h.cupsHeight = static_cast<unsigned>(rasterHeight(p));
        h.cupsBitsPerColor = 8;
        h.cupsBitsPerPixel = p.grey ? 8 : 24;
        // Rows have no padding: bytes per line is exactly width times 1 or 3.
        h.cupsBytesPerLine = h.cupsWidth * (p.grey ? 1 : 3);
        h.cupsColorOrder = CUPS_ORDER_CHUNKED;
        h.cupsColorSpace = p.grey ? CUPS_CSPACE_SW : CUPS_CSPACE_RGB;
        cupsRasterWriteHeader2(r, &h);
        std::vector<unsigned char> row(h.cupsBytesPerLine);
        for (unsigned y = 0; y < h.cupsHeight; ++y) {
            for (unsigned x = 0; x < h.cupsWidth; ++x) {
                const Rgb c = p.pixel(static_cast<int>(x), static_cast<int>(y));
                // Grey pages use only the first component of the pixel's colour.
                if (p.grey)
                    row[x] = c[0];
                else
                    std::memcpy(&row[x * 3], c.data(), 3);
            }
            cupsRasterWritePixels(r, row.data(), h.cupsBytesPerLine);
        }
    }
    cupsRasterClose(r);
    return out;
}

}  // namespace testutil
