// Reading of Windows BMP pictures (as the watermark designer saves them)
// into a mask of their dark pixels.
//
// Taken: uncompressed pictures with 1, 4, 8 (palette), 16, 24 or 32 bits
// per pixel (16 and 32 bits also with bit-field masks), bottom-up or
// top-down, with any of the usual info headers.  A pixel is dark when its
// luminance is below one half.
#pragma once

#include "bitmap.h"

#include <optional>
#include <string>

namespace converter {

// Nothing, with the reason in `why`, when the data is not such a picture.
std::optional<Bitmap> darkMaskFromBmp(const std::string &data, std::string &why);

}  // namespace converter
