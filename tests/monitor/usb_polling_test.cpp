// Polling a USB queue: real libusb and the USB link against the emulated
// printer, the window deciding between the device and the flag file.
// The emulated bus brings glib, whose headers must come before Qt's
// "signals" keyword exists.
#include "usb_bus.h"

#include "lock_holder.h"
#include "locked_file.h"
#include "monitor_test_env.h"
#include "qt_printers.h"
#include "printer_model.h"
#include "printstatemonitor.h"
#include "ui_printstatemonitor.h"
#include "usb_communicate.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using montest::env;
using printersim::usb::DeviceDescription;
using printersim::usb::UsbBehaviour;

const QString kReady = QString::fromUtf8("打印机准备就绪，等待打印任务");
const QString kJam = QString::fromUtf8("请打开打印机顶盖！\n并移除被卡纸张");
const QString kWaiting = QString::fromUtf8("等待打印机状态");
const QString kLost = QString::fromUtf8("设备连接断开");

class UsbPolling : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An old flag file: the printer itself is asked.
        montest::writeFile(env().flagFile(), "");
        montest::setAge(env().flagFile(), 60);
    }

    int plug(std::uint16_t pid, const std::string &statusAnswer)
    {
        const int id = bus.plug(DeviceDescription::printer(pid));
        bus.model(id).setDefault("Status?", statusAnswer);
        return id;
    }
    void watch(const char *makeAndModel, const char *uri, const char *queue = "UsbQueue")
    {
        montest::addQueue(w, queue, makeAndModel, uri);
        ASSERT_NE(w.printer, nullptr);
        ASSERT_TRUE(w.printer->hasusbMonitor);
    }
    QString text() const { return w.ui->printer_state->text(); }
    QString style() const { return w.ui->printer_state->styleSheet(); }

    printersim::usb::EmulatedUsbBus bus;
    PrintStateMonitor w;
};

TEST_F(UsbPolling, ReadyPrintersOfBothFamilies)
{
    struct Case { const char *model; const char *uri; std::uint16_t pid; const char *queue; };
    const Case cases[] = {
        {"QZP7494DN", "usb://MORV/QZP7494DN?serial=1", 0x0159, "Queue749"},
        {"QZP847DN", "usb://MORV/QZP847DN?serial=2", 0x0042, "Queue847"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        const int id = plug(c.pid, "0001,00");
        watch(c.model, c.uri, c.queue);
        // The selection polls at once: one "Status?", link released again.
        EXPECT_EQ(bus.model(id).count("Status?"), 1u);
        EXPECT_EQ(w.printer->stateLevel, "1");
        EXPECT_EQ(text(), kReady);
        EXPECT_EQ(style(), "color:black");
        EXPECT_EQ(w.usb->dev_handle, nullptr);
        w.printerStateCheck();
        EXPECT_EQ(bus.model(id).count("Status?"), 2u);
        EXPECT_EQ(text(), kReady);
        bus.unplug(id);
    }
}

TEST_F(UsbPolling, ALastingErrorStaysOnScreenAtLevelThree)
{
    const int id = plug(0x0159, "3070,00");
    watch("QZP7494DN", "usb://MORV/QZP7494DN");
    for (int poll = 0; poll < 3; ++poll) {
        SCOPED_TRACE(poll);
        if (poll > 0)
            w.printerStateCheck();
        EXPECT_EQ(w.printer->stateLevel, "3");
        EXPECT_EQ(text(), kJam);
        EXPECT_EQ(style(), "color:red");
        EXPECT_EQ(w.trayIcon->toolTip(), "Error");
        EXPECT_TRUE(w.isVisible());
    }
    EXPECT_EQ(bus.model(id).count("Status?"), 3u);
    // Cleared: ready again.
    bus.model(id).setDefault("Status?", "0001,00");
    w.printerStateCheck();
    EXPECT_EQ(text(), kReady);
}

TEST_F(UsbPolling, UnpluggedAndBusyPrinters)
{
    const int id = plug(0x0159, "0001,00");
    watch("QZP7494DN", "usb://MORV/QZP7494DN");
    ASSERT_EQ(text(), kReady);

    bus.unplug(id);
    w.printer->tonerMap.insert("black", 50);
    w.printerStateCheck();
    EXPECT_EQ(w.printer->stateLevel, "3");
    EXPECT_EQ(text(), kLost);
    EXPECT_EQ(style(), "color:red");
    EXPECT_TRUE(w.printer->tonerMap.isEmpty());

    // Back, but another program holds its interface.
    bus.replug(id);
    UsbBehaviour busy;
    busy.interfaceBusy = true;
    bus.setBehaviour(id, busy);
    w.printerStateCheck();
    EXPECT_EQ(w.printer->stateLevel, "1");
    EXPECT_EQ(text(), kWaiting);
    EXPECT_EQ(style(), "color:black");

    // Free again: the printer's answer shows, although its code is the one
    // decoded before the printer went away.
    bus.setBehaviour(id, UsbBehaviour{});
    w.printerStateCheck();
    EXPECT_EQ(text(), kReady);
}

TEST_F(UsbPolling, AFreshFlagFileIsReadInsteadOfTheDevice)
{
    struct Case { int age; bool deviceAsked; const QString &shown; };
    const QString coverOpen = QString::fromUtf8("打印机顶盖打开");
    const Case cases[] = {
        {5, false, coverOpen},
        {7, false, coverOpen},
        {9, true, kReady},
        {-3, false, coverOpen},   // a clock that went back: still fresh
    };
    const int id = plug(0x0159, "0001,00");
    watch("QZP7494DN", "usb://MORV/QZP7494DN");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.age);
        // Another code first, so that each case shows its own.
        w.printer->setOwnState("1", "-");
        montest::writeFile(env().flagFile(), "12->UsbQueue->CODE=3004\n11->Other->CODE=1\n");
        montest::setAge(env().flagFile(), c.age);
        const size_t asked = bus.model(id).count("Status?");
        w.printerStateCheck();
        EXPECT_EQ(bus.model(id).count("Status?") - asked, c.deviceAsked ? 1u : 0u);
        EXPECT_EQ(text(), c.shown);
    }
}

// The flag file is shared by every queue: it is fresh while any of them
// prints.  An idle queue with no line in it is asked over USB; the printing
// queue's state comes from the file.
TEST_F(UsbPolling, AFreshFileWithoutALineOfTheQueueAsksThePrinter)
{
    const QString printing = QString::fromUtf8("打印正在进行……");
    const int idle = plug(0x0159, "0001,00");
    watch("QZP7494DN", "usb://MORV/QZP7494DN?serial=1", "IdleQueue");
    struct Case { const char *content; };
    const Case cases[] = {
        {"12->PrintingQueue->CODE=1001\n"},
        {""},
        // A line of the queue that carries no code says nothing either.
        {"12->PrintingQueue->CODE=1001\n9->IdleQueue->Ready\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        w.printer->setOwnState("1", "-");
        montest::writeFile(env().flagFile(), c.content);
        montest::setAge(env().flagFile(), 1);
        const size_t asked = bus.model(idle).count("Status?");
        w.printerStateCheck();
        EXPECT_EQ(bus.model(idle).count("Status?") - asked, 1u);
        EXPECT_EQ(text(), kReady);
    }
    // The printing queue, chosen in the same window: the file, not the
    // device (whose interface the print system holds).
    montest::writeFile(env().flagFile(), "12->PrintingQueue->CODE=1001\n");
    const size_t asked = bus.model(idle).count("Status?");
    watch("QZP7494DN", "usb://MORV/QZP7494DN?serial=1", "PrintingQueue");
    EXPECT_EQ(bus.model(idle).count("Status?"), asked);
    EXPECT_EQ(text(), printing);
    // And back to the idle one.
    w.ui->ccb_printerName->setCurrentIndex(w.ui->ccb_printerName->findText("IdleQueue"));
    EXPECT_EQ(bus.model(idle).count("Status?"), asked + 1);
    EXPECT_EQ(text(), kReady);
}

// Another user blows the fresh flag file up (it still starts with a line of
// the queue): the poll does not read it, takes it as no fresh file and asks
// the printer.
TEST_F(UsbPolling, AnOversizedFlagFileAsksThePrinter)
{
    const int id = plug(0x0159, "0001,00");
    watch("QZP7494DN", "usb://MORV/QZP7494DN");
    const long long sizes[] = {morv::lockedfile::kMaxFileBytes + 1, 2LL << 30};
    for (long long size : sizes) {
        SCOPED_TRACE(size);
        w.printer->setOwnState("1", "-");
        montest::writeFile(env().flagFile(), "12->UsbQueue->CODE=3004\n");
        ASSERT_EQ(truncate(env().flagFile().c_str(), static_cast<off_t>(size)), 0);
        montest::setAge(env().flagFile(), 1);
        const size_t asked = bus.model(id).count("Status?");
        w.printerStateCheck();
        EXPECT_EQ(bus.model(id).count("Status?") - asked, 1u);
        EXPECT_EQ(text(), kReady);
    }
}

// Another user holds the flag file's lock (`flock <file> sleep inf`) while
// it is fresh: the poll does not wait for it, takes it as no fresh file and
// asks the printer.
TEST_F(UsbPolling, AFlagFileLockedBySomebodyElseIsNotWaitedFor)
{
    const int id = plug(0x0159, "0001,00");
    montest::writeFile(env().flagFile(), "12->UsbQueue->CODE=3004\n");
    watch("QZP7494DN", "usb://MORV/QZP7494DN");
    ASSERT_EQ(text(), QString::fromUtf8("打印机顶盖打开"));
    ASSERT_EQ(bus.model(id).count("Status?"), 0u);
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        w.printer->setOwnState("1", "-");
        montest::LockHolderProcess holder(env().flagFile(), exclusive);
        ASSERT_TRUE(holder.holding());
        montest::setAge(env().flagFile(), 1);
        const size_t asked = bus.model(id).count("Status?");
        EXPECT_TRUE(montest::returnsWhileHeld(holder, [&] { w.printerStateCheck(); }));
        // A shared lock lets the monitor read; an exclusive one does not.
        EXPECT_EQ(bus.model(id).count("Status?") - asked, exclusive ? 1u : 0u);
        EXPECT_EQ(text(), exclusive ? kReady : QString::fromUtf8("打印机顶盖打开"));
    }
    // The holder gone, the fresh file serves again.
    w.printer->setOwnState("1", "-");
    montest::setAge(env().flagFile(), 1);
    const size_t asked = bus.model(id).count("Status?");
    w.printerStateCheck();
    EXPECT_EQ(bus.model(id).count("Status?"), asked);
    EXPECT_EQ(text(), QString::fromUtf8("打印机顶盖打开"));
}

}  // namespace
