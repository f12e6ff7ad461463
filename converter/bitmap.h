// One bit plane of a page as JBIG-KIT takes it: rows of (width + 7) / 8
// bytes, most significant bit first, 1 = a dot of toner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace converter {

struct Bitmap {
    int width = 0;
    int height = 0;
    size_t stride = 0;
    std::vector<uint8_t> bits;

    Bitmap() = default;
    Bitmap(int w, int h)
        : width(w), height(h), stride((static_cast<size_t>(w) + 7) / 8), bits(stride * static_cast<size_t>(h), 0)
    {
    }
    uint8_t *row(int y) { return bits.data() + stride * static_cast<size_t>(y); }
    const uint8_t *row(int y) const { return bits.data() + stride * static_cast<size_t>(y); }
    bool get(int x, int y) const { return (row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void set(int x, int y) { row(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); }
};

}  // namespace converter
