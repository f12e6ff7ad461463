# Administrator password of the fingerprint window: the password file, its
# check, and the ediepwd window that sets a new one.
add_library(setup_password STATIC
  admin_password.cpp
  message_box.cpp
  ediepwd.cpp
  ediepwd.ui)
set_target_properties(setup_password PROPERTIES AUTOMOC ON AUTOUIC ON)
target_include_directories(setup_password PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_BINARY_DIR}/setup_password_autogen/include)
target_link_libraries(setup_password PUBLIC setup_resources morv_common Qt5::Widgets)
