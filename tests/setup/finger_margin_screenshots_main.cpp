// finger_margin_screenshots DIR: pictures of the fingerprint window
// (unlocked, the printer's names listed) and of the margin calibration
// window after a successful adjustment, for review.  Runs its own Xvfb and
// an emulated USB printer; everything comes the real way, over libusb.
#include "usb_bus.h"

#include "finger.h"
#include "margin_adjustment.h"
#include "message_box_catcher.h"
#include "pictures.h"
#include "preload.h"
#include "printer_model.h"
#include "setup_test_env.h"
#include "ui_finger.h"
#include "ui_margin_adjustment.h"
#include "usb_window_support.h"
#include "xvfb_session.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool save(QWidget &w, const QString &path)
{
    qttest::settle(400);
    return w.grab().save(path);
}

}  // namespace

int main(int argc, char **argv)
{
    QString out;
    if (!qttest::pictureFolder(argc, argv, out))
        return 2;
    if (!printersim::usb::restartUnderPreload(argv)) {
        std::perror("cannot restart under the umockdev preload");
        return 1;
    }
    // A private base directory for the password file, the fast clock.
    setenv("MORV_TIME_SCALE", "0.001", 0);
    setuptest::setUp();
    qttest::XvfbSession x;
    if (!qttest::startPictureDisplay(x))
        return 1;

    printersim::usb::EmulatedUsbBus bus;
    const int id = bus.plug(printersim::usb::DeviceDescription::printer(0x0159));
    printersim::PrinterModel &printer = bus.model(id);
    printer.fingerprint().setNames({"张伟", "李娜", "王芳", "Admin"});
    printer.redOffsets().setReport(std::string("redtopclip:5,redleftclip:-3,B5redtopclip:0,B5redleftclip:2"));

    QApplication app(argc, argv);
    QDir().mkpath(out);
    setuptest::MessageBoxCatcher boxes;   // answers the information boxes
    int status = 0;
    {
        Finger w;
        w.ui->pssd->setText("6391");
        w.ui->adminButton->click();
        if (!save(w, out + "/finger-admin.png"))
            status = 1;
        w.ui->regist->setCurrentIndex(1);
        w.ui->listName->setCurrentIndex(1);
        if (!save(w, out + "/finger-register.png"))
            status = 1;
        // The stored names, the list opened: a window of its own, so the
        // picture is taken from the screen.
        w.ui->listName->showPopup();
        qttest::settle(400);
        const QRect frame = w.frameGeometry();
        if (!QGuiApplication::primaryScreen()
                 ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                 .save(out + "/finger-names.png"))
            status = 1;
        w.ui->listName->hidePopup();
        w.ui->regist->setCurrentIndex(2);
        if (!save(w, out + "/finger-delete.png"))
            status = 1;
    }
    {
        MarginAdjustment w;
        w.show();
        qttest::settle(200);
        w.ui->red_A4_top->setCurrentText("-0.2");
        w.ui->btn_red_A4_top->click();
        if (!save(w, out + "/margin-adjusted.png"))
            status = 1;
    }
    if (boxes.texts() != QStringList{QString::fromUtf8("设置A4红色顶边距成功！")}) {
        std::fprintf(stderr, "unexpected message boxes: %s\n", qPrintable(boxes.texts().join(" | ")));
        status = 1;
    }
    std::printf("%s\n", qPrintable(out));
    return status;
}
