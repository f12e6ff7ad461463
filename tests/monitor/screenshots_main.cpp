// monitor_screenshots DIR: pictures of the monitor's window in its main
// states and of the tray, for review.  Runs its own Xvfb with trayer; the
// states come the real way, from the filter's duplex flag file through a
// poll of the window.
#include "monitor_resources.h"
#include "monitor_test_env.h"
#include "pictures.h"
#include "printstatemonitor.h"
#include "xvfb_session.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

namespace {

struct Shot {
    const char *name;
    int code;
};
// Ready, a warning (install a new drum), an error (paper jam) and the
// turn-over request with its "确定" button.
const Shot kShots[] = {{"ready", 1}, {"warning", 1012}, {"error", 3070}, {"turnover", 4444}};

}  // namespace

int main(int argc, char **argv)
{
    QString out;
    if (!qttest::pictureFolder(argc, argv, out))
        return 2;
    montest::setUp();
    qttest::XvfbSession x;
    if (!qttest::startPictureDisplay(x))
        return 1;
    QApplication app(argc, argv);
    applyMonitorStyle(app);
    QDir().mkpath(out);

    PrintStateMonitor w;
    w.statusTimer->stop();
    // A line of the queue in the fresh flag file: no printer is asked.
    montest::writeFile(montest::env().flagFile(), "57->MORV_QZP749D->CODE=1\n");
    montest::addQueue(w, "MORV_QZP749D", "QZP749DN", "usb://MORV/QZP749DN?serial=1");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const Shot &s : kShots) {
        montest::writeFile(montest::env().flagFile(), "57->MORV_QZP749D->CODE=" + std::to_string(s.code) + "\n");
        w.printerStateCheck();
        qttest::settle(400);
        w.grab().save(out + QStringLiteral("/window-%1.png").arg(s.name));
        QGuiApplication::primaryScreen()->grabWindow(0).save(out + QStringLiteral("/screen-%1.png").arg(s.name));
        // The tray corner, enlarged.
        const QRect corner(screen.right() - 240, screen.bottom() - 120, 240, 120);
        QGuiApplication::primaryScreen()
            ->grabWindow(0, corner.x(), corner.y(), corner.width(), corner.height())
            .scaled(corner.size() * 2)
            .save(out + QStringLiteral("/tray-%1.png").arg(s.name));
    }
    std::printf("%s\n", qPrintable(out));
    return 0;
}
