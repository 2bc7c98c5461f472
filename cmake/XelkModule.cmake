# A plug-in module: a shared object exporting __PPCFuncTable and __PPCTaskEntry, carrying the
# call server. Hosts load it by path.
function(xelk_add_module name)
  add_library(${name} SHARED ${ARGN})
  target_link_libraries(${name} PRIVATE xelkcall)
  target_link_libraries(${name} PUBLIC xelkppc)
  # Every symbol must resolve when the module is built, not when a host loads it (sanitizer
  # runtimes come with the host program, so instrumented modules are left open).
  if(NOT XELK_SANITIZE AND NOT XELK_SANITIZE_THREAD)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# An installed module built from an object library: target NAME holds the module's objects,
# compiled once (the module's folders add their sources to it; tests and benchmarks that call
# internal functions link it), and target NAMEmodule is the module, file libNAME.so.VERSION
# with the soname libNAME.so.XELK_SOVERSION, exporting only the names matched by the EXPORTS
# patterns (its table, its task entry, its interface).
function(xelk_add_installed_module name)
  cmake_parse_arguments(M "" "EXPORT_NAME" "SOURCES;EXPORTS" ${ARGN})
  add_library(${name} OBJECT ${M_SOURCES})
  target_link_libraries(${name} PUBLIC xelkppc PRIVATE xelkcall)
  xelk_add_module(${name}module)
  target_link_libraries(${name}module PRIVATE ${name})
  set_target_properties(${name}module PROPERTIES OUTPUT_NAME ${name})
  xelk_version_library(${name}module ${M_EXPORT_NAME})
  xelk_export_only(${name}module ${M_EXPORTS})
endfunction()

# Links the shared library with a version script that keeps the symbols matching the patterns
# (C names, as the interface has C linkage) and makes every other symbol local.
function(xelk_export_only target)
  list(JOIN ARGN "; " patterns)
  set(script ${CMAKE_BINARY_DIR}/exports/${target}.map)
  file(WRITE ${script} "{\n  global: ${patterns};\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# A GoogleTest executable registered with ctest, one test per case, its cases labelled LABELS
# besides their directory's labels.
function(xelk_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  set(properties TIMEOUT 300)
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# A shared library of the installed interface: file libNAME.so.VERSION, soname
# libNAME.so.XELK_SOVERSION, imported as Xelk::<exportName> by other projects.
function(xelk_version_library target exportName)
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${XELK_SOVERSION}
                                             EXPORT_NAME ${exportName})
endfunction()
