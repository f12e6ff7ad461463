// main of the queue-discovery tests: one private cupsd for the program,
// reached through CUPS_SERVER before libcups is first used.
#include "cups_discovery.h"
#include "monitor_test_env.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    montest::setUp();
    montest::PrivateCupsd cupsd;
    std::string why;
    if (cupsd.start(why)) {
        setenv("CUPS_SERVER", cupsd.socketPath().c_str(), 1);
        montest::setSharedCupsd(&cupsd);
    } else {
        montest::setSharedCupsd(nullptr, why);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
