# On the desktop: `cmake --install` puts both programs, their manual pages, the
# editor's desktop entry, its icon (every size of the hicolor theme, and
# scalable), the file types of projects and published files, and the licence
# and changelog under the prefix, then refreshes the prefix's file-type database
# and icon cache; `cpack -G DEB` in the build folder makes a Debian package of
# the same.

include(GNUInstallDirs)

target_compile_definitions(framelo_editor PRIVATE FRAMELO_VERSION="${PROJECT_VERSION}")

# The icon's pixel sizes are drawn at build time from the About box's logo.
set(FRAMELO_ICON_SIZES 16 32 48 64 128 256)
set(FRAMELO_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
add_executable(make_icons tools/make_icons.cpp)
target_link_libraries(make_icons PRIVATE framelo_editor)
set(framelo_icon_files)
foreach(size ${FRAMELO_ICON_SIZES})
  list(APPEND framelo_icon_files ${FRAMELO_ICON_DIR}/${size}x${size}/apps/framelo-studio.png)
endforeach()
add_custom_command(OUTPUT ${framelo_icon_files}
  COMMAND make_icons ${FRAMELO_ICON_DIR} ${FRAMELO_ICON_SIZES}
  DEPENDS make_icons
  COMMENT "Drawing the icon of Brevo Framelo Studio")
add_custom_target(framelo_icons ALL DEPENDS ${framelo_icon_files})

# Symbols bound at start, so that the whole relocation table can be made
# read-only (Debian's hardening asks it of installed programs).
foreach(program framelo-studio framelo)
  target_link_options(${program} PRIVATE LINKER:-z,relro LINKER:-z,now)
endforeach()

set(desktop_files ${CMAKE_CURRENT_SOURCE_DIR}/resources/desktop)
install(TARGETS framelo-studio framelo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop_files}/framelo-studio.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_files}/framelo-studio.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${desktop_files}/framelo-studio.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${FRAMELO_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

set(FRAMELO_PACKAGE framelo-studio)
# A placeholder of the project's own under a reserved domain: the package
# needs an address, and no real one would be answered.
set(FRAMELO_MAINTAINER "Brevo Framelo Studio developers <maintainers@brevo-framelo.example>")

# The manual pages are made from each program's --help (help2man, installed by
# scripts/setup.sh), so that they say what the programs say.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
  message(FATAL_ERROR "help2man is missing (Debian package help2man); scripts/setup.sh installs it")
endif()
set(FRAMELO_MAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
set(man_name_framelo "headless tool of Brevo Framelo Studio, for build pipelines")
set(man_name_framelo-studio "editor of sprite animations for texture packs")
set(framelo_man_pages)
foreach(program framelo framelo-studio)
  set(page ${FRAMELO_MAN_DIR}/${program}.1)
  set(include_file ${CMAKE_CURRENT_SOURCE_DIR}/resources/package/${program}.h2m)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${FRAMELO_MAN_DIR}
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            ${HELP2MAN} --no-info --section=1 "--name=${man_name_${program}}"
            --include=${include_file} --output=${page} $<TARGET_FILE:${program}>
    # -n: no name or time stamp in the header (Debian wants pages so).
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${include_file}
    COMMENT "Writing the manual page ${program}(1)"
    VERBATIM)
  list(APPEND framelo_man_pages ${page}.gz)
endforeach()
add_custom_target(framelo_man_pages ALL DEPENDS ${framelo_man_pages})
install(FILES ${framelo_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence in Debian's machine-readable copyright format and the changelog,
# made from LICENSE and the README's release notes (cmake/DebianDocs.cmake).
set(FRAMELO_DOC_FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright
    ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${FRAMELO_DOC_FILES}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
          -DOUTPUT_DIR=${CMAKE_CURRENT_BINARY_DIR}/doc -DPACKAGE=${FRAMELO_PACKAGE}
          -DVERSION=${PROJECT_VERSION} "-DMAINTAINER=${FRAMELO_MAINTAINER}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebianDocs.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebianDocs.cmake
          ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/README.md
          ${CMAKE_CURRENT_SOURCE_DIR}/resources/package/copyright.in
  COMMENT "Writing the copyright file and the changelog"
  VERBATIM)
add_custom_target(framelo_docs ALL DEPENDS ${FRAMELO_DOC_FILES})
install(FILES ${FRAMELO_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${FRAMELO_PACKAGE})

# A desktop finds new file types and icons only through the databases built
# from them. An install straight into its prefix (DESTDIR empty) rebuilds
# them there; a staging install (DESTDIR set, as cpack does) leaves that to
# the system that receives the files (Debian's triggers for the package).
install(CODE "set(FRAMELO_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/cmake/RefreshDesktopCaches.cmake)

# The install test installs this very build into a temporary prefix.
if(TARGET install_tst_install)
  string(REPLACE ";" " " icon_sizes "${FRAMELO_ICON_SIZES}")
  target_compile_definitions(install_tst_install PRIVATE
    FRAMELO_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    FRAMELO_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    FRAMELO_CMAKE="${CMAKE_COMMAND}"
    FRAMELO_ICON_SIZES="${icon_sizes}")
  add_dependencies(install_tst_install framelo-studio framelo_icons framelo_man_pages
                   framelo_docs)
endif()
# The changelog test runs cmake/DebianDocs.cmake on READMEs of its own.
if(TARGET install_tst_debiandocs)
  target_compile_definitions(install_tst_debiandocs PRIVATE
    FRAMELO_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}" FRAMELO_CMAKE="${CMAKE_COMMAND}")
endif()
# The package test makes the .deb of this very build with cpack.
if(TARGET install_tst_package)
  target_compile_definitions(install_tst_package PRIVATE
    FRAMELO_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    FRAMELO_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    FRAMELO_CPACK="${CMAKE_CPACK_COMMAND}"
    FRAMELO_VERSION="${PROJECT_VERSION}"
    $<$<BOOL:${FRAMELO_SANITIZE}>:FRAMELO_SANITIZED_BUILD>)
  add_dependencies(install_tst_package framelo-studio framelo_icons framelo_man_pages
                   framelo_docs)
endif()
# The start-up test runs the editor itself for --help and --version; the
# recovery test kills a running editor.
foreach(test_target editor_tst_startup editor_tst_recovery)
  if(TARGET ${test_target})
    target_compile_definitions(${test_target} PRIVATE
      FRAMELO_STUDIO="$<TARGET_FILE:framelo-studio>")
    add_dependencies(${test_target} framelo-studio)
  endif()
endforeach()

# The Debian package. Its library dependencies are found by dpkg-shlibdeps;
# the display plugins that Qt loads at run time are named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${FRAMELO_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Brevo Framelo Studio developers")
set(CPACK_PACKAGE_CONTACT "${FRAMELO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FRAMELO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor of sprite animations for texture packs")
# Debian shows the description as written: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Brevo Framelo Studio builds named sprite animations from a texture pack (a
PNG image and its definition file), previews and plays them, and publishes
them as XML for the game runtime.

The package also holds framelo, the headless tool for build pipelines: it
checks and publishes projects, builds texture packs from PNG files and other
tools' atlases, and exports animations as GIF, WebP, PNG strips or atlases.")
# Staged through DESTDIR (as the DEB generator does by itself; this makes every
# generator do so), so that the install step leaves the databases alone.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
