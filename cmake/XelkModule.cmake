# A plug-in module: a shared object exporting __PPCFuncTable and __PPCTaskEntry, carrying the
# call server. Hosts load it by path; an installed module is also versioned
# (xelk_version_library) and opened by its soname.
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

# A GoogleTest executable registered with ctest, one test per case.
function(xelk_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# A shared library of the installed interface: file libNAME.so.VERSION, soname
# libNAME.so.XELK_SOVERSION, imported as Xelk::<exportName> by other projects.
function(xelk_version_library target exportName)
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${XELK_SOVERSION}
                                             EXPORT_NAME ${exportName})
endfunction()
