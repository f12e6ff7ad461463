/*
 * Sends a page's header and its raster planes to the printer. StartPageHeader turns each of the
 * build's header steps, in order, into one command, taking table entries by the option globals.
 * send_jbigdata cuts a plane file into packages of at most kPackageSize data bytes, each a header
 * naming its length, then the data and a closing ';', with a safe point before every package so
 * that a pending cancellation runs between two packages.
 */
#include "raster.h"

#include "dialogue.h"
#include "log.h"
#include "model.h"
#include "signals.h"
#include "state.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kDrainTimeout = 1.0;

// Returns the row named `name`; a null name, or a name that no row matches, gets the first row.
const MediaSizeRow &mediaSize(const char *name)
{
    for (const MediaSizeRow &row : kModel.mediaSizes)
        if (name && std::strcmp(row.name, name) == 0)
            return row;
    return kModel.mediaSizes.rows[0];
}

// Returns the row that matches both the name and the resolution choice, or null when none does, so
// the Width and Height steps then need a value passed in.
const RasterSizeRow *rasterSize(const char *name, int choice)
{
    for (const RasterSizeRow &row : kModel.rasterSizes)
        if (name && std::strcmp(row.name, name) == 0 && row.choice == choice)
            return &row;
    return nullptr;
}

// An index outside 0..count-1 takes table[0]: isDuplex 5 with count 3 sends sidesCommands[0].
const char *pick(const char *const *table, int count, int index)
{
    return (index >= 0 && index < count) ? table[index] : table[0];
}

// A null table entry is skipped, so its step sends nothing.
void send(const char *command)
{
    if (command)
        printf_msg(command, 1, kDrainTimeout);
}

}  // namespace

void StartPageHeader(const char *copies, const char *sizeName, const char *resolutionKeyword,
                     const char *mediaTypeKeyword, unsigned short width, unsigned short height)
{
    dlog("StartPageHeader copies=%s size=%s resolution=%s media=%s", copies, sizeName, resolutionKeyword,
         mediaTypeKeyword);
    const RasterSizeRow *dims = rasterSize(sizeName, resolutionChoice);
    char text[64];
    for (const HeaderStep &step : kModel.header) {
        switch (step.item) {
        case HeaderItem::Literal:
            send(step.literal);
            break;
        case HeaderItem::Resolution:
            send(resolutionChoice >= 0 && resolutionChoice < 5 ? kModel.resolutionCommands[resolutionChoice]
                                                                : kModel.resolutionCommands[0]);
            break;
        case HeaderItem::MediaSize:
            send(mediaSize(sizeName).command);
            break;
        case HeaderItem::MediaType:
            send(pick(kModel.mediaTypeCommands, 5, isMediaType));
            break;
        case HeaderItem::InputTray:
            send(pick(kModel.inputTrayCommands, 5, isInputSlot));
            break;
        case HeaderItem::CopiesValue:
            std::snprintf(text, sizeof text, "Copies=%s;", copies);
            send(text);
            break;
        case HeaderItem::Sides:
            send(pick(kModel.sidesCommands, 3, isDuplex));
            break;
        case HeaderItem::Width:
            // A non-zero width wins over the table; with width 0 and no matching row, no width
            // command is sent at all.
            if (width || dims) {
                std::snprintf(text, sizeof text, "RasterObject.Width=%d;", width ? width : dims->width);
                send(text);
            }
            break;
        case HeaderItem::Height:
            if (height || dims) {
                std::snprintf(text, sizeof text, "RasterObject.Height=%d;", height ? height : dims->height);
                send(text);
            }
            break;
        }
    }
}

int send_jbigdata(const char *path, FILE *flushFirst, int plane, const struct stat *st)
{
    FILE *in = std::fopen(path, "rb");
    if (!in) {
        dlog("can not open file %s, goto loopendPage and CancelJob;", path);
        return 3;
    }
    // The shift and mask split the size into full 32768-byte packages and a remainder: 70000 bytes
    // give full 2 and last 4464. The loop runs full + 1 times, so a size that is an exact
    // multiple, such as 65536, ends with a package of 0 data bytes.
    long total = static_cast<long>(st->st_size);
    long full = total >> 15;
    long last = total & 0x7FFF;
    dlog("JbigDataLenth=%ld packages=%ld last=%ld plane=%d", total, full, last, plane);
    std::fflush(flushFirst);
    for (long index = 0; index <= full; ++index) {
        safePoint();  // between two packages
        long length = index < full ? kPackageSize : last;
        char header[100];
        std::snprintf(header, sizeof header, "%sRasterObject.%s#%ld=", isNetwork() ? "NET." : "",
                      plane == 0 ? "Data" : "RedData", length);
        size_t headerLen = std::strlen(header);
        // Holds the header, the data and the closing ';', with no terminating zero, since the
        // package goes out by its length.
        char *package = static_cast<char *>(std::malloc(headerLen + static_cast<size_t>(length) + 1));
        if (!package) {
            dlog("Sorry, not enough memory available(2)!");
            std::fclose(in);
            return 3;
        }
        std::memcpy(package, header, headerLen);
        size_t got = std::fread(package + headerLen, 1, static_cast<size_t>(length), in);
        // A short read ends the plane with 3 rather than send fewer bytes than the header
        // announced.
        if (got != static_cast<size_t>(length)) {
            dlog("short read of %s: %zu of %ld bytes", path, got, length);
            std::free(package);
            std::fclose(in);
            return 3;
        }
        package[headerLen + static_cast<size_t>(length)] = ';';
        bool ok = writeOut(package, headerLen + static_cast<size_t>(length) + 1);
        std::free(package);
        if (!ok) {
            std::fclose(in);
            return 3;
        }
    }
    std::fclose(in);
    return 0;
}
