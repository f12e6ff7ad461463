// A fingerprint window on an emulated QZP7494DN printer: the real window,
// real libusb, the simulator's fingerprint module, the message boxes caught.
#pragma once

// The emulated bus brings glib, whose headers must come before Qt's
// "signals" keyword exists.
#include "usb_bus.h"

#include "finger.h"
#include "message_box_catcher.h"
#include "printer_model.h"
#include "qt_printers.h"
#include "ui_finger.h"
#include "usb_window_support.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace setuptest {

class FingerWindow : public ::testing::Test {
protected:
    void SetUp() override { id = bus.plug(printersim::usb::DeviceDescription::printer(0x0159)); }
    void TearDown() override { window.reset(); }

    printersim::PrinterModel &printer() { return bus.model(id); }
    printersim::FingerprintModule &module() { return printer().fingerprint(); }

    // The window as the launcher opens it, once the window system shows it
    // (a status line is drawn only then).
    Finger &open()
    {
        window = std::make_unique<Finger>();
        EXPECT_TRUE(eventually([this] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        return *window;
    }
    // Opens the window and gives the default administrator password.
    Finger &openUnlocked()
    {
        Finger &w = open();
        w.ui->pssd->setText("6391");
        w.ui->adminButton->click();
        return w;
    }
    // Commands the printer received from index `from` on.
    std::vector<std::string> commandsFrom(std::size_t from)
    {
        const std::vector<std::string> all = printer().commands();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    std::size_t commandCount() { return printer().commands().size(); }
    // No handle open on the printer and no interface claimed.
    bool linkFree()
    {
        return eventually([this] {
            auto &usbfs = bus.usbfs(id);
            return usbfs.claimedInterfaces().empty() && usbfs.openHandles() == 0;
        });
    }

    printersim::usb::EmulatedUsbBus bus;
    int id = 0;
    MessageBoxCatcher catcher;
    std::unique_ptr<Finger> window;   // after the bus: gone before it
};

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

}  // namespace setuptest
