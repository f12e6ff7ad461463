// The two-page test document of the end-to-end jobs (black and red shapes
// and a line of text) and the checks of its pages as the printer received
// them: each shape solid in its own plane, absent from the other, nothing
// around it.  Used by the jobs on every transport.
#pragma once

#include "jbig_codec.h"
#include "pdf_writer.h"

#include <string>
#include <vector>

namespace e2e {

// The shapes (points, from the bottom left).
extern const PdfRect kHeading;   // page 1, black
extern const PdfRect kStamp;     // page 1, red
extern const PdfRect kFooter;    // page 2, black
extern const PdfRect kSeal;      // page 2, red

std::vector<PdfPage> testDocument();

struct PixelBox {
    int x0, y0, x1, y1;
};

// A rectangle of the document on the 600 dpi planes, grown or shrunk by
// `margin` pixels.
PixelBox onPlane(const PdfRect &r, int margin);
long dots(const converter::Bitmap &b, const PixelBox &box);
long area(const PixelBox &b);

// A received plane decoded (a failure is reported to the running test).
converter::Bitmap decodedPlane(const std::string &data);

// Solid in its own plane, absent from the other, nothing around it.
void expectShape(const converter::Bitmap &own, const converter::Bitmap &other, const PdfRect &r,
                 const std::string &what);

// Both pages of the test document, in order, with their line of text black
// and only black.
void expectTestDocumentPages(const converter::Bitmap &black1, const converter::Bitmap &red1,
                             const converter::Bitmap &black2, const converter::Bitmap &red2);

}  // namespace e2e
