// Destination texts that do not fit the record are cut on a character
// boundary, with a log line.
#include "cups_printers.h"
#include "log_capture.h"
#include "printer_struct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every case expects at most 255 text bytes kept, then the terminator. A cut never splits a
// multi-byte character.
TEST(RecordField, LongTextsAreCutOnAUtf8Boundary)
{
    const std::string han = "打";   // three bytes
    struct Case { std::string text; size_t kept; bool cut; };
    // Worked byte counts: "x" plus 84 three-byte characters is 253 bytes, and an 85th would end at
    // 256. "xy" gives 254 the same way. 63 four-byte characters are 252 bytes, and a 64th would
    // need 256.
    const Case cases[] = {
        {std::string(255, 'a'), 255, false},
        {std::string(256, 'a'), 255, true},
        {std::string(1000, 'q'), 255, true},
        // 85 three-byte characters fill 255 bytes exactly.
        {[&] { std::string s; for (int i = 0; i < 85; ++i) s += han; return s; }(), 255, false},
        // One ASCII byte first: the 85th character no longer fits whole.
        {[&] { std::string s = "x"; for (int i = 0; i < 90; ++i) s += han; return s; }(), 253, true},
        {[&] { std::string s = "xy"; for (int i = 0; i < 90; ++i) s += han; return s; }(), 254, true},
        // Four-byte characters.
        {[&] { std::string s; for (int i = 0; i < 70; ++i) s += "\xF0\x9F\x96\xA8"; return s; }(), 252, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.size());
        LogCapture log;
        char field[Printer_struct::kFieldSize];
        // Filling with 'Z' makes a missing terminator or stale byte show up in strlen and the
        // comparison.
        std::memset(field, 'Z', sizeof field);
        // copyRecordField returns true only when it had to cut, and only then does a log line
        // naming the field appear.
        EXPECT_EQ(copyRecordField(field, sizeof field, c.text.c_str(), "device-uri"), c.cut);
        EXPECT_EQ(std::strlen(field), c.kept);
        EXPECT_EQ(std::string(field), c.text.substr(0, c.kept));
        EXPECT_EQ(log.containsText("device-uri"), c.cut);
    }
}

// A null source returns false and leaves an empty, terminated field.
TEST(RecordField, MissingOptionsGiveEmptyFields)
{
    char field[8];
    std::memset(field, 'Z', sizeof field);
    EXPECT_FALSE(copyRecordField(field, sizeof field, nullptr, "device-uri"));
    EXPECT_STREQ(field, "");
}

// The model must be in one of the families, in matching case, and the URI must name the same
// family. An ipp URI without a model name is refused.
TEST(SupportTest, FamiliesAndUriKinds)
{
    struct Case { const char *model; const char *uri; bool supported; };
    const Case cases[] = {
        {"QZP7494DN", "usb://MORV/QZP7494DN?serial=1", true},
        {"QZP7494DN", "ipp://10.0.0.2/ipp/print", false},
        {"QZP7494DN", "socket://10.0.0.2:9100", true},
        {"MORV QZP8477DN", "socket://anything", true},
        {"QZP847DN", "usb://MORV/QZP847DN", true},
        {"qzp7494dn", "usb://MORV/qzp7494dn", false},
        {"MORV QZP749 Series", "usb://MORV/QZP7497DN", true},
        // The URI must name the same family.
        {"QZP7494DN", "usb://MORV/QZP847DN", false},
        {"QZP844DN", "usb://MORV/QZP844DN", false},
        {"", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.uri);
        // Zero-initialised, so the copied fields stay terminated; every case text is short enough
        // to fit.
        Printer_struct r{};
        std::strcpy(r.makeAndModel, c.model);
        std::strcpy(r.deviceUri, c.uri);
        EXPECT_EQ(isDeviceSupported(&r), c.supported);
        // getPrinterList calls the callback for supported records only.
        int calls = 0;
        // A lambda without captures converts to a plain function pointer; the call count comes
        // back through the data pointer.
        auto count = [](void *data, Printer_struct *) { ++*static_cast<int *>(data); return 0; };
        EXPECT_EQ(getPrinterList({count, &calls}, &r), c.supported ? 0 : 1);
        EXPECT_EQ(calls, c.supported ? 1 : 0);
        // With no callback, getPrinterList returns 1 even for a supported record.
        EXPECT_EQ(getPrinterList({nullptr, nullptr}, &r), 1);
    }
}

}  // namespace
