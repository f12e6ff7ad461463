// What every monitor test process sets up before its QApplication: a private
// base directory (MORV_BASE_DIR) with the filter's state files, a private
// runtime directory for the single-instance lock, no window system
// (offscreen) unless the test brings one, no reachable CUPS unless the test
// starts its own, the fast clock, and nothing of the caller's desktop
// session (desktop_isolation.h).
#pragma once

#include "printer_struct.h"

#include <QString>

#include <functional>
#include <string>

class PrintStateMonitor;

namespace montest {

struct Environment {
    std::string root;   // private temporary tree, removed at exit
    std::string base;   // MORV_BASE_DIR, with '/'
    std::string bin;    // base + "bin/"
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

// Runs the event loop until `done` holds or `ms` have passed.
bool waitUntil(const std::function<bool()> &done, int ms = 5000);

// File helpers.
void writeFile(const std::string &path, const std::string &content);
std::string readFile(const std::string &path);
// Sets the file's modification time to `secondsAgo` before now.
void setAge(const std::string &path, int secondsAgo);

}  // namespace montest
