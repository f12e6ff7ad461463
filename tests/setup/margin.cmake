# The margin calibration window: real widgets (offscreen) and real libusb
# against the emulated USB printer, message boxes caught.
find_package(GTest REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Widgets)
include(GoogleTest)
find_library(MORV_UMOCKDEV_PRELOAD NAMES libumockdev-preload.so.0 libumockdev-preload.so REQUIRED)

add_executable(margin_window_tests margin_window_test.cpp)
target_link_libraries(margin_window_tests PRIVATE setup_margin setup_resources setup_usb_window_support
  printersim_usb GTest::gtest)
morv_qt_test_main(margin_window_tests USB_PRELOAD TIME_SCALE 0.001)
gtest_discover_tests(margin_window_tests
  TEST_PREFIX "setup."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "LD_PRELOAD=${MORV_UMOCKDEV_PRELOAD}" TIMEOUT 120)
morv_discovered_test_labels(margin_window_tests setup usb)

# Pictures of the fingerprint and margin windows on an emulated printer under
# Xvfb, for review (scripts/screenshots.sh); not a test.
if(TARGET setup_finger)
  add_executable(finger_margin_screenshots finger_margin_screenshots_main.cpp)
  target_link_libraries(finger_margin_screenshots PRIVATE setup_finger setup_margin setup_resources
    setup_usb_window_support printersim_usb)
endif()
