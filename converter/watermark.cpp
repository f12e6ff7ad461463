#include "watermark.h"

#include "bmp_mask.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace converter {

namespace {

struct Paper {
    const char *pageSize;
    const char *fileName;
};
constexpr Paper kPapers[] = {
    {"A4", "A4"}, {"B5", "B5"}, {"A5", "A5"}, {"A6", "A6"}, {"Letter", "LTR"},
};

}  // namespace

std::optional<std::string> watermarkPath(const std::string &binDir, const std::string &pageSize, bool grid1200)
{
    for (const Paper &p : kPapers)
        if (pageSize == p.pageSize)
            return binDir + "WaterMark/WaterMarkd" + (grid1200 ? "1200" : "") + p.fileName + ".bmp";
    return std::nullopt;
}

std::optional<Bitmap> loadWatermark(const std::string &binDir, const std::string &pageSize,
                                    const PageGeometry &grid, std::string &why)
{
    const auto path = watermarkPath(binDir, pageSize, grid.dpiX == 1200);
    if (!path) {
        why = "the watermark designer makes no bitmap for page size \"" + pageSize + "\"";
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        why = "watermark bitmap " + *path + " cannot be read (not generated yet?)";
        return std::nullopt;
    }
    std::ostringstream data;
    data << in.rdbuf();
    std::string bad;
    auto mask = darkMaskFromBmp(data.str(), bad);
    if (!mask)
        why = "watermark bitmap " + *path + ": " + bad;
    return mask;
}

void applyWatermark(const Bitmap &mask, Bitmap &black, const Bitmap &red)
{
    if (mask.width <= 0 || mask.height <= 0)
        return;
    const bool sameSize = mask.width == black.width && mask.height == black.height;
    std::vector<uint8_t> line(black.stride);
    std::vector<int> columnOf(static_cast<size_t>(black.width));
    for (int x = 0; x < black.width; ++x)
        columnOf[static_cast<size_t>(x)] = static_cast<int>(static_cast<long long>(x) * mask.width / black.width);
    for (int y = 0; y < black.height; ++y) {
        const int my = static_cast<int>(static_cast<long long>(y) * mask.height / black.height);
        const uint8_t *m = mask.row(my);
        if (!sameSize) {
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
