/*
 * Helpers for the picture programs. pictureFolder takes the output folder from the command line.
 * startPictureDisplay brings up the XvfbSession, then points Qt at that X display through xcb.
 * settle pumps events for a fixed time so that windows paint before they are grabbed.
 */
#include "pictures.h"

#include "xvfb_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qttest {

bool pictureFolder(int argc, char **argv, QString &folder)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return false;
    }
    folder = QString::fromLocal8Bit(argv[1]);
    return true;
}

bool startPictureDisplay(XvfbSession &x)
{
    const char *preloaded = std::getenv("LD_PRELOAD");
    const std::string preload = preloaded ? preloaded : "";
    // The preload is removed only while start() forks and execs Xvfb and trayer, so those children
    // run without it; this process gets the same value back right after.
    if (preloaded)
        unsetenv("LD_PRELOAD");
    std::string why;
    const bool haveDisplay = x.start(why);
    if (preloaded)
        setenv("LD_PRELOAD", preload.c_str(), 1);
    if (!haveDisplay) {
        std::fprintf(stderr, "no X display: %s\n", why.c_str());
        return false;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    // Each call handles events for at most 20 ms, so the loop can end up to about 20 ms past `ms`.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace qttest
