// main of the monitor's GoogleTest programs: the private environment first,
// then the QApplication that the window needs.
#include "monitor_test_env.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    montest::setUp();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
