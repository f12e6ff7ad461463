// What every monitor test process sets up before its QApplication: the Qt
// test programs' private environment (qt_test_env.h) with the filter's state
// files in its base directory, no reachable CUPS unless the test starts its
// own, and the fast clock.
#pragma once

#include "printer_struct.h"
#include "qt_test_env.h"

#include <QString>

#include <string>

class PrintStateMonitor;

namespace montest {

struct Environment : qttest::Environment {
    std::string flagFile() const { return bin + "duplexFlagInfo_qzpdouble"; }
};

// Sets the variables (keeps those already set by the caller for
// QT_QPA_PLATFORM and MORV_TIME_SCALE) and makes the tree.  Call first in
// main.
const Environment &setUp(const char *timeScale = "0.001");
const Environment &env();

// A destination record as discovery makes it.
Printer_struct record(const std::string &name, const std::string &makeAndModel, const std::string &uri);
// Lists a queue in the window as discovery does and selects it (which polls
// at once).
void addQueue(PrintStateMonitor &w, const std::string &name, const std::string &makeAndModel,
              const std::string &uri);

using qttest::readFile;
using qttest::waitUntil;
using qttest::writeFile;
// The last line of a file's content that is not empty.
std::string lastLine(const std::string &content);
// Sets the file's modification time to `secondsAgo` before now.
void setAge(const std::string &path, int secondsAgo);

}  // namespace montest
