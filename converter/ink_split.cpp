/*
 * Holds the tables behind the inline ink split and dither: the 8x8 Bayer thresholds and the
 * reciprocal table kRedScale, built at compile time.
 */
#include "ink_split.h"

#include <array>

namespace converter {

namespace {

// Thresholds of the 8x8 Bayer matrix, 4 * index + 2.
constexpr uint8_t kBayer8[8][8] = {
    {2, 130, 34, 162, 10, 138, 42, 170},    {194, 66, 226, 98, 202, 74, 234, 106},
    {50, 178, 18, 146, 58, 186, 26, 154},   {242, 114, 210, 82, 250, 122, 218, 90},
    {14, 142, 46, 174, 6, 134, 38, 166},    {206, 78, 238, 110, 198, 70, 230, 102},
    {62, 190, 30, 158, 54, 182, 22, 150},   {254, 126, 222, 94, 246, 118, 214, 86},
};

constexpr std::array<uint32_t, 256> redScale()
{
    std::array<uint32_t, 256> t{};
    // Entry 0 stays 0. splitRgb reaches the table only when r is above max(g, b), so r is then at
    // least 1.
    for (uint32_t r = 1; r < 256; ++r)
        t[r] = (255u * 65536u + r / 2) / r;
    return t;
}

}  // namespace

namespace detail {
const std::array<uint32_t, 256> kRedScale = redScale();
}  // namespace detail

const uint8_t *ditherRow(int y)
{
    return kBayer8[y & 7];
}

}  // namespace converter
