// How much black and how much red ink a pixel of the page needs.
//
// The printer has white paper, red toner (which takes away green and blue)
// and black toner (which takes away everything).  A pixel whose red channel
// is at least as strong as green and blue is read as red ink over white,
// darkened by black ink: black = 255 - r, red = the share of green and blue
// that the red ink took away, (r - max(g, b)) / r.  Pure red gives red ink
// only, greys and black give black ink only, dark red gives both.  Any other
// hue (green, blue, cyan ...) is not red at all and prints black by its
// luminance.  In black-only mode every pixel prints black by its luminance.
#pragma once

#include <array>
#include <cstdint>

namespace converter {

struct Inks {
    uint8_t black = 0;   // 0 no ink .. 255 solid
    uint8_t red = 0;
};
static_assert(sizeof(Inks) == 2, "rows of inks are tested eight pixels (16 bytes) at a time");

// Luminance of an RGB pixel (ITU-R BT.601 weights), 0 black .. 255 white.
inline uint8_t luminance(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint8_t>((299u * r + 587u * g + 114u * b + 500u) / 1000u);
}

namespace detail {
// 255 * 65536 / r, rounded: the red share without a division per pixel.
extern const std::array<uint32_t, 256> kRedScale;
}

// Inline: it runs for every pixel of a colour page.
inline Inks splitRgb(uint8_t r, uint8_t g, uint8_t b, bool colour)
{
    const uint8_t gb = g > b ? g : b;
    if (!colour || r < gb)
        return {static_cast<uint8_t>(255 - luminance(r, g, b)), 0};
    const uint8_t black = static_cast<uint8_t>(255 - r);
    if (r == gb)   // grey: no red at all
        return {black, 0};
    return {black, static_cast<uint8_t>(((r - gb) * detail::kRedScale[r] + 0x8000u) >> 16)};
}

// Ordered dither: a dot is printed where the ink amount exceeds the
// threshold of the pixel position (8x8 Bayer matrix, thresholds 2..254), so
// 0 never prints and 255 always does.  ditherRow gives the 8 thresholds of
// row y, for x modulo 8.
const uint8_t *ditherRow(int y);
inline uint8_t ditherThreshold(int x, int y)
{
    return ditherRow(y)[x & 7];
}

}  // namespace converter
