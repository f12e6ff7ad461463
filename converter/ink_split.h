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

#include <cstdint>

namespace converter {

struct Inks {
    uint8_t black = 0;   // 0 no ink .. 255 solid
    uint8_t red = 0;
};

Inks splitRgb(uint8_t r, uint8_t g, uint8_t b, bool colour);

// Luminance of an RGB pixel (ITU-R BT.601 weights), 0 black .. 255 white.
uint8_t luminance(uint8_t r, uint8_t g, uint8_t b);

// Ordered dither: a dot is printed where the ink amount exceeds the
// threshold of the pixel position (8x8 Bayer matrix, thresholds 2..254), so
// 0 never prints and 255 always does.
uint8_t ditherThreshold(int x, int y);

}  // namespace converter
