# Checks that the objects compiled for wider instruction sets (raster/simd/spans_avx*.cpp) define
# nothing another object could link to but their own lane loops: an inline function emitted there
# as a weak symbol could be the copy the linker keeps for every caller, and would then run the
# wider instructions on processors without them. Every global symbol must name a lanes type, but
# for the run-time type data the sanitizers emit (data, no instructions).
#   cmake -DXELK_NM=<nm> -DXELK_OBJECT_DIR=<xelkengine's object folder> -P check_wide_objects.cmake
file(GLOB_RECURSE objects "${XELK_OBJECT_DIR}/*spans_avx*.o")
if(NOT objects)
  message(FATAL_ERROR "no spans_avx*.o under ${XELK_OBJECT_DIR}")
endif()
set(failures "")
foreach(object IN LISTS objects)
  execute_process(COMMAND "${XELK_NM}" -C --defined-only "${object}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${XELK_NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    # "address type name": upper-case types and u, v, w are seen by other objects.
    if(line MATCHES "^[0-9a-f]* ([A-Zuvw]) (.*)$")
      set(name "${CMAKE_MATCH_2}")
      if(NOT name MATCHES "Avx2Lanes|Avx512Lanes|Avx512NarrowLanes"
         AND NOT name MATCHES "^typeinfo (name )?for ")
        list(APPEND failures "${object}: ${name}")
      endif()
    endif()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "symbols built for wider instruction sets that other code may link to:\n${text}")
endif()
list(LENGTH objects count)
message(STATUS "${count} wide objects define only their lane loops")
