// setup_network_screenshots DIR: a picture of the network address window
// after it has read a printer's address, for review.  Runs its own Xvfb and
// an emulated USB printer; the address comes the real way, read over libusb
// at opening.
#include "usb_bus.h"

#include "mainwindow.h"
#include "pictures.h"
#include "preload.h"
#include "printer_model.h"
#include "setup_test_env.h"
#include "xvfb_session.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    QString out;
    if (!qttest::pictureFolder(argc, argv, out))
        return 2;
    if (!printersim::usb::restartUnderPreload(argv)) {
        std::perror("cannot restart under the umockdev preload");
        return 1;
    }
    setuptest::setUp();
    qttest::XvfbSession x;
    if (!qttest::startPictureDisplay(x))
        return 1;

    printersim::usb::EmulatedUsbBus bus;
    const int id = bus.plug(printersim::usb::DeviceDescription::printer(0x0159));
    const unsigned char address[12] = {192, 168, 1, 160, 255, 255, 255, 0, 192, 168, 1, 1};
    bus.model(id).setDefault("CheckIP?", std::string(reinterpret_cast<const char *>(address), sizeof address));

    QApplication app(argc, argv);
    QDir().mkpath(out);
    int status = 0;
    {
        MainWindow w;
        w.show();
        qttest::settle(400);
        if (!w.grab().save(out + QStringLiteral("/network-window.png")))
            status = 1;
    }
    std::printf("%s\n", qPrintable(out));
    return status;
}
