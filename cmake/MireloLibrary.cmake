# mirelo_add_library(name CORE|GUI|WIDGETS SOURCES file... [LINKS target...])
#
# One of the program's libraries, defined in the folder whose sources it holds. The folder is its
# public include directory, so what links it includes its headers by name ("gridmodel.h"), and a
# folder that does not link it finds none of them: the link graph is the check on the layers.
#   CORE     Qt Core only. Qt Gui and Qt Widgets headers do not compile here.
#   GUI      Qt Core and Qt Gui (for what Qt keeps there, such as the undo stack); no widgets.
#   WIDGETS  windows and dialogs.
# The Qt headers all lie under one include root, so linking less of Qt alone would not stop an
# include such as <QtWidgets/QPushButton>: a library without widgets also gets a folder of
# guard headers in front of Qt's (cmake/guards), whose #error names the rule.
function(mirelo_add_library name kind)
    cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LINKS})
    mirelo_guard_layer(${name} ${kind})
endfunction()

# Gives a target the Qt of its kind (CORE, GUI or WIDGETS) and, below WIDGETS, the guard headers
# that keep the rest of Qt out of its sources. Also for the tests and tools of the core.
function(mirelo_guard_layer name kind)
    set(guards ${PROJECT_SOURCE_DIR}/cmake/guards)
    if(kind STREQUAL "CORE")
        target_link_libraries(${name} PUBLIC Qt6::Core)
        target_include_directories(${name} BEFORE PRIVATE ${guards}/nogui ${guards}/nowidgets)
    elseif(kind STREQUAL "GUI")
        target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui)
        target_include_directories(${name} BEFORE PRIVATE ${guards}/nowidgets)
    elseif(kind STREQUAL "WIDGETS")
        target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
    else()
        message(FATAL_ERROR "mirelo_guard_layer(${name}): kind is CORE, GUI or WIDGETS, not ${kind}")
    endif()
endfunction()
