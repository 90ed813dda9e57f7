# The layer check (cmake/CheckLayer.cmake) over two files of a core room: it must refuse the one
# with widget and window includes, naming each, and pass the one without.
#   -DSOURCE_DIR=<project> -DQT_FORBIDDEN=<the build's list> -DWORK=<scratch folder>
cmake_minimum_required(VERSION 3.25)

set(fixtures ${SOURCE_DIR}/tests/fixtures/layer)
file(MAKE_DIRECTORY ${WORK})
function(run_check file out_result out_text)
    file(WRITE ${WORK}/files.txt "${fixtures}/${file}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DLIBRARY=viza_core -DFILES=${WORK}/files.txt
                            -DQT_FORBIDDEN=${QT_FORBIDDEN} "-DROOMS_FORBIDDEN=web|desk|platform/widgets"
                            -DSTAMP=${WORK}/stamp -P ${SOURCE_DIR}/cmake/CheckLayer.cmake
                    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
    set(${out_result} ${result} PARENT_SCOPE)
    set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

run_check(widgetinclude.h result text)
if(result EQUAL 0 OR EXISTS ${WORK}/stamp)
    message(FATAL_ERROR "widget includes in a core room passed the check:\n${text}")
endif()
string(REPLACE "\n  " " " text "${text}") # the message is wrapped
foreach(expected "#include QWidget (a Qt widget" "#include QtPrintSupport/QPrinter (a Qt widget"
        "#include platform/widgets/colors.h (a header of platform/widgets/"
        "#include desk/deskwindow.h (a header of desk/")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check did not name \"${expected}\":\n${text}")
    endif()
endforeach()
string(FIND "${text}" "results/listquery.h" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check refused a core header:\n${text}")
endif()

run_check(coreinclude.h result text)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK}/stamp)
    message(FATAL_ERROR "core includes were refused:\n${text}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "layer check: refuses widget and window includes, passes core ones")
