# The fingerprint window: real widgets (offscreen) and real libusb against
# the emulated USB printer, message boxes caught; the simulator's
# fingerprint module on each transport.
find_package(GTest REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Widgets)
include(GoogleTest)
find_library(MORV_UMOCKDEV_PRELOAD NAMES libumockdev-preload.so.0 libumockdev-preload.so REQUIRED)

add_executable(finger_window_tests
  finger_window_test.cpp
  finger_polling_test.cpp)
target_link_libraries(finger_window_tests PRIVATE setup_finger setup_resources setup_usb_window_support
  printersim_usb GTest::gtest)
morv_qt_test_main(finger_window_tests USB_PRELOAD TIME_SCALE 0.001)
gtest_discover_tests(finger_window_tests
  TEST_PREFIX "setup."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "LD_PRELOAD=${MORV_UMOCKDEV_PRELOAD}" TIMEOUT 120)
morv_discovered_test_labels(finger_window_tests setup usb)

add_executable(finger_printer_tests finger_printer_test.cpp)
target_link_libraries(finger_printer_tests PRIVATE printersim_model printersim_tcp printersim_usb_client
  GTest::gtest_main)
target_compile_definitions(finger_printer_tests PRIVATE MORV_USBSIM_RUN="$<TARGET_FILE:morv-usbsim-run>")
add_dependencies(finger_printer_tests morv-usbsim-run)
gtest_discover_tests(finger_printer_tests
  TEST_PREFIX "setup."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES TIMEOUT 60)
morv_discovered_test_labels(finger_printer_tests setup printersim)
