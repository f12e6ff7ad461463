# The network address window and its models: the conversions, the factory
# and the command bytes without a bus; the window and the simulator's
# address commands against the emulated USB printer (real libusb, umockdev
# preload), the TCP transport and the backend bench.
find_package(GTest REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Widgets)
include(GoogleTest)
# Readable Qt strings in failure messages: the monitor tests' header.
set(MORV_QT_PRINTERS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/../monitor)
find_library(MORV_UMOCKDEV_PRELOAD NAMES libumockdev-preload.so.0 libumockdev-preload.so REQUIRED)

add_executable(setup_network_unit_tests
  network/utils_test.cpp
  network/models_test.cpp)
target_include_directories(setup_network_unit_tests PRIVATE ${MORV_QT_PRINTERS_DIR})
target_link_libraries(setup_network_unit_tests PRIVATE setup_network morv_log_capture GTest::gtest_main)
gtest_discover_tests(setup_network_unit_tests
  TEST_PREFIX "setup.network."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS setup TIMEOUT 60)

add_executable(setup_network_usb_tests
  network/address_sim_test.cpp
  network/window_test.cpp)
# The host's side of a TCP connection: the print-job tests' own.
target_include_directories(setup_network_usb_tests PRIVATE ${MORV_QT_PRINTERS_DIR} ${CMAKE_SOURCE_DIR}/tests/e2e)
target_link_libraries(setup_network_usb_tests PRIVATE setup_network setup_test_support morv_log_capture
  printersim_usb printersim_tcp printersim_bench GTest::gtest)
morv_qt_test_main(setup_network_usb_tests USB_PRELOAD)
gtest_discover_tests(setup_network_usb_tests
  TEST_PREFIX "setup.network."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "LD_PRELOAD=${MORV_UMOCKDEV_PRELOAD}" TIMEOUT 60)
morv_discovered_test_labels(setup_network_usb_tests setup usb)

# A picture of the window after a read, for review (scripts/screenshots.sh);
# not a test.
add_executable(setup_network_screenshots network/screenshots_main.cpp)
target_include_directories(setup_network_screenshots PRIVATE ${MORV_QT_PRINTERS_DIR})
target_link_libraries(setup_network_screenshots PRIVATE setup_network setup_test_support printersim_usb)
