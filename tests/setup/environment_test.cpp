// The settings tool's test processes run apart from the desktop they are
// started from, as the monitor's do: no session bus of the caller's, no
// OpenGL on X, the base directory, runtime directory and home their own.
#include "setup_test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

TEST(TestEnvironment, IsPrivateAndApartFromTheDesktop)
{
    const std::string root = setuptest::env().root;
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(variable("MORV_BASE_DIR"), setuptest::env().base);
    EXPECT_EQ(variable("HOME"), root);
    EXPECT_EQ(variable("XDG_RUNTIME_DIR"), root + "/runtime");
    EXPECT_EQ(variable("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + root + "/no-session-bus");
    EXPECT_EQ(variable("QT_XCB_GL_INTEGRATION"), "none");
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE",
                             "QT_IM_MODULE", "GTK_MODULES", "QT_PLUGIN_PATH", "XDG_CONFIG_HOME"})
        EXPECT_EQ(std::getenv(name), nullptr) << name;
}
