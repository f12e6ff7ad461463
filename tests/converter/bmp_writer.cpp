/*
 * Builds Windows BMP files in memory for the tests: a 14-byte file header, a 40-byte info header,
 * optional bit-field masks and palette, then pixel rows padded to 4 bytes. Every header field is
 * written little-endian through put16 and put32.
 */
#include "bmp_writer.h"

#include <cstdint>

namespace testutil {

namespace {

// Low byte first, the byte order of every BMP header field.
void put16(std::string &s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string &s, uint32_t v)
{
    // Two 16-bit halves, low half first, give four little-endian bytes.
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

}  // namespace

std::string makeBmp(const std::vector<std::string> &dark, int bpp, bool topDown, bool bitfields)
{
    const int h = static_cast<int>(dark.size());
    const int w = h ? static_cast<int>(dark[0].size()) : 0;
    const bool indexed = bpp <= 8;
    const uint32_t paletteBytes = indexed ? 4u * 2u : 0;   // two entries are enough
    const uint32_t maskBytes = bitfields ? 12 : 0;
    // Row length in bits is rounded up to whole 32-bit words: 10 pixels give 4 bytes at 1 bit, 8
    // at 4 bits and 32 at 24 bits.
    const uint32_t rowBytes = ((static_cast<uint32_t>(w) * static_cast<uint32_t>(bpp) + 31) / 32) * 4;
    // Pixel data starts after both headers, the masks and the palette: 14 + 40 + 8 = 62 for an
    // indexed file.
    const uint32_t offset = 14 + 40 + maskBytes + paletteBytes;

    std::string s = "BM";
    put32(s, offset + rowBytes * static_cast<uint32_t>(h));
    put32(s, 0);
    put32(s, offset);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(w));
    // A negative height marks a top-down file; the cast keeps the two's-complement bits.
    put32(s, static_cast<uint32_t>(topDown ? -h : h));
    put16(s, 1);
    put16(s, static_cast<uint32_t>(bpp));
    // Compression 3 means bit fields, 0 none.
    put32(s, bitfields ? 3 : 0);
    put32(s, rowBytes * static_cast<uint32_t>(h));
    put32(s, 2835);
    put32(s, 2835);
    put32(s, indexed ? 2 : 0);
    put32(s, 0);
    if (bitfields) {   // 32 bits: blue in the low byte, as usual
        put32(s, 0x00FF0000);
        put32(s, 0x0000FF00);
        put32(s, 0x000000FF);
    }
    if (indexed) {     // entry 0 white, entry 1 black
        put32(s, 0x00FFFFFF);
        put32(s, 0x00000000);
    }
    for (int row = 0; row < h; ++row) {
        // Bottom-up files store the last picture row first.
        const std::string &line = dark[static_cast<size_t>(topDown ? row : h - 1 - row)];
        std::string bytes(rowBytes, '\0');
        for (int x = 0; x < w; ++x) {
            const bool black = line[static_cast<size_t>(x)] == '#';
            if (indexed) {
                if (black) {
                    const int bit = x * bpp;
                    // Pixels are packed from the high bits down: at 4 bits, x = 3 is bit 12, so
                    // byte 1 with shift 0, the low nibble; at 1 bit, x = 0 shifts by 7.
                    bytes[static_cast<size_t>(bit / 8)] |= static_cast<char>(1 << (8 - bpp - bit % 8));
                }
            } else if (bpp == 16) {
                // 0x7FFF sets all three 5-bit channels to full, white; 0 is black.
                const uint32_t v = black ? 0 : 0x7FFF;
                bytes[static_cast<size_t>(x * 2)] = static_cast<char>(v & 0xFF);
                bytes[static_cast<size_t>(x * 2 + 1)] = static_cast<char>(v >> 8);
            } else {
                const char c = black ? '\0' : '\xFF';
                const int n = bpp / 8;
                for (int i = 0; i < n; ++i)
                    bytes[static_cast<size_t>(x * n + i)] = c;
            }
        }
        s += bytes;
    }
    return s;
}

std::string makeGreyBmp(const std::vector<std::vector<unsigned char>> &grey)
{
    const uint32_t h = static_cast<uint32_t>(grey.size());
    const uint32_t w = h ? static_cast<uint32_t>(grey[0].size()) : 0;
    // One byte per pixel, rounded up to 4: a 5-pixel row takes 8 bytes.
    const uint32_t rowBytes = (w + 3) / 4 * 4;
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::string s = "BM";
    put32(s, offset + rowBytes * h);
    put32(s, 0);
    put32(s, offset);
    put32(s, 40);
    put32(s, w);
    put32(s, h);
    put16(s, 1);
    put16(s, 8);
    put32(s, 0);
    put32(s, rowBytes * h);
    put32(s, 23622);
    put32(s, 23622);
    put32(s, 256);
    put32(s, 0);
    for (uint32_t i = 0; i < 256; ++i)
        put32(s, i << 16 | i << 8 | i);
    // Counts down from h-1 to 0 so rows are stored bottom-up; the test before the decrement stops
    // without unsigned wrap.
    for (uint32_t row = h; row-- > 0;) {
        std::string bytes(rowBytes, '\0');
        for (uint32_t x = 0; x < w; ++x)
            bytes[x] = static_cast<char>(grey[row][x]);
        s += bytes;
    }
    return s;
}

}  // namespace testutil
