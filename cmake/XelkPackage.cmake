# Debian packages made by CPack (`cpack -G DEB` in the build folder): xelk, the runtime (the
# kernel library, both modules, the tool, its manual page and completion), and xelk-dev, what
# programs are built against it (headers, link names, the host library, CMake package,
# pkg-config files).
set(CPACK_PACKAGE_NAME xelk)
set(CPACK_PACKAGE_VENDOR "The XELK developers")
set(CPACK_PACKAGE_CONTACT "The XELK developers <xelk@example.org>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY xelk)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://xelk.example.org/")
# Debian's changelog of a native package, in each package's documentation folder.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
                   COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog
                   DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(xelk_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/xelk
        COMPONENT runtime)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/xelk-dev COMPONENT dev)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME xelk)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION graphics)
string(CONCAT CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "real-time software 3D engine and MPEG-4 Part 2 video module\n"
    "The XELK engine (scenes, keyframe animation, 8-bit palette and 15-bit RGB\n"
    "software rasterizers) and video decoder, run as plug-in modules that hosts\n"
    "load and call through call messages, with the task kernel they share and\n"
    "the xelk command-line host.")
# The libraries' folder is known to the dynamic linker: its cache is renewed by the trigger
# (the maintainer scripts that would call ldconfig are left out).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/deb/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
# A shlibs file, so that packages built against these libraries depend on this version.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME xelk-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
    "development files of the XELK engine and video module\n"
    "Public headers, the host library (module loading, call channels, typed\n"
    "calls), the CMake package Xelk and pkg-config files for programs that host\n"
    "the XELK modules.")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "xelk (= ${PROJECT_VERSION})")

include(CPack)
