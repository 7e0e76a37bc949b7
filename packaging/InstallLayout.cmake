# Where the installed files go beyond GNUInstallDirs, and the man pages
# compressed as Debian ships them.

# zsh reads /usr/local/share/zsh/site-functions; Debian's zsh keeps the
# packages' completions in /usr/share/zsh/vendor-completions.
if(NOT DEFINED TWINSCOPE_ZSH_COMPLETION_DIR)
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(TWINSCOPE_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  else()
    set(TWINSCOPE_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
  endif()
endif()

find_program(TWINSCOPE_GZIP gzip)

# Sets out_var to page compressed beside it (page.gz, written by the build
# with gzip -9n, so that the bytes do not depend on the time), or to page
# itself when there is no gzip.
function(twinscope_compressed_man_page page out_var)
  if(NOT TWINSCOPE_GZIP)
    set(${out_var} ${page} PARENT_SCOPE)
    return()
  endif()
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND ${TWINSCOPE_GZIP} -9nkf ${page}
                     COMMAND ${CMAKE_COMMAND} -E touch ${page}.gz
                     DEPENDS ${page}
                     VERBATIM)
  set(${out_var} ${page}.gz PARENT_SCOPE)
endfunction()

# The list of installed files that scripts/check-install.sh compares with
# what an installation of this build folder puts down.
if(TWINSCOPE_GZIP)
  set(TWINSCOPE_MAN_SUFFIX .gz)
else()
  set(TWINSCOPE_MAN_SUFFIX "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/installed-files.txt.in
               ${PROJECT_BINARY_DIR}/packaging/installed-files.txt @ONLY)
