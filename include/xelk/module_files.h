/* The file names hosts open the modules by (xelk::modulePath, PPCLoadObject): each module's
   soname. XELK_SOVERSION is the interface version of the three shared libraries (the build
   takes it from here): it is raised whenever the kernel's API, a function table's indices or
   a public record change incompatibly, so a host runs with any build of its version and
   needs no development files. */
#pragma once

#define XELK_SOVERSION "0"
#define XELK_ENGINE_MODULE_FILE "libxelkengine.so." XELK_SOVERSION
#define XELK_VIDEO_MODULE_FILE "libxelkvideo.so." XELK_SOVERSION
