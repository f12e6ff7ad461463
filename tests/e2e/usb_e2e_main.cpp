// main of the print jobs over USB: the process owns the emulated bus, so it
// runs under the umockdev preload (restarting itself under it when started
// without), and it runs the status monitor's window (offscreen) at a pace
// where its six-second poll takes 300 ms.
#include "monitor_test_env.h"
#include "preload.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

// AddressSanitizer builds load the preload ahead of the sanitizer's runtime,
// which it accepts only when told so; unused otherwise.
extern "C" const char *__asan_default_options()
{
    return "verify_asan_link_order=0";
}

int main(int argc, char **argv)
{
    if (!printersim::usb::restartUnderPreload(argv)) {
        std::perror("cannot restart under the umockdev preload");
        return 1;
    }
    montest::setUp("0.05");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
