// The launcher ProgramGrop: its form, the help button (runs the viewer's
// command line and waits for it), how tool windows are opened and freed,
// and the program's single instance.
#include "mainwindow.h"
#include "programgrop.h"
#include "message_box_catcher.h"
#include "setup_test_env.h"
#include "tool_window.h"
#include "ui_programgrop.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QPointer>
#include <QProcess>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

QString plain(const QString &richText)
{
    QTextDocument d;
    d.setHtml(richText);
    return d.toPlainText();
}

TEST(Launcher, FormHasTheWidgetsTextsFontsAndSizes)
{
    ProgramGrop w;
    Ui::ProgramGrop &ui = *w.ui;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("QZP双色打印机设置工具"));
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(w.size(), QSize(479, 392));
    EXPECT_EQ(ui.groupBox->title(), QStringLiteral("打印机设置"));
    EXPECT_EQ(ui.groupBox->font().pointSize(), 13);

    EXPECT_EQ(ui.gridLayout->spacing(), 6);
    EXPECT_EQ(ui.gridLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(ui.gridLayout->parentWidget(), ui.layoutWidget);
    EXPECT_EQ(ui.layoutWidget->parentWidget(), ui.groupBox);
    struct Row {
        QLabel *label;
        QPushButton *button;
        const char *text;
    };
    const Row rows[] = {
        {ui.label, ui.pushButton, "打印机指纹管理工具："},
        {ui.label_3, ui.pushButton_3, "打印机精度校准工具："},
        {ui.label_4, ui.pushButton_4, "打印机水印设置工具："},
        {ui.label_5, ui.pushButton_5, "打印机 IP 设置工具："},
    };
    int row = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(plain(r.label->text()), QString::fromUtf8(r.text));
        EXPECT_TRUE(r.label->text().contains(QStringLiteral("<span style=\" font-size:12pt;\">")));
        EXPECT_EQ(r.button->text(), QStringLiteral("确定"));
        EXPECT_EQ(r.button->font().pointSize(), 11);
        EXPECT_EQ(ui.gridLayout->itemAtPosition(row, 0)->widget(), r.label);
        EXPECT_EQ(ui.gridLayout->itemAtPosition(row, 1)->widget(), r.button);
        ++row;
    }
    EXPECT_EQ(ui.gridLayout->rowCount(), 4);

    EXPECT_EQ(ui.label_6->text(), QStringLiteral("如需帮助请打开帮助文档："));
    EXPECT_EQ(ui.label_6->font().pointSize(), 12);
    EXPECT_TRUE(ui.label_6->font().bold());
    EXPECT_EQ(ui.label_6->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(ui.pushButton_6->text(), QStringLiteral("帮助文档"));
    EXPECT_EQ(ui.pushButton_6->font().pointSize(), 10);
    EXPECT_TRUE(ui.pushButton_6->font().bold());
    EXPECT_EQ(ui.pushButton_6->iconSize(), QSize(24, 24));
    for (QFrame *line : {ui.line, ui.line_2}) {
        EXPECT_EQ(line->frameShape(), QFrame::HLine);
        EXPECT_EQ(line->frameShadow(), QFrame::Sunken);
        EXPECT_EQ(line->parentWidget(), ui.groupBox);
    }
    // The separator lines frame the help row.
    EXPECT_LT(ui.line->geometry().bottom(), ui.label_6->geometry().top());
    EXPECT_GT(ui.line_2->geometry().top(), ui.pushButton_6->geometry().bottom());
    // Every widget of the form by its object name.
    for (const char *name : {"groupBox", "pushButton_6", "label_6", "line", "line_2", "layoutWidget", "label",
                             "pushButton", "label_3", "pushButton_3", "label_4", "pushButton_4", "label_5",
                             "pushButton_5"})
        EXPECT_NE(w.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(w.findChild<QGridLayout *>(QStringLiteral("gridLayout")), nullptr);
}

// A stand-in viewer at the place of pdfReader: it records its arguments,
// tells the test that it runs (a pipe), and ends only when the test lets it
// (another pipe, which it holds open from its start).
class HelpViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = setuptest::env().root + "/viewer";
        fs::create_directories(dir);
        ASSERT_EQ(mkfifo((dir + "/ready").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo((dir + "/release").c_str(), 0600), 0);
        viewer = setuptest::env().bin + "pdfReader";
        setuptest::writeScript(viewer, "exec 3<>'" + dir + "/release'\n"
                                       "printf '%s\\n' \"$0\" \"$@\" > '" + dir + "/argv'\n"
                                       "echo running > '" + dir + "/ready'\n"
                                       "read line <&3\n"
                                       "exit 3\n");
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        fs::remove(viewer);
    }
    std::string dir;
    std::string viewer;
};

// Waits up to `ms` for a line on the pipe; false when none came.
bool waitForLine(const std::string &fifo, int ms)
{
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    const bool ready = poll(&p, 1, ms) == 1 && (p.revents & POLLIN);
    char c = 0;
    const bool got = ready && read(fd, &c, 1) == 1;
    close(fd);
    return got;
}

TEST_F(HelpViewer, HelpButtonRunsTheViewerCommandLineAndWaitsForIt)
{
    ProgramGrop w;
    w.show();
    std::atomic<bool> slotReturned{false};
    std::atomic<bool> viewerStarted{false};
    std::atomic<bool> returnedWhileViewerRan{false};
    std::thread helper([&] {
        viewerStarted = waitForLine(dir + "/ready", 10000);
        returnedWhileViewerRan = slotReturned.load();
        // Let the viewer end (also when it did not start: then nobody reads).
        const int fd = open((dir + "/release").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            (void)!write(fd, "go\n", 3);
            close(fd);
        }
    });
    w.ui->pushButton_6->click();
    slotReturned = true;
    helper.join();
    EXPECT_TRUE(viewerStarted);
    EXPECT_FALSE(returnedWhileViewerRan) << "the launcher went on while the viewer ran";
    const std::string bin = setuptest::env().bin;
    EXPECT_EQ(setuptest::readFile(dir + "/argv"), bin + "pdfReader\n" + bin + "help_double.pdf\n");
}

TEST(Launcher, HelpButtonWithoutAViewerReturnsAndTellsNothing)
{
    ASSERT_FALSE(setuptest::exists(setuptest::env().bin + "pdfReader"));
    ProgramGrop w;
    w.show();
    setuptest::MessageBoxCatcher boxes;
    w.ui->pushButton_6->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(w.isVisible());
}

TEST(Launcher, HelpButtonThroughTheRealPdfReaderReachesTheDesktopOpener)
{
    const std::string bin = setuptest::env().bin;
    const std::string tools = setuptest::env().root + "/opener";
    fs::create_directories(tools);
    fs::copy_file(PDFREADER, bin + "pdfReader", fs::copy_options::overwrite_existing);
    setuptest::writeFile(bin + "help_double.pdf", "%PDF-1.4\n");
    setuptest::writeScript(tools + "/xdg-open", "printf '%s\\n' \"$@\" > '" + tools + "/argv'\n");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(tools) + ":" + oldPath);
    ProgramGrop w;
    w.ui->pushButton_6->click();
    qputenv("PATH", oldPath);
    EXPECT_EQ(setuptest::readFile(tools + "/argv"), bin + "help_double.pdf\n");
    fs::remove(bin + "pdfReader");
    fs::remove(bin + "help_double.pdf");
    fs::remove_all(tools);
}

// The tool buttons open their windows through these two; the windows of
// the tools are wired in as they become part of the program.
class Probe : public QDialog {
public:
    explicit Probe(bool *destroyed) : destroyed_(destroyed) {}
    ~Probe() override { *destroyed_ = true; }

private:
    bool *destroyed_;
};

TEST(Launcher, AToolDialogRunsModallyAndIsFreedAfterwards)
{
    bool destroyed = false;
    auto *dialog = new Probe(&destroyed);
    bool wasModal = false;
    QTimer::singleShot(0, dialog, [&] {
        wasModal = QApplication::activeModalWidget() == dialog;
        dialog->accept();
    });
    EXPECT_EQ(setupui::runToolDialog(dialog), QDialog::Accepted);
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(destroyed);
}

TEST(Launcher, AToolWindowIsApplicationModalAndFreedWhenClosed)
{
    ProgramGrop launcher;
    launcher.show();
    QPointer<QWidget> window = new QWidget;
    setupui::showToolWindow(window);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(window->windowFlags() & Qt::Dialog);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    // The launcher cannot be used while the tool is open.
    EXPECT_EQ(QApplication::activeModalWidget(), window.data());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The tool buttons: the fingerprint and calibration dialogs run modally and
// are freed when they close; the watermark and address windows open
// application-modal as dialog windows and are freed when they close.  With
// no printer on the bus a tool says so in a box while it opens; the boxes
// are answered.
struct ToolButton {
    const char *name;
    QPushButton *Ui::ProgramGrop::*button;
    const char *className;
    bool runsModally;  // exec() on the launcher's stack
};

void PrintTo(const ToolButton &tool, std::ostream *os) { *os << tool.name; }

class ToolButtons : public ::testing::TestWithParam<ToolButton> {};

QWidget *topLevelOfClass(const char *className)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits(className) && !w->isHidden())
            return w;
    return nullptr;
}

TEST_P(ToolButtons, OpenTheirToolAndFreeItWhenItCloses)
{
    const ToolButton &tool = GetParam();
    setuptest::MessageBoxCatcher boxes;
    ProgramGrop launcher;
    launcher.show();
    QPointer<QWidget> window;
    bool wasModal = false;
    if (tool.runsModally) {
        // The dialog runs its own loop: look at it from inside and close it.
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QWidget *w = topLevelOfClass(tool.className);
            if (!w)
                return;
            probe.stop();
            window = w;
            wasModal = QApplication::activeModalWidget() == w;
            static_cast<QDialog *>(w)->reject();
        });
        probe.start(10);
        (launcher.ui->*tool.button)->click();
        EXPECT_TRUE(wasModal);
    } else {
        (launcher.ui->*tool.button)->click();
        window = topLevelOfClass(tool.className);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(window->windowFlags() & Qt::Dialog);
        EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
        window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(topLevelOfClass(tool.className), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Launcher, ToolButtons,
                         ::testing::Values(ToolButton{"Fingerprint", &Ui::ProgramGrop::pushButton, "Finger", true},
                                           ToolButton{"Calibration", &Ui::ProgramGrop::pushButton_3,
                                                      "MarginAdjustment", true},
                                           ToolButton{"Address", &Ui::ProgramGrop::pushButton_5, "MainWindow",
                                                      false}),
                         [](const ::testing::TestParamInfo<ToolButton> &info) { return std::string(info.param.name); });

TEST(Printsetup, ASecondStartExitsAtOnceWithStatusZeroAndTheFirstRunsOn)
{
    // Sanitizer builds: Qt's offscreen platform keeps its screen to the end
    // (Qt 5.15), which the programs' leak check would report at exit.
    const std::string suppressions = setuptest::env().root + "/lsan.supp";
    setuptest::writeFile(suppressions, "leak:libqoffscreen.so\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=") + QString::fromStdString(suppressions));
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QStringLiteral(PRINTSETUP), QStringList());
    ASSERT_TRUE(first.waitForStarted(5000));
    // The first instance holds its lock once it is up.
    const QString lock = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/morv-printsetup-%1.lock")
                             .arg(getuid());
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(lock) && t.elapsed() < 10000 && first.state() == QProcess::Running)
        first.waitForFinished(10);
    ASSERT_TRUE(QFile::exists(lock)) << "the first instance did not take its lock";

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(PRINTSETUP), QStringList());
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(QFile::exists(lock));

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(5000));
}

}  // namespace
