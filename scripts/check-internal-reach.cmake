# Compiles SOURCE twice (cmake -P): with the include directories of the
# libraries above the engine (OUTSIDE, "|"-separated), where its include of
# an internal header must not be found, and with those of
# twinscope_engine_internal (INSIDE), where it must compile.
foreach(var COMPILER SOURCE OUTSIDE INSIDE)
  if(NOT ${var})
    message(FATAL_ERROR "Run with -D${var}=...")
  endif()
endforeach()

function(compile dirs result output)
  string(REPLACE "|" ";" dirs "${dirs}")
  list(REMOVE_DUPLICATES dirs)
  set(flags "")
  foreach(dir IN LISTS dirs)
    list(APPEND flags "-I${dir}")
  endforeach()
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} -x c++ ${SOURCE}
                  RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

compile("${OUTSIDE}" code text)
if(code EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled on the include path of the core, the window and the CLI")
endif()
if(NOT text MATCHES "engine/internal/Parallel\\.h")
  message(FATAL_ERROR "${SOURCE} failed for another reason than the internal header:\n${text}")
endif()
compile("${INSIDE}" code text)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${SOURCE} did not compile on the internal target's include path:\n${text}")
endif()
message(STATUS "The internal header is out of reach above the engine and within reach inside it")
