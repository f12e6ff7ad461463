# The printer network address window and what it rests on: the address
# conversions, the printer network models and their factory.  The models
# do not depend on the window; the fingerprint and margin windows take the
# USB identity of a printer from them.
add_library(setup_network STATIC
  network/utils.cpp
  network/printer.cpp
  network/printer_qzp7494dn.cpp
  network/printer_qzp8474dn.cpp
  network/printer_factory.cpp
  network/printer_link.cpp
  network/mainwindow.cpp
  network/mainwindow.ui)
set_target_properties(setup_network PROPERTIES AUTOMOC ON AUTOUIC ON)
target_include_directories(setup_network PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/network
  ${CMAKE_CURRENT_BINARY_DIR}/setup_network_autogen/include)
target_link_libraries(setup_network PUBLIC usblink Qt5::Widgets)
