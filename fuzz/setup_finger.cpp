// The printer's answer to "FingerName?" ("6007:" and the names) as the
// fingerprint window lists it: both name lists and both counts.
//
// Input: the answer bytes.
#include "finger.h"
#include "ui_finger.h"

#include <QApplication>
#include <QByteArray>
#include <QComboBox>

#include <cstdint>
#include <cstdlib>
#include <memory>

// Qt's offscreen platform plugin and fontconfig (the first text drawn)
// keep a few objects until the end.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libfontconfig.so\n";
}

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

Finger *g_window = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(quiet);
    static QApplication app(*argc, *argv);
    g_window = new Finger;
    g_window->refreshList("6007:A-B;");   // fonts loaded before the first input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return -1;
    const QByteArray answer(reinterpret_cast<const char *>(data), static_cast<int>(size));
    g_window->refreshList(answer);
    // A list answer fills both lists alike, one entry per name.
    if (answer.startsWith("6007")) {
        const int listed = g_window->ui->listName->count();
        if (listed != g_window->ui->listName_2->count() || listed != answer.left(answer.size() - 1).mid(5).split('-').size())
            std::abort();
    }
    return 0;
}
