#include "bmp_mask.h"

#include "ink_split.h"

#include <cstdint>
#include <vector>

namespace converter {

namespace {

uint32_t u16(const std::string &d, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(d[at])) | static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 8;
}

uint32_t u32(const std::string &d, size_t at)
{
    return u16(d, at) | u16(d, at + 2) << 16;
}

// Value of one channel under a bit-field mask, scaled to 0..255.
uint8_t channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255u / max);
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr size_t kFileHeader = 14;
constexpr uint8_t kDarkBelow = 128;
constexpr long kMaxSide = 40000;   // far beyond a 1200 dpi page

}  // namespace

std::optional<Bitmap> darkMaskFromBmp(const std::string &d, std::string &why)
{
    if (d.size() < kFileHeader + 40 || d[0] != 'B' || d[1] != 'M') {
        why = "not a BMP picture";
        return std::nullopt;
    }
    const uint32_t dataOffset = u32(d, 10);
    const uint32_t infoSize = u32(d, 14);
    if (infoSize < 40 || kFileHeader + infoSize > d.size()) {
        why = "unsupported BMP info header";
        return std::nullopt;
    }
    const long width = static_cast<int32_t>(u32(d, 18));
    const long rawHeight = static_cast<int32_t>(u32(d, 22));
    const uint32_t bpp = u16(d, 28);
    const uint32_t compression = u32(d, 30);
    uint32_t colours = u32(d, 46);
    const bool topDown = rawHeight < 0;
    const long height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        why = "BMP picture of unusable size";
        return std::nullopt;
    }

    uint32_t masks[3] = {0, 0, 0};   // red, green, blue
    if (compression == kBiBitfields && (bpp == 16 || bpp == 32)) {
        // The masks follow a 40-byte header, or are part of a larger one.
        const size_t at = kFileHeader + 40;
        if (at + 12 > d.size()) {
            why = "BMP bit-field masks missing";
            return std::nullopt;
        }
        for (int i = 0; i < 3; ++i)
            masks[i] = u32(d, at + 4 * static_cast<size_t>(i));
    } else if (compression != kBiRgb) {
        why = "compressed BMP pictures are not supported";
        return std::nullopt;
    } else if (bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bpp == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }

    // Palette of the indexed formats, as dark / not dark.
    std::vector<bool> darkIndex;
    if (bpp == 1 || bpp == 4 || bpp == 8) {
        if (colours == 0 || colours > (1u << bpp))
            colours = 1u << bpp;
        const size_t at = kFileHeader + infoSize;
        if (at + 4 * static_cast<size_t>(colours) > d.size()) {
            why = "BMP palette missing";
            return std::nullopt;
        }
        for (uint32_t i = 0; i < colours; ++i) {
            const size_t e = at + 4 * static_cast<size_t>(i);   // blue, green, red, reserved
            darkIndex.push_back(luminance(static_cast<uint8_t>(d[e + 2]), static_cast<uint8_t>(d[e + 1]),
                                          static_cast<uint8_t>(d[e])) < kDarkBelow);
        }
        darkIndex.resize(1u << bpp, false);
    } else if (bpp != 16 && bpp != 24 && bpp != 32) {
        why = "BMP with " + std::to_string(bpp) + " bits per pixel is not supported";
        return std::nullopt;
    }

    const size_t rowBytes = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    if (dataOffset > d.size() || rowBytes * static_cast<size_t>(height) > d.size() - dataOffset) {
        why = "BMP pixel data truncated";
        return std::nullopt;
    }

    Bitmap mask(static_cast<int>(width), static_cast<int>(height));
    for (long y = 0; y < height; ++y) {
        const size_t row = dataOffset + rowBytes * static_cast<size_t>(topDown ? y : height - 1 - y);
        for (long x = 0; x < width; ++x) {
            bool dark = false;
            const size_t xs = static_cast<size_t>(x);
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                const size_t bit = xs * bpp;
                const uint8_t byte = static_cast<uint8_t>(d[row + bit / 8]);
                const uint32_t index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                dark = darkIndex[index];
                break;
            }
            case 24: {
                const size_t p = row + xs * 3;
                dark = luminance(static_cast<uint8_t>(d[p + 2]), static_cast<uint8_t>(d[p + 1]),
                                 static_cast<uint8_t>(d[p])) < kDarkBelow;
                break;
            }
            default: {   // 16 or 32 bits under masks
                const uint32_t pixel = bpp == 16 ? u16(d, row + xs * 2) : u32(d, row + xs * 4);
                dark = luminance(channel(pixel, masks[0]), channel(pixel, masks[1]), channel(pixel, masks[2]))
                       < kDarkBelow;
                break;
            }
            }
            if (dark)
                mask.set(static_cast<int>(x), static_cast<int>(y));
        }
    }
    return mask;
}

}  // namespace converter
