// Windows BMP pictures made by the tests (the formats a designer may save).
#pragma once

#include <string>
#include <vector>

namespace testutil {

// `dark` holds one string per row, '#' for a black pixel, anything else
// white.  Bits per pixel: 1, 4 or 8 (with a palette), 16, 24 or 32 (32 with
// bit-field masks when `bitfields`).
std::string makeBmp(const std::vector<std::string> &dark, int bitsPerPixel, bool topDown = false,
                    bool bitfields = false);

}  // namespace testutil
