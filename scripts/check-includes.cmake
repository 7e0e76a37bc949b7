# Checks the two rules of the project's own includes (cmake -P, run by ctest
# with SOURCE_DIR set to the top of the repository):
#
# - A project header is named by its path from the top of the repository
#   ("engine/Text.h", "core/Report.h"): a bare "Text.h" would still be
#   found beside the including file, so the compiler alone cannot hold the
#   rule. Files that the build generates (ui_Name.h, Name.moc) are exempt.
#   The headers of custom widgets in the window layouts (resources/*.ui)
#   follow it too, since the generated ui_Name.h includes them.
# - engine/internal/ is the engine's own: only the engine, the tests
#   (engine and shared support), the benchmarks and the fuzz targets
#   include it. Its headers live in engine/private/engine/internal/, a
#   folder that only those have on their include path, and are named
#   "engine/internal/X.h", never by the path through private/.
# - The layers include only downwards: engine/ nothing above it, core/ the
#   engine only, the window (app/) and the CLI (cli/) core and the engine but
#   never each other.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "Run with -DSOURCE_DIR=<top of the repository>")
endif()
set(internal_dir engine/private)  # where "engine/internal/X.h" is found

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.cpp
     ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp
     ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp
     ${SOURCE_DIR}/cli/*.h ${SOURCE_DIR}/cli/*.cpp
     ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
     ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
     ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp)
list(FILTER sources EXCLUDE REGEX "^fuzz/corpus/")
# Trees that break the rules on purpose, for the tests of this check.
list(FILTER sources EXCLUDE REGEX "^tests/include-rules/")

set(may_include_internal "^(engine|tests/engine|tests/support|bench|fuzz)/")
# Per layer, the top folders of the headers it may include.
set(layer_engine "engine")
set(layer_core "engine|core")
set(layer_app "engine|core|app")
set(layer_cli "engine|core|cli")
set(failures "")
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" name "${line}")
    if(name MATCHES "^ui_[A-Za-z0-9_]+\\.h$" OR name MATCHES "\\.moc$")
      continue()
    endif()
    if(name MATCHES "^${internal_dir}/")
      string(APPEND failures "${source}: \"${name}\" names an internal header by its folder; "
                             "it is \"engine/internal/...\"\n")
    elseif(name MATCHES "^engine/internal/")
      if(NOT EXISTS ${SOURCE_DIR}/${internal_dir}/${name})
        string(APPEND failures "${source}: \"${name}\" is no internal header of the engine\n")
      elseif(NOT source MATCHES "${may_include_internal}")
        string(APPEND failures "${source}: \"${name}\" is internal to the engine\n")
      endif()
    elseif(NOT EXISTS ${SOURCE_DIR}/${name})
      string(APPEND failures "${source}: \"${name}\" is no path from the top of the repository\n")
    elseif(source MATCHES "^(engine|core|app|cli)/")
      string(REGEX REPLACE "/.*" "" layer "${source}")
      if(NOT name MATCHES "^(${layer_${layer}})/")
        string(APPEND failures "${source}: \"${name}\" is above or beside the ${layer} layer\n")
      endif()
    endif()
  endforeach()
endforeach()

# The window layouts name the headers of their custom widgets, which the
# generated ui_Name.h includes: the same rule.
file(GLOB layouts RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/resources/*.ui)
foreach(layout IN LISTS layouts)
  file(STRINGS ${SOURCE_DIR}/${layout} lines REGEX "<header>")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*<header>([^<]*)</header>.*" "\\1" name "${line}")
    if(NOT EXISTS ${SOURCE_DIR}/${name})
      string(APPEND failures "${layout}: <header>${name}</header> is no path from the top of the repository\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes that break the project's rules:\n${failures}")
endif()
list(LENGTH sources count)
message(STATUS "Includes of ${count} files follow the rules")
