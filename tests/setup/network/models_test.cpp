// The factory's choice of model and product ID, the models' USB identity and
// the address command bytes in both directions.
#include "printer.h"
#include "printer_factory.h"
#include "printer_qzp7494dn.h"
#include "printer_qzp8474dn.h"

#include "log_capture.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

// Tells which of the two tested model classes a factory result belongs to. None covers a null
// pointer as well as any other class, because dynamic_cast of null yields null.
enum class Family { None, QZP749, QZP847 };

// Wraps the factory's raw pointer so that each case frees it through the base class. A name
// without a class stays a null pointer.
std::unique_ptr<Printer> create(const char *model)
{
    return std::unique_ptr<Printer>(PrinterFactory::createPrinter(QString::fromLatin1(model)));
}

Family familyOf(const Printer *p)
{
    if (dynamic_cast<const PrinterQZP7494DN *>(p))
        return Family::QZP749;
    if (dynamic_cast<const PrinterQZP8474DN *>(p))
        return Family::QZP847;
    return Family::None;
}

// For each name, the test checks which class the factory builds and which PID it sets. A name with
// no class must give a null pointer and write no PID line to the log.
TEST(PrinterFactory, ModelAndProductIdForEachName)
{
    struct Case { const char *name; Family family; std::uint16_t pid; };
    // A name carrying both family markers resolves to the second family. Matching is
    // case-sensitive. Several unlisted first-family names fall back to 0x0159, but others get
    // their own PIDs. Unlisted second-family names get 0x0091.
    const Case cases[] = {
        // The names the USB device search reports.
        {"QZP749DN", Family::QZP749, 0x0032},
        {"QZP7494DN", Family::QZP749, 0x0159},
        {"QZP7497DN", Family::QZP749, 0x005D},
        {"QZP7499DN", Family::QZP749, 0x0114},
        {"QZP7492DN", Family::QZP749, 0x0160},
        {"QZP7496DN", Family::QZP749, 0x0161},
        {"QZP7498DN", Family::QZP749, 0x0162},
        {"QZP7493DN", Family::QZP749, 0x0163},
        {"QZP7495DN", Family::QZP749, 0x0164},
        {"QZP7490DN", Family::QZP749, 0x0165},
        {"QZP749PC7", Family::QZP749, 0x011E},
        {"QZP749PC9", Family::QZP749, 0x001B},
        {"QZP8477DN", Family::QZP847, 0x005E},
        {"QZP8479DN", Family::QZP847, 0x0120},
        {"QZP847DN-M", Family::QZP847, 0x0166},
        {"QZP847DN-P", Family::QZP847, 0x0167},
        {"QZP847DN", Family::QZP847, 0x0042},
        // Other names of the families.
        {"QZP7491DN", Family::QZP749, 0x0091},
        {"QZP7491XX", Family::QZP749, 0x004A},
        {"QZP749", Family::QZP749, 0x0159},      // no seventh character
        {"QZP749X", Family::QZP749, 0x0159},
        {"QZP749PC8", Family::QZP749, 0x0159},
        {"QZP8471DN", Family::QZP847, 0x0091},
        {"MORV QZP847DN", Family::QZP847, 0x0091},  // contains, but is not, "QZP847DN"
        {"QZP749QZP847DN", Family::QZP847, 0x0091}, // both markers: the QZP847 wins
        // No model class.
        {"QZP844DN", Family::None, 0},
        {"", Family::None, 0},
        {"qzp7494dn", Family::None, 0},           // case-sensitive
        {"HP LaserJet", Family::None, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so each case sees only the log lines of its own factory
        // call.
        LogCapture log;
        const auto p = create(c.name);
        EXPECT_EQ(familyOf(p.get()), c.family);
        if (!p) {
            EXPECT_FALSE(log.containsText(QStringLiteral("printerPID::")));
            continue;
        }
        EXPECT_EQ(p->PID, c.pid);
        // QString::arg prints the PID in decimal, so 0x0159 must appear as "printerPID::345".
        EXPECT_TRUE(log.contains(QStringLiteral("printerPID::%1").arg(c.pid)));
    }
}

// Callers own the model objects and free them through the base.
static_assert(std::has_virtual_destructor_v<Printer>);

// Built directly rather than through the factory, each class keeps PID 0x0091. Vendor ID and
// command prefixes are shared by both classes. The interface number and the two endpoints differ
// per class.
TEST(PrinterModels, IdentityAndCommandsOfEachClass)
{
    struct Case { Printer *p; const char *name; std::int32_t iface; std::uint8_t out; std::uint8_t in; };
    // Deleted through the base.
    const std::unique_ptr<Printer> a(new PrinterQZP7494DN), b(new PrinterQZP8474DN);
    const Case cases[] = {{a.get(), "QZP7494DN", 1, 0x03, 0x83}, {b.get(), "QZP8474DN", 0, 0x01, 0x82}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.p->name, QString::fromLatin1(c.name));
        EXPECT_EQ(c.p->VID, 0x0EFD);
        EXPECT_EQ(c.p->PID, 0x0091);
        EXPECT_EQ(c.p->interfaceNumber, c.iface);
        EXPECT_EQ(c.p->writeEndpoint, c.out);
        EXPECT_EQ(c.p->readEndpoint, c.in);
        EXPECT_EQ(c.p->checkIPCmd, QByteArray("CheckIP?"));
        EXPECT_EQ(c.p->setIPCmd, QByteArray("SetIP="));
        EXPECT_NE(c.p->utils, nullptr);
    }
}

// Appends byte by byte, so NUL and bytes above 0x7F go in unchanged. A QByteArray made from a C
// string would stop at the first NUL.
QByteArray raw(std::initializer_list<unsigned char> list)
{
    QByteArray out;
    for (unsigned char b : list)
        out.append(static_cast<char>(b));
    return out;
}

// getSetIPCmd writes "SetIP=", then one byte per dotted part of the IP, mask and gateway in turn,
// then ";". It does no checking of its own: "192.168.1" yields an 11-byte middle, "192.168.1.-1"
// yields three bytes in all, and "010" is read as ten.
TEST(AddressCommands, SettingCommandBytes)
{
    struct Case { const char *ip, *mask, *gateway; QByteArray middle; };
    const Case cases[] = {
        {"192.168.1.160", "255.255.255.0", "192.168.1.1",
         raw({0xC0, 0xA8, 0x01, 0xA0, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x01, 0x01})},
        // Raw bytes that look like ZQL: ';' (59), '?' (63) and NUL.
        {"59.63.0.0", "255.0.0.0", "59.63.0.1", raw({59, 63, 0, 0, 255, 0, 0, 0, 59, 63, 0, 1})},
        {"010.000.000.007", "255.255.255.0", "10.0.0.1", raw({10, 0, 0, 7, 255, 255, 255, 0, 10, 0, 0, 1})},
        // What the lenient conversions make of input the window refuses:
        // short commands the printer cannot frame.
        {"192.168.1", "255.255.255.0", "192.168.1.1", raw({0xC0, 0xA8, 0x01, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x01, 0x01})},
        {"192.168.1.-1", "255.255.255.0", "192.168.1.1", raw({0xC0, 0xA8, 0x01})},
    };
    // Both families must produce byte-identical commands for every case.
    for (const auto &model : {"QZP7494DN", "QZP847DN"}) {
        const auto p = create(model);
        ASSERT_NE(p, nullptr);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(model) + " " + c.ip);
            const QByteArray command = p->getSetIPCmd(QString::fromLatin1(c.ip), QString::fromLatin1(c.mask),
                                                      QString::fromLatin1(c.gateway));
            EXPECT_EQ(command, QByteArray("SetIP=") + c.middle + ';');
        }
    }
    const auto p = create("QZP7494DN");
    // 6 bytes of "SetIP=", 12 address bytes and the closing ";" make 19.
    EXPECT_EQ(p->getSetIPCmd("192.168.1.160", "255.255.255.0", "192.168.1.1").size(), 19);
}

// decodeIP always returns the three keys. Bytes 1–4 give the ip and bytes 5–8 the mask, each byte
// written in decimal and joined by dots. Every byte after the eighth goes to the gateway, so a
// 14-byte answer gives a six-part gateway. Parts with no bytes are empty strings, and an empty
// answer gives ip "0".
TEST(AddressCommands, AnswerDecoding)
{
    struct Case { QByteArray answer; const char *ip, *mask, *gateway; };
    const Case cases[] = {
        {raw({0xC0, 0xA8, 0x01, 0xA0, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x01, 0x01}), "192.168.1.160", "255.255.255.0",
         "192.168.1.1"},
        {raw({0x0A, 0x00, 0x00, 0x01}), "10.0.0.1", "", ""},
        {QByteArray(), "0", "", ""},
        {raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "1.2.3.4", "5.6.7.8", "9.10"},
        {raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), "1.2.3.4", "5.6.7.8", "9.10.11.12.13.14"},
        {raw({59, 63, 0, 0}), "59.63.0.0", "", ""},
        {raw({1, 2}), "1.2", "", ""},
    };
    for (const auto &model : {"QZP7494DN", "QZP8479DN"}) {
        const auto p = create(model);
        ASSERT_NE(p, nullptr);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(model) + " " + c.ip);
            const QMap<QString, QString> address = p->decodeIP(c.answer);
            EXPECT_EQ(address.size(), 3);
            EXPECT_EQ(address.value("ip"), QString::fromLatin1(c.ip));
            EXPECT_EQ(address.value("mask"), QString::fromLatin1(c.mask));
            EXPECT_EQ(address.value("gateway"), QString::fromLatin1(c.gateway));
        }
    }
}

// What is set is what is read back: the setting's 12 bytes are the answer's.
TEST(AddressCommands, SettingAndAnswerAgree)
{
    const auto p = create("QZP7494DN");
    const QByteArray command = p->getSetIPCmd("172.16.254.3", "255.255.240.0", "172.16.240.1");
    // mid(6, 12) skips the 6-byte "SetIP=" prefix and takes exactly the 12 address bytes, leaving
    // out the ";".
    const QMap<QString, QString> back = p->decodeIP(command.mid(6, 12));
    EXPECT_EQ(back.value("ip"), "172.16.254.3");
    EXPECT_EQ(back.value("mask"), "255.255.240.0");
    EXPECT_EQ(back.value("gateway"), "172.16.240.1");
}

}  // namespace
