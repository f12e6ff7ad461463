# Administrator password: the file and its check, the ediepwd window (real
# widgets offscreen), the package's maintainer script.
find_package(GTest REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Widgets)
include(GoogleTest)

add_library(setup_test_support STATIC setup_test_env.cpp)
target_include_directories(setup_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(setup_test_support PUBLIC Qt5::Widgets GTest::gtest)

add_executable(setup_password_tests qt_test_main.cpp password_test.cpp postinst_test.cpp)
target_link_libraries(setup_password_tests PRIVATE setup_password setup_resources setup_test_support morv_testutil)
target_compile_definitions(setup_password_tests PRIVATE
  MORV_POSTINST="${CMAKE_BINARY_DIR}/packaging/postinst")
gtest_discover_tests(setup_password_tests
  TEST_PREFIX "setup."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES TIMEOUT 60)
morv_discovered_test_labels(setup_password_tests setup password)
