// JBIG (ITU-T T.82) streams of single bit planes, through JBIG-KIT.
//
// The planes are encoded as one sequential layer (no resolution
// reduction), with JBIG-KIT's default stripes, template and typical
// prediction: the stream that "pbmtojbg -q" writes for the same bitmap.
#pragma once

#include "bitmap.h"

#include <optional>
#include <string>

namespace converter {

std::string encodeJbig(const Bitmap &plane);

// Writes the encoded plane to `path`.  The data goes to the ".part" name
// first and is renamed to `path` once complete, so that `path` never exists
// half written.  False (with the reason) on any failure; no file is left.
bool writeJbigFile(const Bitmap &plane, const std::string &path, std::string &why);

// The two halves of writeJbigFile: the stream into the ".part" name, and
// its rename to `path` (so that several planes can be made at once and
// appear in a chosen order).  A failed write leaves no ".part" file.
bool writeJbigPart(const Bitmap &plane, const std::string &path, std::string &why);
bool commitJbigPart(const std::string &path, std::string &why);

// Decodes a whole stream; nothing when it is not a complete valid stream.
std::optional<Bitmap> decodeJbig(const std::string &stream);

}  // namespace converter
