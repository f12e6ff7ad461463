// The tray under a real X display with a system-tray host (Xvfb + trayer):
// the icon is embedded and visible; a second start of the program exits at
// once and leaves the first running.
#include "monitor_test_env.h"
#include "qt_printers.h"
#include "printstatemonitor.h"
#include "xvfb_session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

std::string g_noDisplay;   // why there is no X display, or ""

class Tray : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_noDisplay.empty())
            GTEST_SKIP() << g_noDisplay;
        ASSERT_TRUE(montest::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
    }
};

TEST_F(Tray, TheIconIsEmbeddedInTheTray)
{
    PrintStateMonitor w;
    w.statusTimer->stop();
    EXPECT_TRUE(w.trayIcon->isVisible());
    // Embedded: the tray host gave the icon a place on the screen.
    ASSERT_TRUE(montest::waitUntil([&] { return !w.trayIcon->geometry().isEmpty(); }, 10000));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(w.trayIcon->geometry())) << w.trayIcon->geometry().x();
    EXPECT_EQ(w.trayIcon->toolTip(), "Ready");
    EXPECT_TRUE(w.isVisible());
}

TEST_F(Tray, ASecondStartExitsAtOnceWithStatusZero)
{
    const QString lock = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                             .filePath(QStringLiteral("morv-statemonitor-%1.lock").arg(getuid()));
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(STATEMONITOR), QStringList());
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(montest::waitUntil([&] { return QFile::exists(lock); }, 10000));

    QProcess second;
    second.start(QStringLiteral(STATEMONITOR), QStringList());
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // It opened no window: nothing of the monitor's on its output.
    EXPECT_FALSE(second.readAllStandardError().contains("updatePrinters"));

    // The first goes on undisturbed.
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(first.waitForFinished(300));
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(5000));

    // Once it has ended the program starts again.
    QProcess third;
    third.start(QStringLiteral(STATEMONITOR), QStringList());
    ASSERT_TRUE(third.waitForStarted(5000));
    EXPECT_FALSE(third.waitForFinished(500));
    third.terminate();
    third.waitForFinished(5000);
}

}  // namespace

int main(int argc, char **argv)
{
    montest::setUp();
    montest::XvfbSession x;
    if (x.start(g_noDisplay))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    else if (g_noDisplay.empty())
        g_noDisplay = "no X display";
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
