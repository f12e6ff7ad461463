# The margin calibration window: real widgets (offscreen) and real libusb
# against the emulated USB printer, message boxes caught.
find_package(GTest REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Widgets)
include(GoogleTest)
find_library(MORV_UMOCKDEV_PRELOAD NAMES libumockdev-preload.so.0 libumockdev-preload.so REQUIRED)

# What the fingerprint and margin window tests share.
if(NOT TARGET setup_usb_window_support)
  add_library(setup_usb_window_support STATIC usb_window_support.cpp)
  target_include_directories(setup_usb_window_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(setup_usb_window_support PUBLIC Qt5::Widgets)
endif()

add_executable(margin_window_tests usb_window_main.cpp margin_window_test.cpp)
target_link_libraries(margin_window_tests PRIVATE setup_margin setup_resources setup_usb_window_support
  printersim_usb GTest::gtest)
gtest_discover_tests(margin_window_tests
  TEST_PREFIX "setup."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "LD_PRELOAD=${MORV_UMOCKDEV_PRELOAD}" LABELS "setup;usb" TIMEOUT 120)
