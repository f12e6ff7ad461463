// Reading the blank watermark templates and writing the designed outputs.
//
// The templates are 8-bit BMP pictures with a grey palette.  A template is
// painted on in Qt's 8-bit greyscale format (QPainter paints on it with
// antialiasing; an indexed picture it cannot) and saved in the same 8-bit
// BMP format again, which the raster converter reads.  Neither step copies
// the pixels when the palette is the plain grey ramp (entry i = grey i):
// a 1200 dpi page is well over 100 MB.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace watermarkfiles {

// Larger templates are refused: the folder is writable by every local user,
// and no paper of the designer is bigger than about 10200 x 14100 pixels
// (143 million) at 1200 dpi.  Five pages of one resolution are held at once
// while generating: at most 750 MB.
constexpr int kMaxSide = 16000;
constexpr qint64 kMaxPixels = 150000000;

// The pixel size of the picture at `path` from its header, or an invalid
// size (with the reason) when it is missing, not a BMP picture or too large.
QSize templateSize(const QString &path, QString *why = nullptr);

// The picture in 8-bit greyscale, or a null image (with the reason).
QImage loadTemplate(const QString &path, QString *why = nullptr);

// Writes `grey` (8-bit greyscale) as an 8-bit BMP picture with a grey
// palette.  The picture goes to a new file beside `path` that replaces
// `path` only when it is complete (on disk), so the converter never reads a
// half-written watermark; the file is readable by everyone (the converter
// runs as the print system's user).  False (with the reason) when anything fails; `path`
// is then unchanged.
bool saveGreyBmp(const QString &path, const QImage &grey, QString *why = nullptr);

}  // namespace watermarkfiles
