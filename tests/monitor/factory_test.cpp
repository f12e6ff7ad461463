// The status model factory: class, product ID, address and port per queue.
#include "printer_factory.h"
#include "printer_qzp7494dn.h"
#include "printer_qzp8474dn.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Which class the factory should build for a case; None means it should return nullptr.
enum class Kind { None, QZP749, QZP847 };

// One queue and what the factory should make of it: model is the make-and-model string and uri the
// device URI.
struct FactoryCase {
    const char *model;
    const char *uri;
    Kind kind;
    int pid;
    const char *ip;   // nullptr: the class default
    int port;
    // Expected hasNetMonitor; hasusbMonitor is expected to be its opposite in every case that
    // builds an object.
    bool net;
};

const char kDefaultIp[] = "192.168.1.160";

const FactoryCase kCases[] = {
    // Network queues: address and port from the URI, digit from the model.
    {"QZP7494DN", "socket://192.168.1.160:9100", Kind::QZP749, 345, "192.168.1.160", 9100, true},
    {"QZP7497DN", "socket://10.0.0.7:9100", Kind::QZP749, 93, "10.0.0.7", 9100, true},
    {"QZP7499DN", "socket://10.0.0.9:9100", Kind::QZP749, 276, "10.0.0.9", 9100, true},
    {"QZP7490DN", "socket://10.0.0.9:9100", Kind::QZP749, 357, "10.0.0.9", 9100, true},
    {"QZP749DN", "socket://10.0.0.9:9100", Kind::QZP749, 50, "10.0.0.9", 9100, true},
    {"QZP749PC9 Series", "socket://10.0.0.9:9100", Kind::QZP749, 27, "10.0.0.9", 9100, true},
    {"QZP749PC7", "socket://10.0.0.9:9100", Kind::QZP749, 286, "10.0.0.9", 9100, true},
    {"QZP7491DN", "socket://10.0.0.9:9100", Kind::QZP749, 50, "10.0.0.9", 9100, true},
    {"QZP749XDN", "socket://10.0.0.9:9100", Kind::QZP749, 345, "10.0.0.9", 9100, true},
    // The port is all the digits after the host's ":"; none: 9100.
    {"QZP7494DN", "socket://10.1.2.3:10001", Kind::QZP749, 345, "10.1.2.3", 10001, true},
    {"QZP7494DN", "socket://10.1.2.3:515", Kind::QZP749, 345, "10.1.2.3", 515, true},
    {"QZP7494DN", "socket://printer.example", Kind::QZP749, 345, "printer.example", 9100, true},
    {"QZP7494DN", "socket://10.1.2.3:9101/?contimeout=30", Kind::QZP749, 345, "10.1.2.3", 9101, true},
    {"QZP7494DN", "socket://10.1.2.3/", Kind::QZP749, 345, "10.1.2.3", 9100, true},
    // QZP847 family, the suffixed names before the plain one.
    {"QZP847DN-P", "socket://10.0.0.8:9100", Kind::QZP847, 359, "10.0.0.8", 9100, true},
    {"QZP847DN-M", "socket://10.0.0.8:9100", Kind::QZP847, 358, "10.0.0.8", 9100, true},
    {"QZP847DN", "socket://10.0.0.8:9100", Kind::QZP847, 66, "10.0.0.8", 9100, true},
    {"QZP8477DN", "usb://MORV/QZP8477DN?serial=1", Kind::QZP847, 94, nullptr, 9100, false},
    {"QZP8479DN", "usb://MORV/QZP8479DN", Kind::QZP847, 288, nullptr, 9100, false},
    {"QZP8474DN", "usb://MORV/QZP8474DN", Kind::QZP847, 145, nullptr, 9100, false},
    // Both families named: QZP847 wins.
    {"QZP749 QZP847DN", "socket://10.0.0.8:9100", Kind::QZP847, 145, "10.0.0.8", 9100, true},
    // USB queues: the digit comes from the URI.
    {"QZP7497DN", "usb://MORV/QZP7497DN?serial=42", Kind::QZP749, 93, nullptr, 9100, false},
    {"QZP7494DN", "usb://MORV/QZP7492DN", Kind::QZP749, 352, nullptr, 9100, false},
    {"QZP749 Series", "usb://MORV/QZP749", Kind::QZP749, 345, nullptr, 9100, false},
    {"QZP749PC9", "usb://MORV/QZP7497DN", Kind::QZP749, 27, nullptr, 9100, false},
    // "socket:" wins over "usb:".
    {"QZP7494DN", "socket://10.0.0.1:9100/usb:QZP7497", Kind::QZP749, 345, "10.0.0.1", 9100, true},
    // No model object: another URI kind, or no family in the make-and-model.
    {"QZP7494DN", "ipp://10.0.0.1/ipp/print", Kind::None, 0, nullptr, 0, false},
    {"QZP7494DN", "", Kind::None, 0, nullptr, 0, false},
    {"Other Printer", "socket://10.0.0.1:9100", Kind::None, 0, nullptr, 0, false},
    {"QZP844DN", "usb://MORV/QZP844DN", Kind::None, 0, nullptr, 0, false},
};

TEST(Factory, ModelsOfEveryQueueKind)
{
    for (const FactoryCase &c : kCases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.uri);
        // The factory hands back an owned raw pointer; unique_ptr deletes each case's object
        // before the next case.
        std::unique_ptr<Printer> p(PrinterFactory::createPrinter(c.model, c.uri));
        if (c.kind == Kind::None) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        // ASSERT ends the whole test on null, so the dereferences below never see nullptr, and
        // later cases are then left unchecked.
        ASSERT_NE(p, nullptr);
        // dynamic_cast succeeds for the named class or any class derived from it.
        if (c.kind == Kind::QZP749)
            EXPECT_NE(dynamic_cast<PrinterQZP7494DN *>(p.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<PrinterQZP8474DN *>(p.get()), nullptr);
        EXPECT_EQ(p->PID, c.pid);
        // Every object the factory builds must carry the same vendor ID, 0x0EFD.
        EXPECT_EQ(p->VID, 0x0EFD);
        EXPECT_EQ(p->printerIP, QString::fromLatin1(c.ip ? c.ip : kDefaultIp));
        EXPECT_EQ(p->printertcpPort, c.port);
        EXPECT_EQ(p->hasNetMonitor, c.net);
        EXPECT_EQ(p->hasusbMonitor, !c.net);
    }
}

// Worked example: "QZP844DN QZP749" on a socket queue expects PID 361, whereas "QZP844DN" alone on
// a USB queue in kCases gets no object at all.
TEST(Factory, QZP844OnANetworkQueueOfTheQZP749Family)
{
    // A QZP844DN make-and-model gets its own product ID only on an object
    // that the QZP749 rule made.
    std::unique_ptr<Printer> p(PrinterFactory::createPrinter("QZP844DN QZP749", "socket://10.0.0.4:9100"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PID, 361);
}

// Objects built by their constructors, without the factory: these are the values before any
// queue's URI is applied. The default PIDs 50 and 145 match what the factory gives "QZP749DN" and
// "QZP8474DN".
TEST(Factory, ClassDefaults)
{
    struct Defaults { std::unique_ptr<Printer> p; const char *name; int pid; int out, in, aux; };
    Defaults rows[] = {
        {std::make_unique<PrinterQZP7494DN>(), "QZP7494DN", 50, 0x03, 0x83, 0x82},
        {std::make_unique<PrinterQZP8474DN>(), "QZP8474DN", 145, 0x01, 0x82, 0x82},
    };
    for (const Defaults &d : rows) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.p->printerName, d.name);
        EXPECT_EQ(d.p->PID, d.pid);
        EXPECT_EQ(d.p->writeEndpoint, d.out);
        EXPECT_EQ(d.p->readEndpoint, d.in);
        EXPECT_EQ(d.p->auxEndpoint, d.aux);
        EXPECT_EQ(d.p->interfaceNumber, 0);
        EXPECT_EQ(d.p->printerUDPPort, 9101);
        EXPECT_EQ(d.p->printertcpPort, 9100);
        EXPECT_EQ(d.p->protocol, "TCP");
        // Neither monitor is on until the factory picks one from the URI.
        EXPECT_FALSE(d.p->hasNetMonitor);
        EXPECT_FALSE(d.p->hasusbMonitor);
        // The path ends in the flag file name that the test setUp creates empty under bin.
        EXPECT_TRUE(d.p->stateFile.endsWith("/bin/duplexFlagInfo_qzpdouble"));
        EXPECT_TRUE(d.p->stateFile.startsWith(qEnvironmentVariable("MORV_BASE_DIR")));
    }
}

}  // namespace
