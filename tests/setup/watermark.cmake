# Tests of the watermark designer: the real window offscreen, with small
# templates in a private base directory; the converter reads its outputs.
find_package(GTest REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Widgets Test)
include(GoogleTest)

add_library(watermark_test_support STATIC watermark/watermark_fixture.cpp)
target_include_directories(watermark_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/watermark)
target_link_libraries(watermark_test_support PUBLIC setup_watermark Qt5::Widgets Qt5::Test)

# One generation as a program of its own, for the tests that run it as
# other users.
add_executable(watermark_generate_helper watermark/generate_helper.cpp)
target_link_libraries(watermark_generate_helper PRIVATE setup_watermark setup_resources Qt5::Widgets)

add_executable(watermark_window_test watermark/watermark_window_test.cpp)
target_link_libraries(watermark_window_test PRIVATE watermark_test_support setup_test_support setup_resources
  morv_converter GTest::gtest)
morv_qt_test_main(watermark_window_test)
target_compile_definitions(watermark_window_test PRIVATE
  GENERATE_HELPER="$<TARGET_FILE:watermark_generate_helper>")
add_dependencies(watermark_window_test watermark_generate_helper)
gtest_discover_tests(watermark_window_test
  TEST_PREFIX "setup.watermark."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS setup TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# Pictures for review (scripts/screenshots.sh); not a test.
add_executable(watermark_screenshots watermark/screenshots_main.cpp)
target_link_libraries(watermark_screenshots PRIVATE setup_watermark setup_resources morv_qt_test_env Qt5::Widgets)
target_compile_definitions(watermark_screenshots PRIVATE
  TEMPLATE_DIR="$<TARGET_PROPERTY:watermark_templates,MORV_TEMPLATE_DIR>")
add_dependencies(watermark_screenshots watermark_templates)

# The package's postinst on the watermark folder (needs root for the owners
# it sets; as another user it sets modes only).
add_executable(watermark_postinst_test watermark/postinst_test.cpp)
target_link_libraries(watermark_postinst_test PRIVATE GTest::gtest_main)
target_compile_definitions(watermark_postinst_test PRIVATE POSTINST="${CMAKE_BINARY_DIR}/packaging/postinst")
gtest_discover_tests(watermark_postinst_test TEST_PREFIX "setup.watermark." DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS setup TIMEOUT 60)

# The templates of the build.
add_executable(watermark_templates_test watermark/templates_test.cpp)
target_link_libraries(watermark_templates_test PRIVATE Qt5::Gui GTest::gtest_main)
target_compile_definitions(watermark_templates_test PRIVATE
  TEMPLATE_DIR="$<TARGET_PROPERTY:watermark_templates,MORV_TEMPLATE_DIR>")
add_dependencies(watermark_templates_test watermark_templates)
gtest_discover_tests(watermark_templates_test TEST_PREFIX "setup.watermark." DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS setup TIMEOUT 60)
