# The watermark designer waterMark (setup/watermark/), and the ten blank
# templates it renders from, made by the build and installed in
# bin/WaterMark/ beside the outputs (see cmake/Packaging.cmake for the
# outputs and the folder's mode).
add_library(setup_watermark STATIC
  watermark/watermark.cpp
  watermark/watermark.h
  watermark/watermark.ui
  watermark/bitmap_files.cpp)
set_target_properties(setup_watermark PROPERTIES AUTOMOC ON AUTOUIC ON)
# Tests reach the form through ui_watermark.h.
target_include_directories(setup_watermark PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_BINARY_DIR}/setup_watermark_autogen/include)
target_link_libraries(setup_watermark PUBLIC setup_resources morv_common Qt5::Widgets)

# The blank templates: written at build time from the page-raster sizes of
# the converter's page tables (no picture is kept in the sources).
add_executable(morv-watermark-templates watermark/make_templates.cpp)
target_link_libraries(morv-watermark-templates PRIVATE morv_converter)

set(MORV_WATERMARK_TEMPLATE_DIR ${CMAKE_CURRENT_BINARY_DIR}/WaterMark)
set(MORV_WATERMARK_TEMPLATES)
foreach(res 1 1200)
  foreach(paper A4 B5 A5 A6 LTR)
    list(APPEND MORV_WATERMARK_TEMPLATES ${MORV_WATERMARK_TEMPLATE_DIR}/WaterMark${res}${paper}.bmp)
  endforeach()
endforeach()
add_custom_command(OUTPUT ${MORV_WATERMARK_TEMPLATES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MORV_WATERMARK_TEMPLATE_DIR}
  COMMAND morv-watermark-templates ${MORV_WATERMARK_TEMPLATE_DIR}
  DEPENDS morv-watermark-templates
  COMMENT "Blank watermark templates")
add_custom_target(watermark_templates ALL DEPENDS ${MORV_WATERMARK_TEMPLATES})
# Where they are, for the tests that print with the real templates.
set_target_properties(watermark_templates PROPERTIES MORV_TEMPLATE_DIR ${MORV_WATERMARK_TEMPLATE_DIR})
install(FILES ${MORV_WATERMARK_TEMPLATES} DESTINATION ${MORV_PREFIX}/bin/WaterMark
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
