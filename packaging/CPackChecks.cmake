# Read by cpack before it packages: refuses a build folder whose installed
# paths are not those of the package.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_TWINSCOPE_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "the Debian packages need a build configured with "
                      "-DCMAKE_INSTALL_PREFIX=/usr (this one has ${CPACK_TWINSCOPE_INSTALL_PREFIX})")
endif()
