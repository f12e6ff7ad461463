// The link tests run real libusb in this process against the emulated bus,
// so the process must run under the umockdev preload; started without it
// (by hand, or by test discovery) it restarts itself under it.
#include "preload.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (!printersim::usb::restartUnderPreload(argv)) {
        std::perror("cannot restart under the umockdev preload");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
