/*
 * Encodes a one-plane Bitmap as a JBIG stream, into memory or a file, and decodes such a stream
 * back. A Sink tells the encoder's output callback where the bytes go. Files are written under the
 * part name from jobfiles::partPath and get their final name only through commitJbigPart. So
 * writeJbigPart and commitJbigPart must run in that order, as writeJbigFile runs them.
 */
#include "jbig_codec.h"

#include "jobfiles.h"

extern "C" {
#include <jbig.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace converter {

namespace {

struct Sink {
    std::string *text = nullptr;   // in memory
    std::FILE *file = nullptr;     // or to a file
    bool failed = false;
};

void collect(unsigned char *start, size_t len, void *ctx)
{
    auto *sink = static_cast<Sink *>(ctx);
    // After the first failed write, further output is dropped, and writeJbigPart reports the
    // failure once encoding ends.
    if (sink->text)
        sink->text->append(reinterpret_cast<const char *>(start), len);
    else if (!sink->failed && std::fwrite(start, 1, len, sink->file) != len)
        sink->failed = true;
}

void encode(const Bitmap &plane, Sink &sink)
{
    // JBIG-KIT takes the planes through a non-const pointer; with no
    // resolution reduction it only reads them.
    unsigned char *planes[1] = {const_cast<unsigned char *>(plane.bits.data())};
    jbg_enc_state state;
    jbg_enc_init(&state, static_cast<unsigned long>(plane.width), static_cast<unsigned long>(plane.height), 1,
                 planes, collect, &sink);
    // With zero layers, the image is coded at its full resolution only.
    jbg_enc_layers(&state, 0);
    jbg_enc_out(&state);
    jbg_enc_free(&state);
}

}  // namespace

std::string encodeJbig(const Bitmap &plane)
{
    std::string out;
    Sink sink;
    sink.text = &out;
    encode(plane, sink);
    return out;
}

bool writeJbigPart(const Bitmap &plane, const std::string &path, std::string &why)
{
    const std::string part = jobfiles::partPath(path);
    Sink sink;
    sink.file = std::fopen(part.c_str(), "wb");
    if (!sink.file) {
        why = "cannot create " + part + ": " + std::strerror(errno);
        return false;
    }
    // The stream buffer must outlive the stream, so it is declared before the fclose that releases
    // it.
    std::vector<char> buffer(1 << 16);
    std::setvbuf(sink.file, buffer.data(), _IOFBF, buffer.size());
    encode(plane, sink);
    // errno is saved before fclose, which could overwrite the error of a failed write.
    const int saved = errno;
    const bool closed = std::fclose(sink.file) == 0;
    if (sink.failed || !closed) {
        why = "cannot write " + part + ": " + std::strerror(sink.failed ? saved : errno);
        unlink(part.c_str());
        return false;
    }
    return true;
}

bool commitJbigPart(const std::string &path, std::string &why)
{
    const std::string part = jobfiles::partPath(path);
    // rename replaces the final file in one step, so a reader never sees a half-written plane. If
    // it fails, the part file is removed.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        why = "cannot rename " + part + ": " + std::strerror(errno);
        unlink(part.c_str());
        return false;
    }
    return true;
}

bool writeJbigFile(const Bitmap &plane, const std::string &path, std::string &why)
{
    return writeJbigPart(plane, path, why) && commitJbigPart(path, why);
}

std::optional<Bitmap> decodeJbig(const std::string &stream)
{
    jbg_dec_state state;
    jbg_dec_init(&state);
    size_t used = 0;
    std::string copy = stream;   // JBIG-KIT reads through a non-const pointer
    const int rc = jbg_dec_in(&state, reinterpret_cast<unsigned char *>(copy.data()), copy.size(), &used);
    std::optional<Bitmap> out;
    // Only a complete stream (JBG_EOK, not JBG_EAGAIN for a cut one) holding exactly one plane is
    // taken.
    if (rc == JBG_EOK && jbg_dec_getplanes(&state) == 1) {
        Bitmap b(static_cast<int>(jbg_dec_getwidth(&state)), static_cast<int>(jbg_dec_getheight(&state)));
        const unsigned char *image = jbg_dec_getimage(&state, 0);
        // The decoded size must match the Bitmap's rows of (width + 7) / 8 bytes before the image
        // is copied.
        if (image && jbg_dec_getsize(&state) == b.bits.size()) {
            std::memcpy(b.bits.data(), image, b.bits.size());
            out = std::move(b);
        }
    }
    jbg_dec_free(&state);
    return out;
}

}  // namespace converter
