// Decoding of one CUPS raster row into the inks of its pixels.
//
// Formats taken: 8 bits per colour in the grey spaces (W, SW), black (K),
// RGB (RGB, sRGB, Adobe RGB), CMY and CMYK, chunky order; and 1 bit per
// pixel in W, SW and K.  These cover what the CUPS chain renders for the
// driver's colour modes (RGB and SW) and the usual alternatives.
#pragma once

#include "ink_split.h"

#include <cstdint>
#include <string>

namespace converter {

struct RasterFormat {
    unsigned colorSpace = 0;     // cups_cspace_t
    unsigned bitsPerColor = 8;
    unsigned bitsPerPixel = 8;
    unsigned colorOrder = 0;     // cups_order_t
    unsigned width = 0;
    unsigned bytesPerLine = 0;
};

// Empty when the format can be decoded; otherwise why not.
std::string unsupportedReason(const RasterFormat &f);

// Fills `out` (f.width entries).  Result: false when no pixel needs ink;
// `out` may then be left as it was.
bool decodeRow(const RasterFormat &f, const uint8_t *row, bool colour, Inks *out);

}  // namespace converter
