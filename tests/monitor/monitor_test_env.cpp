/*
 * Keeps one Environment per process. setUp fills its Qt-test part, creates tmp/printfiles under
 * base and three empty state files in bin, and points CUPS_SERVER at a socket path under root. The
 * helpers build destination records, list queues in a window, and adjust file contents and times.
 */
#include "monitor_test_env.h"

#include "printstatemonitor.h"
#include "ui_printstatemonitor.h"

#include <sys/time.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace montest {

namespace {

Environment g_env;

}  // namespace

const Environment &setUp(const char *timeScale)
{
    // Assigning through a base reference copies only the qttest part, and flagFile is derived from
    // bin.
    static_cast<qttest::Environment &>(g_env) = qttest::setUp("monitor");
    fs::create_directories(g_env.base + "tmp/printfiles");
    for (const char *f : {"PrinterState_qzpdouble", "duplexFlagInfo_qzpdouble", "qzpdouble_print_log"})
        writeFile(g_env.bin + f, "");
    // Libcups then finds no scheduler at this path unless a test program sets CUPS_SERVER again
    // after setUp.
    setenv("CUPS_SERVER", (g_env.root + "/no-scheduler.sock").c_str(), 1);
    // Overwrite flag 0 keeps a value the caller already set.
    setenv("MORV_TIME_SCALE", timeScale, 0);
    return g_env;
}

const Environment &env() { return g_env; }

Printer_struct record(const std::string &name, const std::string &makeAndModel, const std::string &uri)
{
    Printer_struct r{};
    // Each field is copied with its own buffer size; the last argument labels the field.
    copyRecordField(r.name, sizeof r.name, name.c_str(), "name");
    copyRecordField(r.makeAndModel, sizeof r.makeAndModel, makeAndModel.c_str(), "make-and-model");
    copyRecordField(r.deviceUri, sizeof r.deviceUri, uri.c_str(), "uri");
    return r;
}

void addQueue(PrintStateMonitor &w, const std::string &name, const std::string &makeAndModel, const std::string &uri)
{
    Printer_struct r = record(name, makeAndModel, uri);
    callback_getPrinters(&w, &r);
    w.ui->ccb_printerName->addItem(QString::fromStdString(name));
    // The new queue is the last item, so selecting it picks the queue just added.
    w.ui->ccb_printerName->setCurrentIndex(w.ui->ccb_printerName->count() - 1);
}

std::string lastLine(const std::string &content)
{
    std::istringstream in(content);
    std::string line, last;
    // Blank lines are skipped: "a\nb\n\n" gives "b".
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    return last;
}

void setAge(const std::string &path, int secondsAgo)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    timeval times[2] = {now, now};
    // Access time and modification time are both set back by the same number of seconds.
    times[0].tv_sec -= secondsAgo;
    times[1].tv_sec -= secondsAgo;
    utimes(path.c_str(), times);
}

}  // namespace montest

// The monitor's test programs run in the monitor's environment.
void qttest::setUpTestProcess()
{
    montest::setUp();
}
