# The settings tool's compiled-in resources, one object library so that
# every tool and every test that links it finds them without Q_INIT_RESOURCE.
add_library(setup_resources OBJECT resources/tools.qrc)
set_target_properties(setup_resources PROPERTIES AUTORCC ON)
target_link_libraries(setup_resources PUBLIC Qt5::Core)
