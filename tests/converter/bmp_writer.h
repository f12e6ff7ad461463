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

// 8 bits per pixel with the full grey palette (entry i = grey level i), the
// format the watermark designer writes; one byte per pixel, rows from the top.
std::string makeGreyBmp(const std::vector<std::vector<unsigned char>> &grey);

}  // namespace testutil
