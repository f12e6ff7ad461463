// The simulator's parser of the host's byte stream.
#include "zql_stream.h"

#include <gtest/gtest.h>

#include <malloc.h>

using printersim::ZqlEvent;
using printersim::ZqlStream;

namespace {

std::vector<ZqlEvent> parse(const std::vector<std::string> &chunks, std::vector<std::string> *errors = nullptr)
{
    std::vector<ZqlEvent> events;
    ZqlStream s([&](const ZqlEvent &e) { events.push_back(e); });
    for (const auto &c : chunks)
        s.feed(c);
    s.flush();
    if (errors)
        *errors = s.errors();
    return events;
}

}  // namespace

TEST(ZqlStream, CommandsFillersAndPrefixes)
{
    auto ev = parse({"LockPrinter?       NET.Status?NET.       Event=EndofPlane;"});
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].text, "LockPrinter?");
    EXPECT_EQ(ev[1].kind, ZqlEvent::Filler);
    EXPECT_EQ(ev[1].text.size(), 7u);
    EXPECT_TRUE(ev[2].net);
    EXPECT_EQ(ev[2].text, "Status?");
    EXPECT_EQ(ev[3].kind, ZqlEvent::Filler);
    EXPECT_TRUE(ev[3].net);
    EXPECT_EQ(ev[4].text, "Event=EndofPlane;");
}

TEST(ZqlStream, PackagesAcrossChunkBoundaries)
{
    std::string data = std::string("ab;c\0d", 6);
    std::string pkg = "RasterObject.RedData#6=" + data + ";";
    std::vector<std::string> chunks;
    for (char c : pkg)
        chunks.push_back(std::string(1, c));
    chunks.push_back("NET.RasterObject.Data#0=;");
    auto ev = parse(chunks);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, ZqlEvent::Package);
    EXPECT_EQ(ev[0].plane, 1);
    EXPECT_EQ(ev[0].data, data);
    EXPECT_EQ(ev[1].plane, 0);
    EXPECT_TRUE(ev[1].net);
    EXPECT_TRUE(ev[1].data.empty());
}

TEST(ZqlStream, MalformedPackagesAreReportedNotFatal)
{
    struct Case { std::string input; const char *why; };
    const Case cases[] = {
        {"RasterObject.Data#3=abcX", "missing terminator"},
        {"RasterObject.Data#x=abc;", "bad length"},
        {"RasterObject.Data#=abc;", "empty length"},
        {"Status\x01?", "control byte"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> errors;
        auto ev = parse({c.input, "Status?"}, &errors);
        EXPECT_FALSE(errors.empty()) << c.why;
        ASSERT_FALSE(ev.empty()) << c.why;
        // The parser picks up again at the next command.
        EXPECT_NE(ev.back().text.find("Status?"), std::string::npos) << c.why;
    }
}

// A package header announces up to 999999999 bytes; the parser takes room
// for the bytes that arrive, not for the announcement.  (Measured through
// glibc's count of memory in mapped blocks, where a large reservation
// lands; sanitizer builds keep their own books and show nothing here.)
TEST(ZqlStream, AnnouncedLengthTakesNoMemoryBeforeTheBytesCome)
{
    std::vector<ZqlEvent> events;
    ZqlStream s([&](const ZqlEvent &e) { events.push_back(e); });
    const size_t before = mallinfo2().hblkhd;
    s.feed("RasterObject.Data#999999999=abc");
    EXPECT_LT(mallinfo2().hblkhd, before + (64u << 20));
    EXPECT_TRUE(s.midItem());
    EXPECT_TRUE(events.empty());
}
