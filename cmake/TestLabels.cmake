# Labels for the tests that gtest_discover_tests finds in a program.
#
# gtest_discover_tests hands its PROPERTIES on as one flat list, so a list
# value there ("monitor;usb") is split at its semicolon: the second label
# becomes a property name and swallows the value after it (a TIMEOUT or an
# ENVIRONMENT is lost).  Give gtest_discover_tests no LABELS and call
#   morv_discovered_test_labels(<program> <label>...)
# after it: a script that CTest reads after the discovered tests sets the
# labels on every test the program listed (its <program>_TESTS list).
function(morv_discovered_test_labels program)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${program}_labels.cmake")
  file(WRITE "${script}"
    "if(DEFINED ${program}_TESTS AND NOT \"\${${program}_TESTS}\" STREQUAL \"\")\n"
    "  set_tests_properties(\${${program}_TESTS} PROPERTIES LABELS \"${ARGN}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
