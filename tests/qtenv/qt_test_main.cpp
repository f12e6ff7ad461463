// main of the Qt test programs: the environment of the program's kind first
// (qttest::setUpTestProcess), then the QApplication its windows need.
//
// Built with MORV_TEST_USB_PRELOAD, the program runs real libusb against the
// emulated bus, so it runs under the umockdev preload (restarting itself
// under it when started without).  MORV_TEST_TIME_SCALE, when defined, is
// the program's pace (MORV_TIME_SCALE, unless the caller set one).
#include "qt_test_env.h"

#ifdef MORV_TEST_USB_PRELOAD
#include "preload.h"
#endif

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
#ifdef MORV_TEST_USB_PRELOAD
    if (!printersim::usb::restartUnderPreload(argv)) {
        std::perror("cannot restart under the umockdev preload");
        return 1;
    }
#endif
#ifdef MORV_TEST_TIME_SCALE
    setenv("MORV_TIME_SCALE", MORV_TEST_TIME_SCALE, 0);
#endif
    qttest::setUpTestProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
