# Administrator password: the file and its check, the ediepwd window (real
# widgets offscreen), the package's maintainer script.
find_package(GTest REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Widgets)
include(GoogleTest)

add_executable(setup_password_tests password_test.cpp postinst_test.cpp)
target_link_libraries(setup_password_tests PRIVATE setup_password setup_resources setup_test_support morv_testutil)
morv_qt_test_main(setup_password_tests)
target_compile_definitions(setup_password_tests PRIVATE
  MORV_POSTINST="${CMAKE_BINARY_DIR}/packaging/postinst")
gtest_discover_tests(setup_password_tests
  TEST_PREFIX "setup."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES TIMEOUT 60)
morv_discovered_test_labels(setup_password_tests setup password)
