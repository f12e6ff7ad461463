// Reading of Windows BMP pictures (as the watermark designer saves them)
// into a mask of their dark pixels.
//
// Taken: uncompressed pictures with 1, 4, 8 (palette), 16, 24 or 32 bits
// per pixel (16 and 32 bits also with bit-field masks), bottom-up or
// top-down, with any of the usual info headers.  A pixel is dark when its
// luminance is below one half.  The designer writes 8 bits per pixel with a
// grey palette.
//
// The pictures are read one row at a time: a 1200 dpi page is well over
// 100 MB as a BMP file, its mask an eighth of that.
#pragma once

#include "bitmap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace converter {

// Random access to the bytes of a picture: `read` fills `out` with `n` bytes
// from `offset` and says whether it could.
struct ByteSource {
    uint64_t size = 0;
    std::function<bool(uint64_t offset, size_t n, uint8_t *out)> read;
};

// Nothing, with the reason in `why`, when the data is not such a picture.
std::optional<Bitmap> darkMaskFromBmp(const ByteSource &source, std::string &why);
std::optional<Bitmap> darkMaskFromBmp(const std::string &data, std::string &why);

// The picture in the file at `path`.  A symbolic link is refused (the
// watermark folder is writable by every local user), as is anything that is
// not a regular file.
std::optional<Bitmap> darkMaskFromBmpFile(const std::string &path, std::string &why);

}  // namespace converter
