# The help: pdfReader, which shows a document in the desktop's viewer, and
# the two documents, set at build time from their sources in help/ in the
# Chinese font of fonts-wqy-zenhei (embedded in the PDFs).
add_executable(pdfReader pdfreader.cpp)
install(TARGETS pdfReader RUNTIME DESTINATION ${MORV_PREFIX}/bin)

find_package(Qt5 REQUIRED COMPONENTS Gui)
find_file(MORV_HELP_FONT wqy-zenhei.ttc
  PATHS /usr/share/fonts/truetype/wqy NO_DEFAULT_PATH REQUIRED)
add_executable(morv_docgen
  help/docgen_main.cpp
  help/help_document.cpp
  help/margin_sheet.cpp)
target_link_libraries(morv_docgen PRIVATE Qt5::Gui)

# In sanitizer builds the leak check would fail the build on what Qt's
# offscreen platform keeps to the end; a build step is not the place for it.
set(MORV_DOCGEN_ENV QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0)
set(MORV_HELP_PDF ${CMAKE_CURRENT_BINARY_DIR}/help_double.pdf)
set(MORV_SHEET_PDF ${CMAKE_CURRENT_BINARY_DIR}/QZP749D_MarginAdjustment.pdf)
add_custom_command(OUTPUT ${MORV_HELP_PDF}
  COMMAND ${CMAKE_COMMAND} -E env ${MORV_DOCGEN_ENV}
          $<TARGET_FILE:morv_docgen> help ${MORV_HELP_FONT} ${CMAKE_CURRENT_SOURCE_DIR}/help/help_double.html
          ${MORV_HELP_PDF}
  DEPENDS morv_docgen ${CMAKE_CURRENT_SOURCE_DIR}/help/help_double.html
  COMMENT "Setting the user guide help_double.pdf"
  VERBATIM)
add_custom_command(OUTPUT ${MORV_SHEET_PDF}
  COMMAND ${CMAKE_COMMAND} -E env ${MORV_DOCGEN_ENV}
          $<TARGET_FILE:morv_docgen> sheet ${MORV_HELP_FONT} ${MORV_SHEET_PDF}
  DEPENDS morv_docgen
  COMMENT "Drawing the calibration sample sheet QZP749D_MarginAdjustment.pdf"
  VERBATIM)
add_custom_target(setup_help_documents ALL DEPENDS ${MORV_HELP_PDF} ${MORV_SHEET_PDF})
install(FILES ${MORV_HELP_PDF} ${MORV_SHEET_PDF} DESTINATION ${MORV_PREFIX}/bin)
