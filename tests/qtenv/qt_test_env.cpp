#include "qt_test_env.h"

#include "desktop_isolation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace qttest {

namespace {

Environment g_env;

void removeTree()
{
    if (!g_env.root.empty()) {
        std::error_code ec;
        fs::remove_all(g_env.root, ec);
    }
}

}  // namespace

const Environment &setUp(const std::string &kind)
{
    std::string pattern = "/tmp/morv-" + kind + "-test.XXXXXX";
    g_env.root = mkdtemp(pattern.data());
    // Reachable by every user: some tests act as an ordinary user.
    chmod(g_env.root.c_str(), 0755);
    g_env.base = g_env.root + "/base/";
    g_env.bin = g_env.base + "bin/";
    fs::create_directories(g_env.bin);
    const std::string runtime = g_env.root + "/runtime";
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    setenv("MORV_BASE_DIR", g_env.base.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("HOME", g_env.root.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    isolateFromDesktop(g_env.root);
    std::atexit(removeTree);
    return g_env;
}

const Environment &env() { return g_env; }

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace qttest

// Sanitizer builds: Qt's offscreen platform plugin never frees its screen,
// and libdbus (Qt's tray and theme lookups on X) keeps a few blocks to the
// end (Qt 5.15, libdbus 1.14).  Not ours to fix.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libdbus-1.so\n";
}
