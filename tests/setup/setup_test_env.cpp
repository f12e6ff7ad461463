#include "setup_test_env.h"

#include <QAbstractButton>
#include <QApplication>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace setuptest {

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

const Environment &setUp()
{
    char pattern[] = "/tmp/morv-setup-test.XXXXXX";
    g_env.root = mkdtemp(pattern);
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
    std::atexit(removeTree);
    return g_env;
}

const Environment &env() { return g_env; }

void writeFile(const std::string &path, const std::string &content)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
}

std::string readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

int mode(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

void writeScript(const std::string &path, const std::string &body)
{
    writeFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

MessageBoxCatcher::MessageBoxCatcher()
{
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &MessageBoxCatcher::poll);
    timer_.start();
}

void MessageBoxCatcher::poll()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->isVisible())
            continue;
        Box seen{box->windowTitle(), box->text(), {}};
        QAbstractButton *ok = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            seen.buttons << b->text();
            if (b->text() == QStringLiteral("确定"))
                ok = b;
        }
        boxes_.push_back(seen);
        if (ok && seen.buttons.size() == 1)
            ok->click();
        else
            box->reject();
    }
}

}  // namespace setuptest

// Sanitizer builds: Qt's offscreen platform plugin never frees its screen
// (Qt 5.15).  Not ours to fix.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n";
}
