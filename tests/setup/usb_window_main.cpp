// main of the settings tool's USB window tests: real libusb in this process
// against the emulated bus, so the process runs under the umockdev preload
// (restarting itself under it when started without).
#include "preload.h"
#include "usb_window_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

// AddressSanitizer builds load the preload ahead of the sanitizer's runtime,
// which it accepts only when told so; unused otherwise.
extern "C" const char *__asan_default_options()
{
    return "verify_asan_link_order=0";
}
// (Leak suppressions for Qt's offscreen plugin: setup_test_env.cpp.)

int main(int argc, char **argv)
{
    if (!printersim::usb::restartUnderPreload(argv)) {
        std::perror("cannot restart under the umockdev preload");
        return 1;
    }
    setuptest::setUpEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
