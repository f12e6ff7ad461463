// The tray under a real X display with a system-tray host (Xvfb + trayer):
// the icon is embedded and visible; a turn-over request shows the balloon;
// a second start of the program exits at once and leaves the first running.
#include "monitor_test_env.h"
#include "qt_printers.h"
#include "printstatemonitor.h"
#include "ui_printstatemonitor.h"
#include "xvfb_session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// Why the tests cannot run here: the X programs are not installed (the
// tests are skipped), or they are and the display or the tray host did not
// come up (the tests fail).  Both "" when the tray is there.
std::string g_notInstalled;
std::string g_displayFailed;

// The process id written in the single-instance lock file (QLockFile: the
// id on the first line); 0 when there is none.
qint64 lockHolder(const QString &lockPath)
{
    QFile f(lockPath);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readLine().trimmed().toLongLong();
}

class Tray : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_notInstalled.empty())
            GTEST_SKIP() << g_notInstalled;
        ASSERT_EQ(g_displayFailed, "") << "Xvfb and trayer are installed but the tray did not come up";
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

// The texts of the tray balloon on the screen (Qt's own balloon widget
// beside the icon), empty when none shows.
QStringList balloonTexts()
{
    QStringList texts;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || qstrcmp(top->metaObject()->className(), "QBalloonTip") != 0)
            continue;
        for (const QLabel *label : top->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

// The user closed the window; the filter then asks for the turn-over: the
// window comes up and the tray balloon tells of the request.
TEST_F(Tray, ATurnOverRequestShowsTheBalloonAndTheWindow)
{
    const QString shortEdge = QString::fromUtf8(
        "短边翻转：请将打印机出纸托盘中的纸\n【按短边翻转】180度，并重新放入纸仓\n然后点击“确定”按钮！");
    montest::writeFile(montest::env().flagFile(), "56->QueueA->CODE=1001\n");
    PrintStateMonitor w;
    w.statusTimer->stop();
    ASSERT_TRUE(montest::waitUntil([&] { return !w.trayIcon->geometry().isEmpty(); }, 10000));
    montest::addQueue(w, "QueueA", "QZP7494DN", "usb://MORV/QZP7494DN?serial=7");
    ASSERT_EQ(w.printer->stateCode, "1001");
    w.close();
    ASSERT_FALSE(w.isVisible());
    EXPECT_TRUE(balloonTexts().isEmpty());

    montest::writeFile(montest::env().flagFile(), "57->QueueA->CODE=4444\n");
    w.printerStateCheck();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.ui->pushButton_submit->isVisible());
    EXPECT_TRUE(montest::waitUntil([] { return balloonTexts().contains(QString::fromUtf8("通知")); }))
        << balloonTexts().join('|').toStdString();
    EXPECT_TRUE(balloonTexts().contains(shortEdge)) << balloonTexts().join('|').toStdString();
}

TEST_F(Tray, ASecondStartExitsAtOnceWithStatusZero)
{
    const QString lock = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                             .filePath(QStringLiteral("morv-statemonitor-%1.lock").arg(getuid()));
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(STATEMONITOR), QStringList());
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(montest::waitUntil([&] { return lockHolder(lock) == first.processId(); }, 10000));

    QProcess second;
    second.start(QStringLiteral(STATEMONITOR), QStringList());
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // It opened no window: nothing of the monitor's on its output.
    EXPECT_FALSE(second.readAllStandardError().contains("updatePrinters"));

    // The first goes on undisturbed, still the instance that holds the lock.
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(lockHolder(lock), first.processId());
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(5000));

    // Once it has ended the program starts again: the new one takes the
    // lock and runs on.
    QProcess third;
    third.start(QStringLiteral(STATEMONITOR), QStringList());
    ASSERT_TRUE(third.waitForStarted(5000));
    EXPECT_TRUE(montest::waitUntil([&] { return lockHolder(lock) == third.processId(); }, 10000));
    EXPECT_EQ(third.state(), QProcess::Running);
    third.terminate();
    third.waitForFinished(5000);
}

}  // namespace

int main(int argc, char **argv)
{
    montest::setUp();
    qttest::XvfbSession x;
    std::string why;
    if (!qttest::XvfbSession::installed(why))
        g_notInstalled = why;
    else if (x.start(why))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    else
        g_displayFailed = why.empty() ? "no X display" : why;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
