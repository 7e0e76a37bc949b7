# Debian packages of the two programs, made by `cpack -G DEB` in a build
# folder configured with -DCMAKE_INSTALL_PREFIX=/usr:
#
#   twinscope-cli  the command line, its man page, completions and examples
#   twinscope      the window program (without Qt nothing else is built)
#
# dpkg-shlibdeps computes the libraries each needs. The copyright file and the
# changelog are installed for the packages only (EXCLUDE_FROM_ALL: a plain
# `cmake --install` leaves them out).
set(TWINSCOPE_PACKAGE_MAINTAINER "Twinscope developers <twinscope@example.org>"
    CACHE STRING "Maintainer field of the Debian packages")

set(package_doc ${CMAKE_INSTALL_DATADIR}/doc)
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
if(TWINSCOPE_GZIP)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
  execute_process(COMMAND ${TWINSCOPE_GZIP} -9nc ${changelog} OUTPUT_FILE ${changelog_gz}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()

set(package_components cli)
if(TWINSCOPE_GUI)
  list(APPEND package_components gui)
endif()
foreach(component IN LISTS package_components)
  if(component STREQUAL "cli")
    set(package twinscope-cli)
  else()
    set(package twinscope)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${package_doc}/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(TWINSCOPE_GZIP)
    install(FILES ${changelog_gz} DESTINATION ${package_doc}/${package}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()

set(CPACK_PACKAGE_NAME twinscope)
set(CPACK_PACKAGE_VENDOR "Twinscope")
set(CPACK_PACKAGE_CONTACT "${TWINSCOPE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${package_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TWINSCOPE_PACKAGE_MAINTAINER}")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME twinscope-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "finds duplicated blocks of source code
twinscope-cli removes comments by the rules of each file's language and
reports every run of consecutive lines that occurs again elsewhere, as
clone classes with all their places, or as JSON, SARIF, GitHub annotations
or GitLab Code Quality issues for CI jobs. Baselines let a job fail only on
new duplicated blocks.")
set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS git)

set(CPACK_DEBIAN_GUI_PACKAGE_NAME twinscope)
set(CPACK_DEBIAN_GUI_DESCRIPTION
    "shows duplicated blocks of source code side by side
twinscope is a Qt window program that finds the duplicated blocks of one
file or of several files joined into one listing, lists them, and shows
both copies of a selected block coloured side by side.")
# The Qt platform plugins are loaded at run time, so dpkg-shlibdeps cannot
# see them.
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS twinscope-cli)

# Installed paths are compiled into the programs (the help file's folder):
# a package needs them configured for /usr.
set(CPACK_TWINSCOPE_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/CPackChecks.cmake)

include(CPack)
