# The settings tool's compiled-in resources, one object library so that
# every tool and every test that links it finds them without Q_INIT_RESOURCE.
# A program links setup_resources itself: its objects inside a tool's static
# library are not pulled into the program (nothing refers to them).
# Four resource files:
#   tools.qrc         the watermark's dot tile and the print icon
#   pictures.qrc      window icon, printer picture, logo (under pic/)
#   theme.qrc         a widget theme (style sheet and its images) that the
#                     windows do not load
#   translations.qrc  Qt's own Chinese catalogue (Debian's
#                     qttranslations5-l10n), likewise not loaded
# The pictures are our own drawings (resources/make_artwork.sh).
find_file(MORV_QT_ZH_CATALOGUE qtbase_zh_CN.qm
  PATHS /usr/share/qt5/translations NO_DEFAULT_PATH REQUIRED)
set(MORV_SETUP_TRANSLATIONS_QRC ${CMAKE_CURRENT_BINARY_DIR}/resources/translations.qrc)
file(CONFIGURE OUTPUT ${MORV_SETUP_TRANSLATIONS_QRC} CONTENT [=[<!DOCTYPE RCC><RCC version="1.0">
<qresource prefix="/translations">
    <file alias="qtbase_zh_CN.qm">${MORV_QT_ZH_CATALOGUE}</file>
</qresource>
</RCC>
]=])

add_library(setup_resources OBJECT
  resources/tools.qrc
  resources/pictures.qrc
  resources/theme.qrc
  ${MORV_SETUP_TRANSLATIONS_QRC})
set_target_properties(setup_resources PROPERTIES AUTORCC ON)
target_link_libraries(setup_resources PUBLIC Qt5::Core)
