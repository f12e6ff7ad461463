// setup_network_screenshots DIR: a picture of the network address window
// after it has read a printer's address, for review.  Runs its own Xvfb and
// an emulated USB printer; the address comes the real way, read over libusb
// at opening.
#include "usb_bus.h"

#include "mainwindow.h"
#include "preload.h"
#include "printer_model.h"
#include "xvfb_session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    if (!printersim::usb::restartUnderPreload(argv)) {
        std::perror("cannot restart under the umockdev preload");
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    char root[] = "/tmp/morv-network-shots.XXXXXX";
    if (!mkdtemp(root))
        return 1;
    setenv("XDG_RUNTIME_DIR", root, 1);
    // The X server runs without the preload; this process keeps it.
    const std::string preload = std::getenv("LD_PRELOAD") ? std::getenv("LD_PRELOAD") : "";
    unsetenv("LD_PRELOAD");
    montest::XvfbSession x;
    std::string why;
    const bool haveDisplay = x.start(why);
    setenv("LD_PRELOAD", preload.c_str(), 1);
    if (!haveDisplay) {
        std::fprintf(stderr, "no X display: %s\n", why.c_str());
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);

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
        settle(400);
        if (!w.grab().save(out + QStringLiteral("/network-window.png")))
            status = 1;
    }
    rmdir(root);
    std::printf("%s\n", qPrintable(out));
    return status;
}
