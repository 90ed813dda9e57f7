# Refuses an include that breaks a library's layer: a widget or print header of Qt, or a header
# from the room of a library above. Run by the build (cmake -P) over one library's files:
#   -DLIBRARY=<name> -DFILES=<list file> -DQT_FORBIDDEN=<list file>
#   -DROOMS_FORBIDDEN=<rooms separated by |>
#   -DSTAMP=<file written when every file passes>
# The lists come in files of their own: the command line of a build step has a length limit.

cmake_minimum_required(VERSION 3.25)

file(STRINGS "${FILES}" files)
file(STRINGS "${QT_FORBIDDEN}" qt_forbidden)
string(REPLACE "|" ";" forbidden_rooms "${ROOMS_FORBIDDEN}")
set(faults "")
foreach(source IN LISTS files)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header
                             "${line}")
        set(why "")
        # <QWidget>, <qwidget.h>, <QtWidgets>, <QtWidgets/QWidget>, <QPrinter>...
        string(REGEX MATCH "^[^/]+" first "${header}")
        get_filename_component(name "${header}" NAME)
        if(first IN_LIST qt_forbidden OR name IN_LIST qt_forbidden)
            set(why "a Qt widget or printing header")
        else()
            foreach(room IN LISTS forbidden_rooms)
                if(header MATCHES "^${room}/[^/]+$")
                    set(why "a header of ${room}/, a room of a library above")
                    break()
                endif()
            endforeach()
        endif()
        if(why)
            file(RELATIVE_PATH shown "${CMAKE_CURRENT_LIST_DIR}/.." "${source}")
            string(APPEND faults "  ${shown}: #include ${header} (${why})\n")
        endif()
    endforeach()
endforeach()
if(faults)
    file(REMOVE "${STAMP}")
    message(FATAL_ERROR "${LIBRARY} is built without Qt Widgets and the windows; these includes "
                        "do not belong in its rooms:\n${faults}"
                        "Put the part that needs a widget in a room of the windows library "
                        "(see ARCHITECTURE.md).")
endif()
file(TOUCH "${STAMP}")
