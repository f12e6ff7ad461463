# Fingerprint management: the Finger window, its form and answer tables.
add_library(setup_finger STATIC
  finger/finger.cpp
  finger/finger_flows.cpp
  finger/finger_polling.cpp
  finger/finger_tables.cpp
  finger/finger.ui)
set_target_properties(setup_finger PROPERTIES AUTOMOC ON AUTOUIC ON)
target_include_directories(setup_finger PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/finger
  ${CMAKE_CURRENT_BINARY_DIR}/setup_finger_autogen/include)
target_link_libraries(setup_finger PUBLIC setup_network setup_password usblink morv_common Qt5::Widgets)
