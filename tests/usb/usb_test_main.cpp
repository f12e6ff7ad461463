// The link tests run real libusb in this process against the emulated bus,
// so the process must run under the umockdev preload; started without it
// (by hand, or by test discovery) it restarts itself under it.
#include "preload.h"

#include <gtest/gtest.h>

#include <cstdio>

// In AddressSanitizer builds the preload is loaded ahead of the sanitizer's
// runtime, which the sanitizer accepts only when told so; unused otherwise.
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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
