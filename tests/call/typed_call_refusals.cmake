# Configures the small project in typed_call_refusals/ with the build's compiler, then builds
# each case: the accepted call must compile, every other must fail with its own message.
# Run with -DSOURCE_DIR, -DBINARY_DIR, -DINCLUDE_DIR, -DCOMPILER, -DGENERATOR.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${COMPILER} -DXELK_INCLUDE_DIR=${INCLUDE_DIR}
  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "cannot configure the refusal cases:\n${output}")
endif()

set(expected_too_few "XELK_CALL: wrong number of arguments for this function")
set(expected_too_many "XELK_CALL: wrong number of arguments for this function")
set(expected_wrong_type "XELK_CALL: an argument does not convert implicitly to its parameter's type")
set(expected_unknown_name "XELK_CALL: the module's table has no function of this name")

foreach(case IN ITEMS accepted too_few too_many wrong_type unknown_name)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${case}
                  RESULT_VARIABLE built OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(case STREQUAL "accepted")
    if(NOT built EQUAL 0)
      message(FATAL_ERROR "the accepted call does not compile:\n${output}")
    endif()
  elseif(built EQUAL 0)
    message(FATAL_ERROR "${case}: the call compiled")
  else()
    string(FIND "${output}" "${expected_${case}}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${case}: refused, but without \"${expected_${case}}\":\n${output}")
    endif()
    message(STATUS "${case}: refused with \"${expected_${case}}\"")
  endif()
endforeach()
