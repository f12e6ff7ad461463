# Red-plane margin calibration: the MarginAdjustment window and its form.
add_library(setup_margin STATIC
  margin/margin_adjustment.cpp
  margin/margin_adjustment.ui)
set_target_properties(setup_margin PROPERTIES AUTOMOC ON AUTOUIC ON)
target_include_directories(setup_margin PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/margin
  ${CMAKE_CURRENT_BINARY_DIR}/setup_margin_autogen/include)
# setup_password carries the settings tool's message boxes.
target_link_libraries(setup_margin PUBLIC setup_network setup_password usblink morv_common Qt5::Widgets)
