/*
 * Writes a minimal PDF 1.4 file from pages of filled rectangles and Helvetica text. Each page
 * becomes a page object and a content stream after the catalog, page tree and shared font. The
 * objects are laid out in order while their byte offsets are recorded, and those offsets then fill
 * the cross-reference table that the trailer points to.
 */
#include "pdf_writer.h"

#include <cstdio>

namespace e2e {

namespace {

std::string number(double v)
{
    char buf[32];
    // Every coordinate, size and colour component is written with two decimals, so 0.333 becomes
    // "0.33".
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string fill(const Colour &c)
{
    // "rg" sets the non-stroking RGB colour, which is the one "re f" and text painting use.
    return number(c.r) + " " + number(c.g) + " " + number(c.b) + " rg\n";
}

std::string escaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        // Parentheses and backslashes end or escape a PDF literal string, so each gets a backslash
        // in front of it.
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string content(const PdfPage &p)
{
    std::string s;
    // Rectangles are painted before text, so any text lies on top of the rectangles.
    for (const PdfRect &r : p.rects)
        s += fill(r.colour) + number(r.x) + " " + number(r.y) + " " + number(r.w) + " " + number(r.h) + " re f\n";
    for (const PdfText &t : p.texts)
        s += "BT\n" + fill(t.colour) + "/F1 " + number(t.size) + " Tf\n" + number(t.x) + " " + number(t.y)
             + " Td\n(" + escaped(t.text) + ") Tj\nET\n";
    return s;
}

}  // namespace

std::string pdfDocument(const std::vector<PdfPage> &pages)
{
    // Objects: 1 catalog, 2 page tree, 3 font, then per page its page
    // object and its content stream.
    std::vector<std::string> objects;
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        const PdfPage &p = pages[i];
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(p.width) + " " + number(p.height)
                          + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * i)
                          + " 0 R >>");
        const std::string c = content(p);
        // The Length is the exact byte count of the content between "stream\n" and "endstream".
        objects.push_back("<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c + "endstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at its "N 0 obj" line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // Entry 0 is the free head of the list, so the table and /Size count one more than the
    // objects.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[24];
        // Each entry is exactly 20 bytes (10-digit offset, space, 5-digit generation, " n \n"),
        // which fits the 24-byte buffer.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace e2e
