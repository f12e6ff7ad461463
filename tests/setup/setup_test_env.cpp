/*
 * Sets up the shared Qt test environment under the name "setup" and adds path helpers; exists and
 * mode use lstat, so a symbolic link is judged as itself and never as its target.
 */
#include "setup_test_env.h"

#include <sys/stat.h>

namespace setuptest {

const Environment &setUp()
{
    return qttest::setUp("setup");
}

const Environment &env() { return qttest::env(); }

bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

int mode(const std::string &path)
{
    struct stat st {};
    // Gives -1 when lstat fails, as for a missing path; the 07777 mask keeps the permission,
    // setuid, setgid and sticky bits.
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

void writeScript(const std::string &path, const std::string &body)
{
    writeFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

}  // namespace setuptest

// The settings tool's test programs run in its environment.
void qttest::setUpTestProcess()
{
    setuptest::setUp();
}
