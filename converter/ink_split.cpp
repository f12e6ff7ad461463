#include "ink_split.h"

#include <algorithm>

namespace converter {

namespace {

constexpr uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

}  // namespace

uint8_t luminance(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint8_t>((299u * r + 587u * g + 114u * b + 500u) / 1000u);
}

Inks splitRgb(uint8_t r, uint8_t g, uint8_t b, bool colour)
{
    const uint8_t gb = std::max(g, b);
    if (!colour || r < gb)
        return {static_cast<uint8_t>(255 - luminance(r, g, b)), 0};
    Inks inks;
    inks.black = static_cast<uint8_t>(255 - r);
    if (r > 0)
        inks.red = static_cast<uint8_t>((255u * (r - gb) + r / 2u) / r);
    return inks;
}

uint8_t ditherThreshold(int x, int y)
{
    return static_cast<uint8_t>(kBayer8[y & 7][x & 7] * 4 + 2);
}

}  // namespace converter
