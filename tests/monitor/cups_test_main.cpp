// main of the queue-discovery tests: one private cupsd for the program,
// reached through CUPS_SERVER before libcups is first used.
#include "cups_discovery.h"
#include "monitor_test_env.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

int main(int argc, char **argv)
{
    montest::setUp();
    montest::PrivateCupsd cupsd;
    std::string why;
    if (geteuid() != 0) {
        // cupsd runs its filters as user lp: only root can start one.
        montest::setSharedCupsd(nullptr, "a private cupsd needs root", false);
    } else if (cupsd.start(why)) {
        setenv("CUPS_SERVER", cupsd.socketPath().c_str(), 1);
        montest::setSharedCupsd(&cupsd);
    } else {
        montest::setSharedCupsd(nullptr, why);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
