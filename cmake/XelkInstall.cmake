# What `cmake --install` puts into the prefix, in the layout of Debian's packages. Two
# components: "runtime" (the shared libraries by their sonames, the xelk tool, its manual page
# and completion, the licences) and "dev" (headers, the libraries' link names, the host
# library, the CMake package and pkg-config files).
include(CMakePackageConfigHelpers)

set(XELK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Xelk)
set(XELK_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The modules find the kernel library beside them; the tool finds it from bin/.
file(RELATIVE_PATH xelk_lib_from_bin /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set_target_properties(xelkenginemodule xelkvideomodule PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(xelk PROPERTIES INSTALL_RPATH "$ORIGIN/${xelk_lib_from_bin}")

install(TARGETS xelkppc xelkenginemodule xelkvideomodule xelkhost EXPORT XelkTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS xelk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/xelk DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT dev FILES_MATCHING PATTERN "*.h")

# find_package(Xelk CONFIG): Xelk::ppc, Xelk::host, Xelk::engine, Xelk::video.
install(EXPORT XelkTargets NAMESPACE Xelk:: DESTINATION ${XELK_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/XelkConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/packaging/XelkConfig.cmake
                              INSTALL_DESTINATION ${XELK_CMAKE_DIR}
                              PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/XelkConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/XelkConfig.cmake
              ${PROJECT_BINARY_DIR}/packaging/XelkConfigVersion.cmake
        DESTINATION ${XELK_CMAKE_DIR} COMPONENT dev)

# pkg-config files whose prefix is found from their own folder, so the tree may move.
file(RELATIVE_PATH xelk_prefix_from_pkgconfig /${XELK_PKGCONFIG_DIR} /)
function(xelk_pkgconfig name description requires libs)
  set(PC_NAME ${name})
  set(PC_DESCRIPTION ${description})
  set(PC_REQUIRES ${requires})
  set(PC_LIBS ${libs})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/xelk.pc.in ${PROJECT_BINARY_DIR}/packaging/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${name}.pc DESTINATION ${XELK_PKGCONFIG_DIR}
          COMPONENT dev)
endfunction()
xelk_pkgconfig(xelkppc "The XELK task kernel: tasks, ports, messages, module objects" "" "-lxelkppc")
xelk_pkgconfig(xelkhost "The host's side of the XELK call protocol (C++)" "xelkppc" "-lxelkhost")
xelk_pkgconfig(xelkengine "The XELK engine module, linked directly" "xelkppc" "-lxelkengine")
xelk_pkgconfig(xelkvideo "The XELK video module, linked directly" "xelkppc" "-lxelkvideo")

# Each package carries the licences and its copyright file.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/COPYING
              ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/xelk COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/xelk-dev COMPONENT dev)

# The tool's manual page and bash completion, written from its own help by the build.
set(xelk_man_page ${PROJECT_BINARY_DIR}/share/man/man1/xelk.1)
set(xelk_completion ${PROJECT_BINARY_DIR}/share/bash-completion/completions/xelk)
add_custom_command(
  OUTPUT ${xelk_man_page}.gz ${xelk_completion}
  COMMAND ${CMAKE_COMMAND} -DXELK=$<TARGET_FILE:xelk> -DVERSION=${PROJECT_VERSION}
          -DMAN_PAGE=${xelk_man_page} -DCOMPLETION=${xelk_completion}
          -P ${PROJECT_SOURCE_DIR}/cmake/help_pages.cmake
  COMMAND gzip -9nkf ${xelk_man_page}
  DEPENDS xelk ${PROJECT_SOURCE_DIR}/cmake/help_pages.cmake
  COMMENT "Writing the manual page and bash completion of xelk from its help"
  VERBATIM)
add_custom_target(xelk_help_pages ALL DEPENDS ${xelk_man_page}.gz ${xelk_completion})
install(FILES ${xelk_man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
install(FILES ${xelk_completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        COMPONENT runtime)
