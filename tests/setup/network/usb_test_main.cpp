// main of the network window's tests and of the simulator's address tests:
// real libusb in this process against the emulated bus, so the process runs
// under the umockdev preload (restarting itself under it when started
// without); real widgets on the offscreen platform.
#include "preload.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// AddressSanitizer builds load the preload ahead of the sanitizer's runtime,
// which it accepts only when told so; unused otherwise.
extern "C" const char *__asan_default_options()
{
    return "verify_asan_link_order=0";
}

// Qt's offscreen platform plugin never frees its screen.  Not ours to fix.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n";
}

int main(int argc, char **argv)
{
    if (!printersim::usb::restartUnderPreload(argv)) {
        std::perror("cannot restart under the umockdev preload");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
