/*
 * Finds the watermark bitmap for a job's page size and grid, loads its dark pixels as a one-bit
 * mask and lays that mask into a page's black plane. watermarkPath maps the page size to a file
 * through the morv::watermark helpers, and loadWatermark turns an unknown size or an unreadable
 * file into a reason in `why`. applyWatermark then works one row at a time and resamples the mask
 * by nearest-index arithmetic whenever its size differs from the plane's.
 */
#include "watermark.h"

#include "bmp_mask.h"
#include "watermark_files.h"

#include <algorithm>
#include <vector>

namespace converter {

std::optional<std::string> watermarkPath(const std::string &binDir, const std::string &pageSize, bool grid1200)
{
    namespace wm = morv::watermark;
    const int paper = wm::paperIndex(pageSize);
    // A negative paper index means the designer has no bitmap for this size, so no path is built
    // at all.
    if (paper < 0)
        return std::nullopt;
    return wm::folder(binDir) + wm::outputName(paper, grid1200 ? wm::Grid::Dpi1200 : wm::Grid::Base);
}

std::optional<Bitmap> loadWatermark(const std::string &binDir, const std::string &pageSize,
                                    const PageGeometry &grid, std::string &why)
{
    // The 1200 file is chosen only when the horizontal resolution is exactly 1200; every other
    // grid uses the base bitmap.
    const auto path = watermarkPath(binDir, pageSize, grid.dpiX == 1200);
    if (!path) {
        why = "the watermark designer makes no bitmap for page size \"" + pageSize + "\"";
        return std::nullopt;
    }
    std::string bad;
    auto mask = darkMaskFromBmpFile(*path, bad);
    // `why` is written only on failure; on success it keeps whatever the caller had put in it.
    if (!mask)
        why = "watermark bitmap " + *path + ": " + bad;
    return mask;
}

void applyWatermark(const Bitmap &mask, Bitmap &black, const Bitmap &red)
{
    if (mask.width <= 0 || mask.height <= 0)
        return;
    // Equal sizes skip resampling: the mask's own row is combined byte for byte.
    const bool sameSize = mask.width == black.width && mask.height == black.height;
    std::vector<uint8_t> line(black.stride);
    std::vector<int> columnOf(static_cast<size_t>(black.width));
    for (int x = 0; x < black.width; ++x)
        columnOf[static_cast<size_t>(x)] = static_cast<int>(static_cast<long long>(x) * mask.width / black.width);
    for (int y = 0; y < black.height; ++y) {
        const int my = static_cast<int>(static_cast<long long>(y) * mask.height / black.height);
        const uint8_t *m = mask.row(my);
        if (!sameSize) {
            // The scratch row is cleared for each row, because bits are only ever ORed into it and
            // padding bits must stay 0.
            std::fill(line.begin(), line.end(), 0);
            for (int x = 0; x < black.width; ++x)
                if (mask.get(columnOf[static_cast<size_t>(x)], my))
                    line[static_cast<size_t>(x) >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            m = line.data();
        }
        uint8_t *b = black.row(y);
        const uint8_t *r = red.row(y);
        for (size_t i = 0; i < black.stride; ++i)
            b[i] |= static_cast<uint8_t>(m[i] & ~r[i]);
    }
}

}  // namespace converter
