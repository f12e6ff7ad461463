# The launcher, its resources, pdfReader and the help documents, and the
# program's single instance.
find_package(GTest REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Widgets)
include(GoogleTest)

add_executable(setup_launcher_tests
  environment_test.cpp
  launcher_test.cpp
  resources_test.cpp
  pdfreader_test.cpp)
target_link_libraries(setup_launcher_tests PRIVATE setup_launcher setup_resources setup_test_support morv_testutil)
morv_qt_test_main(setup_launcher_tests)
target_compile_definitions(setup_launcher_tests PRIVATE
  PRINTSETUP="$<TARGET_FILE:printsetup>"
  PDFREADER="$<TARGET_FILE:pdfReader>")
add_dependencies(setup_launcher_tests printsetup pdfReader)
gtest_discover_tests(setup_launcher_tests
  TEST_PREFIX "setup."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES TIMEOUT 60)
morv_discovered_test_labels(setup_launcher_tests setup launcher)

# The help documents: page count and sizes, the Chinese font embedded, the
# texts that a reader looks for.
add_test(NAME setup.HelpDocuments
  COMMAND /bin/sh ${CMAKE_CURRENT_SOURCE_DIR}/check_help_documents.sh
          ${CMAKE_BINARY_DIR}/setup/help_double.pdf ${CMAKE_BINARY_DIR}/setup/QZP749D_MarginAdjustment.pdf)
set_tests_properties(setup.HelpDocuments PROPERTIES LABELS "setup;help" TIMEOUT 60)

# Pictures of the launcher and the password window for review
# (scripts/screenshots.sh); not a test.
add_executable(setup_screenshots screenshots_main.cpp)
target_link_libraries(setup_screenshots PRIVATE setup_launcher setup_password setup_resources setup_test_support)
