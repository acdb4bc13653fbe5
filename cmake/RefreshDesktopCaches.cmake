# Run by `cmake --install` after the files are in place (FRAMELO_INSTALL_DATADIR
# is set before): rebuilds the file-type database, the desktop entries' type
# cache and the hicolor icon cache of the prefix, with whichever of the tools
# exist. Skipped for a staging install into DESTDIR.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Staging into DESTDIR: the file types and icons of ${CMAKE_INSTALL_PREFIX} "
                 "are registered where the files are finally installed")
  return()
endif()
set(datadir "${FRAMELO_INSTALL_DATADIR}")
if(NOT IS_ABSOLUTE "${datadir}")
  set(datadir "${CMAKE_INSTALL_PREFIX}/${datadir}")
endif()

function(refresh what tool)
  find_program(program ${tool} NO_CACHE)
  if(NOT program)
    message(STATUS "Not refreshed (${tool} is missing): ${what}")
    return()
  endif()
  message(STATUS "Refreshing ${what}")
  execute_process(COMMAND ${program} ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "${tool} failed (${status}): ${what} may be out of date")
  endif()
endfunction()

refresh("the file types: ${datadir}/mime" update-mime-database "${datadir}/mime")
refresh("the desktop entries' file types: ${datadir}/applications" update-desktop-database
        "${datadir}/applications")
# -t: a prefix's hicolor folder (~/.local/share/icons/hicolor) has no theme index.
refresh("the icon cache: ${datadir}/icons/hicolor" gtk-update-icon-cache -q -t -f
        "${datadir}/icons/hicolor")
