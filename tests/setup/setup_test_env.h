// What every settings-tool test process sets up before its QApplication:
// the Qt test programs' private environment (qt_test_env.h), with the base
// directory's bin/ for the files the tool reads, kept apart from the
// caller's desktop.  The tree is removed at exit.
#pragma once

#include "qt_test_env.h"

#include <string>

namespace setuptest {

using Environment = qttest::Environment;

const Environment &setUp();
const Environment &env();

using qttest::readFile;
using qttest::waitUntil;
using qttest::writeFile;
bool exists(const std::string &path);
// Permission bits (07777) of a path, or -1.
int mode(const std::string &path);
// Writes an executable /bin/sh script.
void writeScript(const std::string &path, const std::string &body);

}  // namespace setuptest
