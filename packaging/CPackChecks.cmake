# Read by cpack before it packages: refuses a build folder whose installed
# paths are not those of the package.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_TWINSCOPE_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "the Debian packages need a build configured with "
                      "-DCMAKE_INSTALL_PREFIX=/usr (this one has ${CPACK_TWINSCOPE_INSTALL_PREFIX})")
endif()

# Each package's description starts with its own summary line
# (CPACK_DEBIAN_<COMPONENT>_DESCRIPTION); without this CPack would put the
# project's summary in front of it.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
