// What every Qt test process (the status monitor's, the settings tool's)
// sets up before its QApplication: a private tree with the base directory
// (MORV_BASE_DIR, with bin/), a private runtime directory for the
// single-instance lock, a private home, no window system (offscreen) unless
// the caller chose one, and nothing of the caller's desktop session
// (desktop_isolation.h).  The tree is removed at exit.
#pragma once

#include "temp_tree.h"

#include <functional>
#include <string>

namespace qttest {

struct Environment {
    std::string root;   // private temporary tree (mode 0755)
    std::string base;   // MORV_BASE_DIR, with '/'
    std::string bin;    // base + "bin/"
};

// Makes the tree /tmp/morv-<kind>-test.XXXXXX and sets the variables.
const Environment &setUp(const std::string &kind);
const Environment &env();

// What the program's kind sets up (montest::setUp, setuptest::setUp): each
// kind's test support library defines it, and the shared main
// (qt_test_main.cpp) calls it first.
void setUpTestProcess();

// Runs the event loop until `done` holds or `ms` have passed.
bool waitUntil(const std::function<bool()> &done, int ms = 5000);

// File helpers.
using testutil::readFile;
using testutil::writeFile;

}  // namespace qttest
