// The printer simulator's network address on every transport: "CheckIP?"
// answers the stored 12 raw bytes, "SetIP=" with 12 raw bytes and ";"
// replaces them, and a malformed setting changes nothing and is recorded.
// The raw bytes may hold ';', '?' and NUL: the setting is framed by length.
#include "usb_bus.h"

#include "backend_bench.h"
#include "eventually.h"
#include "printer_model.h"
#include "tcp_host.h"
#include "tcp_printer.h"
#include "usb_communicate.h"
#include "zql_stream.h"

#include <gtest/gtest.h>


#include <string>
#include <vector>

namespace {

using testutil::eventually;

using printersim::PrinterModel;
using printersim::ZqlEvent;
using printersim::ZqlStream;

std::string raw(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}

const std::string kFactory = raw({192, 168, 1, 100, 255, 255, 255, 0, 192, 168, 1, 1});
// Bytes that look like ZQL in the middle of the setting.
const std::string kTricky = raw({59, 63, 0, 0, 255, 0, 0, 0, 59, 63, 0, 1});
const std::string kPlain = raw({10, 0, 0, 7, 255, 0, 0, 0, 10, 0, 0, 1});

std::string setting(const std::string &bytes, const std::string &prefix = "")
{
    return prefix + "SetIP=" + bytes + ";";
}

bool hasErrorContaining(const std::vector<std::string> &errors, const std::string &text)
{
    for (const std::string &e : errors)
        if (e.find(text) != std::string::npos)
            return true;
    return false;
}

// ---- the stream parser --------------------------------------------------

TEST(AddressStream, SettingsAreFramedByLength)
{
    struct Case {
        const char *what;
        std::vector<std::string> writes;
        std::vector<std::string> commands;   // command texts, "NET." dropped
        const char *fault;                   // "" none
    };
    const std::string split = setting(kTricky);
    std::vector<std::string> bytewise;
    for (char c : split + "CheckIP?")
        bytewise.push_back(std::string(1, c));
    const Case cases[] = {
        {"whole", {setting(kTricky) + "CheckIP?"}, {setting(kTricky), "CheckIP?"}, ""},
        {"byte by byte", bytewise, {setting(kTricky), "CheckIP?"}, ""},
        {"network prefix", {setting(kTricky, "NET.") + "NET.CheckIP?"}, {setting(kTricky), "CheckIP?"}, ""},
        {"not closed", {"SetIP=" + kPlain + "CheckIP?"}, {"CheckIP?"}, "not closed by ';'"},
        {"cut short", {"SetIP=" + raw({10, 0, 0}) + ";", "CheckIP?"}, {"CheckIP?"}, "cut short after 4 bytes"},
        {"empty", {"SetIP=;", "Status?"}, {"Status?"}, "cut short after 1 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZqlEvent> events;
        ZqlStream stream([&](const ZqlEvent &e) { events.push_back(e); });
        // The byte-by-byte case is one write in pieces; the others one write each.
        const bool oneWrite = c.writes.size() > 2;
        for (const std::string &w : c.writes) {
            stream.feed(w);
            if (!oneWrite)
                stream.endOfWrite();
        }
        stream.endOfWrite();
        std::vector<std::string> commands;
        for (const ZqlEvent &e : events) {
            EXPECT_EQ(e.kind, ZqlEvent::Command);
            commands.push_back(e.text);
        }
        EXPECT_EQ(commands, c.commands);
        if (*c.fault) {
            ASSERT_EQ(stream.errors().size(), 1u);
            EXPECT_NE(stream.errors().front().find(c.fault), std::string::npos) << stream.errors().front();
        } else {
            EXPECT_TRUE(stream.errors().empty());
        }
    }
}

// ---- the model ----------------------------------------------------------

TEST(AddressModel, StoresWhatIsSetAndAnswersIt)
{
    PrinterModel model;
    EXPECT_EQ(model.address(), kFactory);
    model.receive("CheckIP?");
    EXPECT_EQ(model.takeOutput(), kFactory);

    model.receive(setting(kTricky));
    model.endOfWrite();
    EXPECT_FALSE(model.hasOutput());   // a setting gets no answer
    EXPECT_EQ(model.address(), kTricky);
    model.receive("CheckIP?");
    EXPECT_EQ(model.takeOutput(), kTricky);
    EXPECT_TRUE(model.errors().empty());
}

TEST(AddressModel, MalformedSettingsChangeNothingAndAreRecorded)
{
    struct Case { const char *what; std::string bytes; const char *fault; };
    const Case cases[] = {
        {"eleven bytes", "SetIP=" + kPlain.substr(0, 11) + ";", "cut short"},
        {"what a lenient tool sent for 192.168.1.-1", "SetIP=" + raw({0xC0, 0xA8, 0x01}) + ";", "cut short"},
        {"thirteenth byte not ';'", "SetIP=" + kPlain + "?", "not closed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PrinterModel model;
        model.receive(c.bytes);
        model.drain();
        EXPECT_EQ(model.address(), kFactory);
        EXPECT_TRUE(hasErrorContaining(model.errors(), c.fault));
        model.takeOutput();   // the '?' after twelve bytes is a request of its own
        model.receive("CheckIP?");
        EXPECT_EQ(model.takeOutput(), kFactory);
    }
}

// ---- the backend bench: a host program on the CUPS channels ---------------

// A host written in sh: its standard output goes to the printer, the
// printer's answers come on fd 3; it prints the 12-byte answer in hex.
std::string benchHost(const std::string &sendBefore)
{
    std::string octal;
    for (unsigned char c : sendBefore) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\%03o", c);
        octal += buf;
    }
    return "printf '" + octal + "CheckIP?'; head -c 12 <&3 | od -An -tx1 | tr -d ' \\n' >&2";
}

std::string runOnBench(PrinterModel &model, const std::string &sendBefore)
{
    printersim::BackendBench bench(model);
    printersim::FilterRun run;
    run.program = "/bin/sh";
    run.rawArgs = true;
    run.extraArgs = {"-c", benchHost(sendBefore)};
    bench.start(run);
    EXPECT_EQ(bench.wait(10.0), 0);
    return bench.errText();
}

TEST(AddressTransports, BackendBench)
{
    PrinterModel model;
    EXPECT_EQ(runOnBench(model, ""), "c0a80164ffffff00c0a80101");
    EXPECT_EQ(runOnBench(model, setting(kTricky)), "3b3f0000ff0000003b3f0001");
    EXPECT_EQ(model.address(), kTricky);
    EXPECT_TRUE(model.errors().empty());
    // Not closed by ';': the next command starts where the ';' should be.
    EXPECT_EQ(runOnBench(model, "SetIP=" + kPlain), "3b3f0000ff0000003b3f0001");
    EXPECT_EQ(model.address(), kTricky);
    EXPECT_TRUE(hasErrorContaining(model.errors(), "not closed"));
}

// ---- TCP ------------------------------------------------------------------

TEST(AddressTransports, Tcp)
{
    PrinterModel model;
    printersim::TcpPrinter printer(model);
    ASSERT_TRUE(printer.start());
    TcpHost host(printer.port());
    ASSERT_TRUE(host.connected());

    ASSERT_TRUE(host.send("NET.CheckIP?"));
    EXPECT_EQ(host.receive(12, 1000), kFactory);
    ASSERT_TRUE(host.send(setting(kTricky, "NET.") + "NET.CheckIP?"));
    EXPECT_EQ(host.receive(12, 1000), kTricky);
    EXPECT_EQ(model.address(), kTricky);

    // Cut short: the connection goes idle in the middle of the setting.
    ASSERT_TRUE(host.send("NET.SetIP=" + raw({10, 0, 0}) + ";"));
    ASSERT_TRUE(eventually([&] { return hasErrorContaining(model.errors(), "cut short"); }));
    ASSERT_TRUE(host.send("NET.CheckIP?"));
    EXPECT_EQ(host.receive(12, 1000), kTricky);
}

// ---- USB ------------------------------------------------------------------

class UsbHost {
public:
    explicit UsbHost(std::uint16_t pid)
    {
        link.VID = 0x0EFD;
        link.PID = pid;
    }
    int send(const std::string &bytes)
    {
        std::vector<unsigned char> buffer(bytes.begin(), bytes.end());
        return link.sendCmd(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    }
    std::string read()
    {
        unsigned char buffer[512] = {};
        const int n = link.readCmdBulk(buffer, sizeof buffer);
        return n > 0 && n != usb_communicate::kReadFailed ? std::string(reinterpret_cast<char *>(buffer), size_t(n))
                                                          : std::string();
    }
    usb_communicate link;
};

TEST(AddressTransports, Usb)
{
    printersim::usb::EmulatedUsbBus bus;
    const int id = bus.plug(printersim::usb::DeviceDescription::printer(0x0159));
    PrinterModel &model = bus.model(id);
    UsbHost host(0x0159);

    ASSERT_EQ(host.link.initDevice(), 0);
    ASSERT_EQ(host.send("CheckIP?"), 0);
    EXPECT_EQ(host.read(), kFactory);
    ASSERT_EQ(host.send(setting(kTricky)), 0);
    ASSERT_EQ(host.send("CheckIP?"), 0);
    EXPECT_EQ(host.read(), kTricky);
    EXPECT_EQ(model.address(), kTricky);
    EXPECT_TRUE(model.errors().empty());

    // A short setting in one transfer ends with its transfer: the next
    // query is not swallowed as its missing bytes.
    ASSERT_EQ(host.send("SetIP=" + raw({0xC0, 0xA8, 0x01}) + ";"), 0);
    ASSERT_EQ(host.send("CheckIP?"), 0);
    EXPECT_EQ(host.read(), kTricky);
    EXPECT_TRUE(hasErrorContaining(model.errors(), "cut short after 4 bytes"));

    // A setting the printer takes only in part (the write fails and the
    // link is released) changes nothing either.
    printersim::usb::UsbBehaviour partial;
    partial.acceptLimit = 10;
    bus.setBehaviour(id, partial);
    EXPECT_EQ(host.send(setting(kPlain)), usb_communicate::kWriteFailed);
    bus.setBehaviour(id, printersim::usb::UsbBehaviour{});
    ASSERT_EQ(host.link.initDevice(), 0);
    ASSERT_EQ(host.send("CheckIP?"), 0);
    EXPECT_EQ(host.read(), kTricky);
    EXPECT_EQ(host.link.releaseDevice(), 0);
    EXPECT_EQ(model.count("CheckIP?"), 4u);
}

}  // namespace
