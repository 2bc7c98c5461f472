# The folders' layer order: which project folders the sources of each folder may name in an
# #include "...". A row says "folder: the folders just below it"; a folder may include its own
# files and everything the folders it names may include, so the rows build the order
#
#   include/xelk (the public headers, on their own)
#   platform → numeric → call → scene → shading, maps, anim → pipeline → raster → engine, with
#   files (scene and light-effect files) on shading, maps and anim, below the engine
#   video (a module of its own) on call
#   toolkit on include/xelk; tools/xelk on the toolkit; examples on include/xelk
#   tests/support, bench, fuzz on the engine, the video module and the toolkit; tests on all
#
# A subfolder without a row of its own (raster/core, raster/clut8, raster/glow, raster/rgb15,
# raster/simd, raster/shadow, raster/volume) belongs to the folder above it.
# Checked by cmake/check_include_layers.cmake (the ctest include_layers).
set(XELK_INCLUDE_LAYERS
  "include/xelk:"
  "platform: include/xelk"
  "numeric: platform"
  "call: numeric"
  "scene: call"
  "shading: scene"
  "maps: scene"
  "anim: scene"
  "pipeline: shading maps anim"
  "raster: pipeline"
  "files: shading maps anim"
  "engine: raster files"
  "video: call"
  "toolkit: include/xelk"
  "tools/xelk: toolkit"
  "examples: include/xelk"
  "tests/support: engine video toolkit"
  "bench: tests/support"
  "fuzz: tests/support"
  "tests: tests/support tools/xelk"
)
