/*
 * Reads a BMP picture through a ByteSource in stages: the file and info headers, then the colour
 * masks or palette, then the pixel rows one at a time. Each part is checked against the source
 * size before it is read. Every pixel is judged dark or not by its luminance, and dark ones are
 * set in a Bitmap of the picture's size, with row 0 at the top whichever way the file stores its
 * rows. The string and file overloads only build a ByteSource over memory or over an open
 * descriptor and pass it to the same reader.
 */
#include "bmp_mask.h"

#include "ink_split.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace converter {

namespace {

uint32_t u16(const uint8_t *d) { return static_cast<uint32_t>(d[0]) | static_cast<uint32_t>(d[1]) << 8; }

uint32_t u32(const uint8_t *d) { return u16(d) | u16(d + 2) << 16; }

// Value of one channel under a bit-field mask, scaled to 0..255.
uint8_t channel(uint32_t pixel, uint32_t mask)
{
    // A zero mask gives channel 0 here, because the shift loop below would never end on it.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    // The field is scaled to its own maximum, so a 5-bit field holding 31 gives 31 * 255 / 31 =
    // 255.
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255u / max);
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr size_t kFileHeader = 14;
constexpr uint32_t kMaxInfoHeader = 1024;   // the largest known is 124 bytes
constexpr uint8_t kDarkBelow = 128;
constexpr long kMaxSide = 40000;   // far beyond a 1200 dpi page

}  // namespace

std::optional<Bitmap> darkMaskFromBmp(const ByteSource &src, std::string &why)
{
    // Room for the 14-byte file header, a 40-byte info header and the three 4-byte masks that may
    // follow it.
    uint8_t head[kFileHeader + 40 + 12];
    if (src.size < kFileHeader + 40 || !src.read(0, kFileHeader + 40, head) || head[0] != 'B' || head[1] != 'M') {
        why = "not a BMP picture";
        return std::nullopt;
    }
    const uint32_t dataOffset = u32(head + 10);
    const uint32_t infoSize = u32(head + 14);
    if (infoSize < 40 || infoSize > kMaxInfoHeader || kFileHeader + infoSize > src.size) {
        why = "unsupported BMP info header";
        return std::nullopt;
    }
    const long width = static_cast<int32_t>(u32(head + 18));
    const long rawHeight = static_cast<int32_t>(u32(head + 22));
    const uint32_t bpp = u16(head + 28);
    const uint32_t compression = u32(head + 30);
    uint32_t colours = u32(head + 46);
    const bool topDown = rawHeight < 0;
    const long height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        why = "BMP picture of unusable size";
        return std::nullopt;
    }

    uint32_t masks[3] = {0, 0, 0};   // red, green, blue
    // Bit fields are taken only with 16 or 32 bits. Any other non-zero compression, including bit
    // fields at other depths, is refused in the next branch.
    if (compression == kBiBitfields && (bpp == 16 || bpp == 32)) {
        // The masks follow a 40-byte header, or are part of a larger one.
        if (kFileHeader + 40 + 12 > src.size || !src.read(kFileHeader + 40, 12, head + kFileHeader + 40)) {
            why = "BMP bit-field masks missing";
            return std::nullopt;
        }
        for (int i = 0; i < 3; ++i)
            masks[i] = u32(head + kFileHeader + 40 + 4 * i);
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
        // A colour count of 0 means the full palette of 2^bpp entries, and a larger count is cut
        // down to that.
        if (colours == 0 || colours > (1u << bpp))
            colours = 1u << bpp;
        const uint64_t at = kFileHeader + infoSize;
        std::vector<uint8_t> palette(4 * static_cast<size_t>(colours));
        if (at + palette.size() > src.size || !src.read(at, palette.size(), palette.data())) {
            why = "BMP palette missing";
            return std::nullopt;
        }
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t *e = palette.data() + 4 * static_cast<size_t>(i);   // blue, green, red, reserved
            darkIndex.push_back(luminance(e[2], e[1], e[0]) < kDarkBelow);
        }
        // Padding to 2^bpp entries gives every index a pixel can hold an entry. An index beyond
        // the file's palette counts as not dark.
        darkIndex.resize(1u << bpp, false);
    } else if (bpp != 16 && bpp != 24 && bpp != 32) {
        why = "BMP with " + std::to_string(bpp) + " bits per pixel is not supported";
        return std::nullopt;
    }

    // Each row is padded to a multiple of 4 bytes: 3 pixels at 24 bits are 72 bits, and (72 + 31)
    // / 32 * 4 = 12 bytes.
    const size_t rowBytes = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    // dataOffset is compared first, so the subtraction cannot wrap.
    if (dataOffset > src.size || rowBytes * static_cast<uint64_t>(height) > src.size - dataOffset) {
        why = "BMP pixel data truncated";
        return std::nullopt;
    }

    Bitmap mask(static_cast<int>(width), static_cast<int>(height));
    std::vector<uint8_t> line(rowBytes);
    // The rows in file order, each into its place in the mask.
    for (long fileRow = 0; fileRow < height; ++fileRow) {
        if (!src.read(dataOffset + rowBytes * static_cast<uint64_t>(fileRow), rowBytes, line.data())) {
            why = "BMP pixel data cannot be read";
            return std::nullopt;
        }
        // Bottom-up files store the last row first, so file row 0 of a 100-row picture goes to y =
        // 99.
        const int y = static_cast<int>(topDown ? fileRow : height - 1 - fileRow);
        const uint8_t *row = line.data();
        for (long x = 0; x < width; ++x) {
            bool dark = false;
            const size_t xs = static_cast<size_t>(x);
            switch (bpp) {
            case 8:
                dark = darkIndex[row[xs]];
                break;
            case 1:
            case 4: {
                const size_t bit = xs * bpp;
                // Pixels are packed from the most significant bit: at 4 bits, pixel 1 is the low
                // nibble of byte 0 (shift 8 - 4 - 4 = 0).
                const uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                dark = darkIndex[index];
                break;
            }
            case 24: {
                const uint8_t *p = row + xs * 3;
                dark = luminance(p[2], p[1], p[0]) < kDarkBelow;
                break;
            }
            default: {   // 16 or 32 bits under masks
                const uint32_t pixel = bpp == 16 ? u16(row + xs * 2) : u32(row + xs * 4);
                dark = luminance(channel(pixel, masks[0]), channel(pixel, masks[1]), channel(pixel, masks[2]))
                       < kDarkBelow;
                break;
            }
            }
            if (dark)
                mask.set(static_cast<int>(x), y);
        }
    }
    return mask;
}

std::optional<Bitmap> darkMaskFromBmp(const std::string &data, std::string &why)
{
    ByteSource src;
    src.size = data.size();
    src.read = [&data](uint64_t offset, size_t n, uint8_t *out) {
        if (offset > data.size() || n > data.size() - offset)
            return false;
        std::memcpy(out, data.data() + offset, n);
        return true;
    };
    return darkMaskFromBmp(src, why);
}

std::optional<Bitmap> darkMaskFromBmpFile(const std::string &path, std::string &why)
{
    // O_NOFOLLOW makes open fail with ELOOP on a symbolic link. O_NONBLOCK keeps the open of a
    // FIFO from waiting for a writer before fstat refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = errno == ELOOP ? "is a symbolic link" : std::string("cannot be opened: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        why = "is not a regular file";
        return std::nullopt;
    }
    ByteSource src;
    src.size = static_cast<uint64_t>(st.st_size);
    src.read = [fd](uint64_t offset, size_t n, uint8_t *out) {
        size_t done = 0;
        while (done < n) {
            // pread reads at an offset without a shared file position. An interrupted call is
            // retried, and reaching the end of the file before n bytes counts as a failure.
            const ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    };
    auto mask = darkMaskFromBmp(src, why);
    // The descriptor is closed only after the reader is done with the lambda that uses it.
    close(fd);
    return mask;
}

}  // namespace converter
