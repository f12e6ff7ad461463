// main of the settings tool's GoogleTest programs: the private environment
// first, then the QApplication that the windows need.
#include "setup_test_env.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    setuptest::setUp();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
