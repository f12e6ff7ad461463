// The printer simulator's parser of the host's byte stream: commands,
// fillers, raster packages framed by their length, and the raw bytes of the
// address setting, arriving in writes of any size.
//
// Input: the bytes a host writes; each byte 0xFF ends a write (the rest of
// the bytes are fed in the pieces between them).
#include "zql_stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return -1;
    size_t events = 0;
    printersim::ZqlStream stream([&](const printersim::ZqlEvent &e) {
        ++events;
        if (e.kind == printersim::ZqlEvent::Package && (e.plane < 0 || e.plane > 1))
            std::abort();
    });
    const char *bytes = reinterpret_cast<const char *>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0xFF) {
            stream.feed(bytes + start, i - start);
            stream.endOfWrite();
            if (i < size && i % 2)
                stream.flush();
            start = i + 1;
        }
    }
    stream.flush();
    // Every event and every fault stands for at least one byte of input.
    if (events + stream.errors().size() > size + 1)
        std::abort();
    return 0;
}
