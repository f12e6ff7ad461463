# The launcher ProgramGrop and the program printsetup.  A tool that is part
# of the build (setup_<tool>, from the files included before this one) is
# linked into both.
add_library(setup_launcher STATIC
  programgrop.cpp
  programgrop.ui
  tool_window.cpp)
set_target_properties(setup_launcher PROPERTIES AUTOMOC ON AUTOUIC ON)
target_include_directories(setup_launcher PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_BINARY_DIR}/setup_launcher_autogen/include)
target_link_libraries(setup_launcher PUBLIC setup_resources morv_common Qt5::Widgets)
foreach(tool network password watermark finger margin)
  if(TARGET setup_${tool})
    target_link_libraries(setup_launcher PUBLIC setup_${tool})
  endif()
endforeach()

add_executable(printsetup main.cpp)
target_link_libraries(printsetup PRIVATE setup_launcher setup_resources morv_single_instance)

install(TARGETS printsetup RUNTIME DESTINATION ${MORV_PREFIX}/bin)

# The help: the PDF viewer starter and the two documents.
include(${CMAKE_CURRENT_LIST_DIR}/help.cmake)

# The application menu's entry, with our own icon.
set(MORV_DESKTOP_DIR "/usr/share/applications" CACHE PATH "Application desktop entries")
install(FILES resources/printsetup.png DESTINATION ${MORV_PREFIX}/bin)
install(FILES printsetup.desktop DESTINATION ${MORV_DESKTOP_DIR} RENAME morv-printsetup.desktop)
