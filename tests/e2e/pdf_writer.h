// Small PDF documents for print jobs: pages of filled rectangles and lines
// of text (Helvetica), in black or red.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct Colour {
    double r, g, b;
};
constexpr Colour kPdfBlack{0, 0, 0};
constexpr Colour kPdfRed{1, 0, 0};

// PostScript points from the bottom left corner of the page.
struct PdfRect {
    double x, y, w, h;
    Colour colour;
};

struct PdfText {
    double x, y, size;
    std::string text;   // ASCII
    Colour colour;
};

struct PdfPage {
    double width = 595;
    double height = 842;
    std::vector<PdfRect> rects;
    std::vector<PdfText> texts;
};

std::string pdfDocument(const std::vector<PdfPage> &pages);

}  // namespace e2e
