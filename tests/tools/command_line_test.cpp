// SPDX-License-Identifier: GPL-2.0-or-later
// The xelk command line as a whole: its version, and every way a run can fail. A failure is
// exactly one line on standard error, "xelk: " first, naming the file and the reason with
// control bytes escaped, and nothing on standard output; usage errors end with 2, failures
// with 1.
#include <assimp/version.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/run_tool.h"
#include "tests/video/streams.h"

extern "C" {
#include <libavutil/avutil.h>
}

namespace {

using tooltest::Outcome;
using tooltest::runXelk;
using tooltest::TempDir;

// The project's version, then the versions of the FFmpeg release, libpng and assimp that this
// process runs with too.
TEST(CommandLine, VersionIsTheProjectsAndItsLibrariesVersions) {
  // The checks below fix the order of the output: project and FFmpeg open it, libpng is directly
  // followed by SDL, and assimp closes it.
  const Outcome outcome = runXelk("--version");
  EXPECT_EQ(outcome.exitCode, 0);
  // The project version is joined to the literals around it by the compiler, so the macro must
  // expand to a string literal. Only the beginning is compared, which leaves the libavformat
  // number free.
  EXPECT_TRUE(outcome.out.starts_with("xelk " XELK_PROJECT_VERSION "\nFFmpeg " + std::string(av_version_info()) +
                                      ": libavformat "))
      << outcome.out;
  // The text searched for runs from one line break past the next, so the libpng line holds nothing
  // after its version. Of SDL only the major number 2 is fixed. The libpng call does not use its
  // argument, so null will do.
  EXPECT_NE(outcome.out.find("\nlibpng " + std::string(png_get_libpng_ver(nullptr)) + "\nSDL 2."),
            std::string::npos)
      << outcome.out;
  // The final line break is part of the comparison: assimp's line must be the last one and must be
  // finished.
  EXPECT_TRUE(outcome.out.ends_with("\nassimp " + std::to_string(aiGetVersionMajor()) + "." +
                                    std::to_string(aiGetVersionMinor()) + "." +
                                    std::to_string(aiGetVersionPatch()) + "\n"))
      << outcome.out;
  EXPECT_TRUE(outcome.errorLines.empty());
}

// One row of the table at the end. Rows are filled by position, so the order of the fields
// matters. The last two have defaults and most rows stop before them; a row that lists absent
// files must also write out the flag in front of them.
struct ErrorPath {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores only, as GoogleTest demands.
  const char* name;
  // $D: a folder holding "empty", "text", "raw.bin" (a raw block of clut8 texels), "p.ppm" (a
  // palette), "folder", "unreadable", "chunk.ilbm" (a chunk named with control bytes),
  // "short.xelk" (a scene file whose entity chunk is too short), "nomap.xelk" (a scene file
  // naming a texture map that is nowhere), "odd.m4v" (the headers and an I-plane header of a
  // 101 x 99 stream), "points.obj" (a model of points only), "badtex.obj" and "nonetex.obj"
  // (triangles whose texture is "text" and a picture that is nowhere); $V: a small video.
  std::string arguments;
  int exitCode;
  std::string line;  // a part of the one line, after "xelk: ", with $D
  bool unreadable = false;  // needs a file its owner cannot read, which root can
  std::vector<std::string> absent = {};  // files, with $D, the failure must not leave behind
};

// GoogleTest finds this by the argument's type and shows the row's name in its messages; without
// it the row would be printed as raw bytes.
void PrintTo(const ErrorPath& path, std::ostream* out) { *out << path.name; }

// Replaces every occurrence in its own copy of the text. The search starts from the beginning
// again after each replacement, so the value must not contain the name, or the loop would never
// end. With $D as /tmp/x, "$D/a -o $D/b" takes two rounds and becomes "/tmp/x/a -o /tmp/x/b".
std::string substituted(std::string text, const std::string& name, const std::string& value) {
  for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
  return text;
}

// Writes as many bytes as the string holds, zero bytes included. A caller with zeros in a literal
// must therefore build the string with an explicit length, or it ends at the first zero.
void writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

class ErrorPaths : public testing::TestWithParam<ErrorPath> {};

// Each row gets a newly filled folder and one run of the tool. The same folder path is put into
// the arguments, the expected line and the absent files, so that all three speak of the same
// names.
TEST_P(ErrorPaths, EndWithTheirCodeAndOneLineNamingTheFileAndTheReason) {
  const ErrorPath& path = GetParam();
  // Permission bits do not stop root, so the open would succeed and the run would fail for another
  // reason, or not at all. The skip leaves the test before anything is written.
  if (path.unreadable && geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  writeFile(dir.file("empty"), "");
  writeFile(dir.file("text"), "neither a picture nor a video\n");
  // 65536 bytes is exactly the raw block that map --raw accepts, so rows using this file get past
  // its size and fail for the reason they are about.
  writeFile(dir.file("raw.bin"), std::string(65536, 'x'));
  // 16 × 16 pixels of three bytes make the 768 bytes after the header, so the picture is complete.
  writeFile(dir.file("p.ppm"), "P6\n16 16\n255\n" + std::string(768, 'y'));
  writeFile(dir.file("unreadable"), std::string(65536, 'x'));
  // Mode 0 takes reading away from the owner too. It comes after the write, since a file in this
  // mode could not be opened for writing.
  chmod(dir.file("unreadable").c_str(), 0);
  // The FORM size is right: 16 bytes cover the type, the chunk header and "pad!". The fault lies
  // in the chunk alone, which claims 100 bytes where 4 are left. Its four-byte name holds an
  // escape byte, which the message must show as \x1b. The length 20 keeps the zeros of the
  // literal.
  writeFile(dir.file("chunk.ilbm"), std::string("FORM\0\0\0\x10ILBM\x1b[2J\0\0\0\x64", 20) + "pad!");
  // The outer size, 16, matches the 24 bytes of the file, so what gets reported is the entity
  // chunk with its 4 bytes. It starts after the 12 bytes of FORM, size and type, which gives the
  // "offset 12" expected below.
  writeFile(dir.file("short.xelk"), std::string("FORM\0\0\0\x10XELKENTY\0\0\0\x04\0\0\0\x01", 24));
  // The entity chunk has 8 bytes here and is accepted, so loading gets as far as the map. Offsets
  // add up from 12: 16 bytes of ENTY lead to OBJT at 28, and 12 more to TXTR at 40, the offset in
  // the expected line. The outer size is 44 for a file of 52 bytes.
  writeFile(dir.file("nomap.xelk"), std::string("FORM\0\0\0\x2cXELKENTY\0\0\0\x08\0\0\0\x01\0\0\0\0"
                                                "OBJT\0\0\0\x04\0\0\0\x02TXTR\0\0\0\x04no!\0", 52));
  // The length is spelled out because the first byte is already zero: made from the literal alone,
  // the string would be empty.
  writeFile(dir.file("odd.m4v"),
            std::string("\x00\x00\x01\xb0\xf5\x00\x00\x01\x00\x00\x00\x01\x20\x00\x84\x40\x03"
                        "\xe8\x19\x60\x63\xa2\x1f\x00\x00\x01\xb6\x10\xc0",
                        29) +
                std::string(8, '\0'));
  // assimp must be able to read this file, so that the run fails for its lack of triangles and not
  // as an unknown format.
  writeFile(dir.file("points.obj"), "v 0 0 0\nv 1 0 0\np 1 2\n");
  // The two models differ only in the material library they name, so each needs an .mtl of the
  // same name, written just below.
  for (const std::string texture : {"badtex", "nonetex"}) {
    writeFile(dir.file(texture + ".obj"), "mtllib " + texture + ".mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\nf 1 2 3\n");
  }
  // Texture names are relative to the model: the expected lines name $D/text and $D/none.png. This
  // one exists but is no picture; the other does not exist.
  writeFile(dir.file("badtex.mtl"), "newmtl m\nmap_Kd text\n");
  writeFile(dir.file("nonetex.mtl"), "newmtl m\nmap_Kd none.png\n");
  std::filesystem::create_directory(dir.file("folder"));
  // Taking the parent of a path that ends in a slash removes just the slash: /tmp/x/ gives /tmp/x.
  // Without that, "$D/text" would get a double slash and might not match the name in the message.
  const std::string folder = std::filesystem::path(dir.file("")).parent_path().string();
  std::string arguments = substituted(path.arguments, "$D", folder);
  // The video is made only for rows that ask for it; the others are spared the work.
  if (arguments.find("$V") != std::string::npos) {
    arguments = substituted(arguments, "$V", xelk::test::makeStream(xelk::test::kSmallFixedQuantiser));
  }

  // Rows reading /dev/zero depend on the tool stopping by itself at the limit for that kind of
  // input: 4194304 bytes for a palette, 67108864 for a map, 268435456 for a scene file. A changed
  // limit must be changed in the table too.
  const Outcome outcome = runXelk(arguments);
  EXPECT_EQ(outcome.exitCode, path.exitCode);
  // Joined so that a wrong number of lines shows the text that was printed.
  std::string all;
  for (const std::string& line : outcome.errorLines) all += line + "\n";
  // An assertion that ends the test, because the first line is read next and would not exist if
  // nothing was printed.
  ASSERT_EQ(outcome.errorLines.size(), 1u) << all;
  const std::string& line = outcome.errorLines[0];
  EXPECT_TRUE(line.starts_with("xelk: ")) << line;
  // The expected text may be just a part, so a row can leave out wording that comes from a
  // library: the row for an unknown option looks only for "--colours". Control bytes are expected
  // in escaped form, with a backslash, x and two digits, so a line break in a file name shows as
  // \x0a and the message stays on one line.
  EXPECT_NE(line.find(substituted(path.line, "$D", folder)), std::string::npos) << line;
  EXPECT_EQ(outcome.out, "");
  // These names hold $D as well. For an import they include maps such as $D/o-0.iff, so a failed
  // run must leave neither a scene file nor its maps.
  for (const std::string& file : path.absent) EXPECT_FALSE(std::filesystem::exists(substituted(file, "$D", folder))) << file;
}

// Many rows hold more than one mistake, and the expected line fixes which is reported. "render
// $D/short.xelk --frames 5:2" names a damaged scene but must end with 2, so options are checked
// before the scene is reported. Likewise, writing short.xelk over itself must complain about the
// output, not the chunk. Rows with control bytes quote the path, so that its line break or
// semicolon stays inside one argument. A new row needs its own name and any new input file added
// to the test above.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorPaths,
    testing::Values(
        // Usage errors.
        ErrorPath{"NoSubcommand", "", 2, "a subcommand is needed: video, demo, map"},
        ErrorPath{"UnknownSubcommand", "bogus", 2,
                  "'bogus' is not a subcommand; the subcommands are video, demo, map"},
        ErrorPath{"UnknownVideoSubcommand", "video show $D/text", 2,
                  "'show' is not a subcommand of video; the subcommands are decode, play, info"},
        ErrorPath{"VideoWithoutSubcommand", "video", 2, "video needs a subcommand: decode, play, info"},
        ErrorPath{"VideoPlayLevelOutOfRange", "video play $D/text --pp 101", 2, "--pp"},
        ErrorPath{"VideoPlayText", "video play $D/text", 1,
                  "$D/text: cannot open: Invalid data found when processing input"},
        ErrorPath{"UnknownOption", "demo --colours 5", 2, "--colours"},
        ErrorPath{"BadSize", "demo --size 0x48", 2, "'0x48' is not WxH"},
        ErrorPath{"BadDemoModel", "demo --model rgb24", 2, "--model: rgb24 not in {clut8,rgb15}"},
        ErrorPath{"BadModel", "map $D/raw.bin --model rgb24 -o $D/o.png", 2, "--model"},
        ErrorPath{"MapWithoutOutput", "map $D/raw.bin", 2, "--output is required"},
        ErrorPath{"LevelOutOfRange", "video decode $D/text --pp 101 -o $D/o.y4m", 2, "--pp"},
        ErrorPath{"VideoWithoutInput", "video decode -o $D/o.y4m", 2, "INPUT is required"},
        // demo
        ErrorPath{"DemoIntoMissingFolder", "demo --size 32x24 -o $D/missing/demo.png", 1,
                  "$D/missing/demo.png: cannot create: No such file or directory"},
        ErrorPath{"DemoOntoFolder", "demo --size 32x24 -o $D/folder", 1,
                  "$D/folder: cannot create: Is a directory"},
        ErrorPath{"DemoSeriesIntoMissingFolder", "demo --size 32x24 --frames 2 -o $D/missing/%d.png", 1,
                  "$D/missing/0.png: cannot create"},
        ErrorPath{"DemoSaveOntoFile", "demo --save $D/text", 1, "$D/text: is not a folder and cannot be made one"},
        ErrorPath{"DemoSeriesOfUnknownKind", "demo --size 32x24 --frames 2 -o $D/o.webm", 2,
                  "with --frames the output must be a pattern such as out/%04d.png or a video"},
        ErrorPath{"DemoVideoIntoMissingFolder", "demo --size 32x24 --frames 2 -o $D/missing/o.mp4", 1,
                  "$D/missing/o.mp4: cannot create: No such file or directory"},
        ErrorPath{"DemoVideoOfOddSides", "demo --size 33x24 --frames 2 -o $D/o.mkv", 1,
                  "$D/o.mkv: a .mkv video needs even sides, not 33x24"},
        ErrorPath{"DemoBadRate", "demo --fps 0 --frames 2 -o $D/o.gif", 2, "--fps"},
        // render and info
        ErrorPath{"RenderWithoutScene", "render", 2, "SCENE is required"},
        ErrorPath{"RenderBadRange", "render $D/short.xelk --frames 5:2", 2, "'5:2' is not A:B"},
        ErrorPath{"RenderRangeWithoutPattern", "render $D/short.xelk --frames 0:3 -o $D/o.png", 2,
                  "with --frames the output must be a pattern"},
        ErrorPath{"RenderBadRate", "render $D/short.xelk --fps 1001", 2, "--fps"},
        ErrorPath{"RenderBadModel", "render $D/short.xelk --model rgb24", 2, "--model"},
        ErrorPath{"RenderPaletteInRgb15", "render $D/short.xelk --model rgb15 --palette $D/p.ppm", 2,
                  "a palette is for the clut8 model only"},
        ErrorPath{"RenderMissing", "render $D/none.xelk -o $D/o.png", 1,
                  "$D/none.xelk: cannot open: No such file or directory"},
        ErrorPath{"RenderText", "render $D/text -o $D/o.png", 1, "$D/text: not a scene file (no FORM XELK header)"},
        ErrorPath{"RenderShortChunk", "render $D/short.xelk -o $D/o.png", 1,
                  "$D/short.xelk: chunk ENTY at offset 12: has a size its kind of chunk does not allow"},
        ErrorPath{"RenderMissingMap", "render $D/nomap.xelk -o $D/o.png", 1,
                  "$D/nomap.xelk: chunk TXTR at offset 40: names a map that cannot be loaded"},
        ErrorPath{"RenderOverItsInput", "render $D/short.xelk -o $D/short.xelk", 1,
                  "$D/short.xelk: is the input $D/short.xelk"},
        ErrorPath{"PlayBadSize", "play $D/short.xelk --size 8x0", 2, "'8x0' is not WxH"},
        ErrorPath{"PlayBadModel", "play $D/short.xelk --model rgb24", 2, "--model"},
        ErrorPath{"PlayBadRate", "play $D/short.xelk --fps 0", 2, "--fps"},
        ErrorPath{"DemoNoThreads", "demo --size 32x24 --threads 0", 2, "--threads"},
        ErrorPath{"RenderTooManyThreads", "render $D/short.xelk --threads 65", 2, "--threads"},
        ErrorPath{"PlayNoThreads", "play $D/short.xelk --threads 0", 2, "--threads"},
        ErrorPath{"PlayPaletteInRgb15", "play $D/short.xelk --model rgb15 --palette $D/p.ppm", 2,
                  "a palette is for the clut8 model only"},
        ErrorPath{"PlayText", "play $D/text", 1, "$D/text: not a scene file (no FORM XELK header)"},
        ErrorPath{"InfoEmpty", "info $D/empty", 1, "$D/empty: not a scene file (no FORM XELK header)"},
        ErrorPath{"InfoFolder", "info $D/folder", 1, "$D/folder: cannot read: Is a directory"},
        ErrorPath{"InfoShortChunk", "info --chunks $D/short.xelk", 1,
                  "$D/short.xelk: chunk ENTY at offset 12: has a size its kind of chunk does not allow"},
        ErrorPath{"InfoEndless", "info /dev/zero", 1, "/dev/zero: larger than 268435456 bytes"},
        // map
        ErrorPath{"MapMissing", "map $D/none.ilbm -o $D/o.png", 1,
                  "$D/none.ilbm: cannot open: No such file or directory"},
        ErrorPath{"MapFolder", "map $D/folder -o $D/o.png", 1, "$D/folder: cannot read: Is a directory"},
        ErrorPath{"MapUnreadable", "map $D/unreadable -o $D/o.png", 1,
                  "$D/unreadable: cannot open: Permission denied", true},
        ErrorPath{"MapEmpty", "map $D/empty -o $D/o.png", 1,
                  "$D/empty: not an IFF ILBM picture (with --raw its first 65536 bytes"},
        ErrorPath{"MapEmptyRaw", "map --raw $D/empty -o $D/o.png", 1,
                  "$D/empty: neither an ILBM picture nor a raw block of 65536 bytes"},
        ErrorPath{"MapText", "map $D/text -o $D/o.png", 1, "$D/text: not an IFF ILBM picture"},
        ErrorPath{"MapRawWithoutAsking", "map $D/raw.bin -o $D/o.png", 1,
                  "$D/raw.bin: not an IFF ILBM picture (with --raw"},
        ErrorPath{"MapOverItsInput", "map --raw $D/raw.bin -o $D/raw.bin", 1,
                  "$D/raw.bin: is the input $D/raw.bin"},
        ErrorPath{"MapOverItsPalette", "map --raw $D/raw.bin --palette $D/p.ppm -o $D/p.ppm", 1,
                  "$D/p.ppm: is the input $D/p.ppm"},
        ErrorPath{"MapEndless", "map /dev/zero -o $D/o.png", 1, "/dev/zero: larger than 67108864 bytes"},
        ErrorPath{"MapIntoMissingFolder", "map --raw $D/raw.bin -o $D/missing/o.png", 1,
                  "$D/missing/o.png: cannot create: No such file or directory"},
        ErrorPath{"MapControlBytesInName", "map '$D/bad\x1b[2J\nname.ilbm' -o $D/o.png", 1,
                  "$D/bad\\x1b[2J\\x0aname.ilbm: cannot open"},
        ErrorPath{"MapControlBytesInChunk", "map $D/chunk.ilbm -o $D/o.png", 1,
                  "$D/chunk.ilbm: damaged ILBM picture: its \\x1b[2J chunk overruns the FORM"},
        ErrorPath{"PaletteMissing", "map --raw $D/raw.bin --palette $D/none.ppm -o $D/o.png", 1,
                  "$D/none.ppm: cannot open: No such file or directory"},
        ErrorPath{"PaletteFolder", "map --raw $D/raw.bin --palette $D/folder -o $D/o.png", 1,
                  "$D/folder: cannot read: Is a directory"},
        ErrorPath{"PaletteEndless", "map --raw $D/raw.bin --palette /dev/zero -o $D/o.png", 1,
                  "/dev/zero: larger than 4194304 bytes"},
        ErrorPath{"PaletteText", "map --raw $D/raw.bin --palette $D/text -o $D/o.png", 1,
                  "$D/text: a palette must be a binary PPM picture or an ILBM picture"},
        // import
        ErrorPath{"ImportWithoutOutput", "import $D/points.obj", 2, "--output is required"},
        ErrorPath{"ImportBadProjection", "import $D/points.obj --map cubic -o $D/o.xelk", 2, "--map"},
        ErrorPath{"ImportBadAxis", "import $D/points.obj --axis w -o $D/o.xelk", 2, "--axis"},
        ErrorPath{"ImportMissing", "import $D/none.obj -o $D/o.xelk", 1,
                  "$D/none.obj: cannot open: No such file or directory", false, {"$D/o.xelk"}},
        ErrorPath{"ImportFolder", "import $D/folder -o $D/o.xelk", 1, "$D/folder: cannot read: Is a directory"},
        ErrorPath{"ImportUnreadableModel", "import $D/text -o $D/o.xelk", 1,
                  "$D/text: not a model assimp reads: No suitable reader found", false, {"$D/o.xelk"}},
        ErrorPath{"ImportNoMesh", "import $D/points.obj -o $D/o.xelk", 1,
                  "$D/points.obj: holds no mesh (no triangle to draw)", false, {"$D/o.xelk"}},
        ErrorPath{"ImportUnreadableTexture", "import $D/badtex.obj -o $D/o.xelk", 1,
                  "$D/text: cannot read the texture picture: unknown image type", false,
                  {"$D/o.xelk", "$D/o-0.iff"}},
        ErrorPath{"ImportMissingTexture", "import $D/nonetex.obj -o $D/o.xelk", 1,
                  "$D/none.png: cannot open: No such file or directory", false, {"$D/o.xelk", "$D/o-0.iff"}},
        // The maps are written before the scene file; when it fails they go too.
        ErrorPath{"ImportOntoFolder", "import /usr/share/assimp/models/OBJ/spider.obj -o $D/folder", 1,
                  "$D/folder: cannot create: Is a directory", false, {"$D/folder-0.iff", "$D/folder-3.iff"}},
        ErrorPath{"ImportOverItsInput", "import $D/points.obj -o $D/points.obj", 1,
                  "$D/points.obj: is the input $D/points.obj"},
        // video
        ErrorPath{"VideoMissing", "video decode $D/none.avi -o $D/o.y4m", 1,
                  "$D/none.avi: cannot open: No such file or directory"},
        ErrorPath{"VideoFolder", "video decode $D/folder -o $D/o.y4m", 1,
                  "$D/folder: cannot open: Is a directory"},
        ErrorPath{"VideoUnreadable", "video info $D/unreadable", 1,
                  "$D/unreadable: cannot open: Permission denied", true},
        ErrorPath{"VideoEmpty", "video decode $D/empty -o $D/o.y4m", 1, "$D/empty: cannot open"},
        ErrorPath{"VideoText", "video info $D/text", 1, "$D/text: cannot open"},
        ErrorPath{"VideoOddSize", "video decode $D/odd.m4v -o $D/o.y4m", 1,
                  "$D/odd.m4v: size 101x99 is not even"},
        ErrorPath{"VideoIntoMissingFolder", "video decode $V -o $D/missing/o.y4m", 1,
                  "$D/missing/o.y4m: cannot create: No such file or directory"},
        ErrorPath{"VideoFramesIntoMissingFolder", "video decode $V -o $D/missing/f%d.png", 1,
                  "$D/missing/f0.png: cannot create"},
        ErrorPath{"VideoUnknownOutputKind", "video decode $V -o $D/o.mkv", 1, "$D/o.mkv: unknown output kind"},
        ErrorPath{"VideoControlBytesInName", "video info '$D/v\x1b]0;owned\x07.avi'", 1,
                  "$D/v\\x1b]0;owned\\x07.avi: cannot open"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
