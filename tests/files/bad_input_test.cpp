// Scene and light-effect files that must be refused: each fails with -1 and null, from memory
// and from a file, with the file closed and every block the engine made freed again.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/files/format_image.h"
#include "tests/files/scene_files.h"
#include "tests/support/counting_heap.h"
#include "xelk/color_model.h"
#include "xelk/light_effect.h"
#include "xelk/light_effect_file.h"
#include "xelk/scene_file.h"

namespace xelk::test {
namespace {

// Builds damaged scene and light-effect images, feeds them to the loaders and checks how each is
// refused. Small builders make a valid start, such as an object or a light, and a case adds the
// chunk that spoils it. The text of a case ties the code together: it names the test, prints on
// failure and looks up the expected reason and chunk. Scenes are tried from memory, where the
// reported fault is compared too, and from a file, where open descriptors are counted; light
// effects go through both sources in one test.
int openDescriptors() {
  int count = 0;
  // The count takes in the entries . and .. and the descriptor opendir itself holds, so only the
  // difference between two calls means anything.
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

// The file is closed before the path is returned, so the loader sees all the bytes and the helper
// adds nothing to a later descriptor count. The caller removes the file.
std::string writeTemporary(const std::vector<uint8_t>& bytes, const std::string& name) {
  const std::string path = testing::TempDir() + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

// A version-8 object with three vertices, ready for one more chunk.
FormatImage triangleObject() {
  // Returned by value, so each case spoils a copy of its own. words() hands back a reference to
  // that temporary, which lasts only to the end of the full expression; the cases therefore finish
  // with bytes(), which copies the data out.
  FormatImage image;
  image.words("VERS", {u32(8)}).words("ENTY", {u32(1), u32(0x01000000)}).words("OBJT", {u32(0)});
  // Five words a vertex: 15 words make three vertices. Valid face indices are thus 0 to 2, and the
  // case with 0, 1, 3 misses by exactly one.
  image.words("AVTX", {f32(0), f32(0), f32(0), f32(1), u32(0), f32(1), f32(0), f32(0), f32(1),
                       u32(0), f32(0), f32(1), f32(0), f32(1), u32(0)});
  return image;
}

// Ten words, 40 bytes: three vertex indices, six floats and a signed word. The bad scene with a
// 44-byte FACE chunk has one record and 4 bytes over.
std::vector<Word> faceRecord(uint32_t a, uint32_t b, uint32_t c) {
  return {u32(a), u32(b), u32(c), f32(0), f32(0), f32(0), f32(1), f32(1), f32(0), i32(0)};
}

// An entity of type 2 with one form of two vertices, four words each. MFNM has to come before
// VRTX, which needs an open form to fill; a second form with a single vertex then disagrees, 1
// against 2.
FormatImage morphWithForm() {
  FormatImage image;
  image.words("VERS", {u32(8)})
      .words("ENTY", {u32(2), u32(0)})
      .words("MOBJ", {u32(0)})
      .string("MFNM", "a");
  image.words("VRTX", {f32(0), f32(0), f32(0), u32(0), f32(1), f32(0), f32(0), u32(0)});
  return image;
}

FormatImage light() {
  FormatImage image;
  image.words("VERS", {u32(8)}).words("ENTY", {u32(3), u32(0)});
  return image;
}

// One case. Its text must differ from the others in its list, even after caseName has replaced the
// punctuation, and a scene case also needs an entry under exactly that text in expectedFault.
struct BadFile {
  const char* what;
  std::vector<uint8_t> bytes;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// BadFile. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const BadFile& file, std::ostream* out) { *out << file.what; }

// A chunk whose size field says more than the FORM has left.
std::vector<uint8_t> chunkPastTheForm(const char* id) {
  std::vector<uint8_t> bytes = FormatImage().words("VERS", {u32(8)}).raw(id, {0, 0, 0, 0}).bytes();
  // The image is 36 bytes: 12 of FORM header, 12 of VERS and 12 of the added chunk. Index 31 is
  // the low byte of the added chunk's big-endian size, which goes from 4 to 8 while only 4 data
  // bytes remain. The FORM's own size stays right.
  bytes[bytes.size() - 5] = 8;
  return bytes;
}

// Makes the 12-byte header by hand, since FormatImage writes only FORM and XELK. The size 4 covers
// the type after it, so nothing but the names can be wrong.
std::vector<uint8_t> withHeader(const char* form, const char* type) {
  std::vector<uint8_t> bytes(form, form + 4);
  FormatImage::put(bytes, 4);
  bytes.insert(bytes.end(), type, type + 4);
  return bytes;
}

// Light-effect chunks without their records, refused by both loaders.
std::vector<BadFile> effectChunksWithoutRecords() {
  // The last two cases open an effect with LTEF first, so that what their chunk lacks is an
  // element and not the effect.
  return {
      {"an effect's name before any effect", FormatImage().string("LENM", "flare").bytes()},
      {"an element before any effect",
       FormatImage().words("LEEL", {u32(0), u32(0), u32(0), u32(0)}).bytes()},
      {"an element's name before any element",
       FormatImage().words("LTEF", {u32(0)}).string("LEEN", "a").bytes()},
      {"an element's map before any element",
       FormatImage().words("LTEF", {u32(0)}).string("LEEM", "a").bytes()},
  };
}

std::vector<BadFile> withEffectChunksWithoutRecords(std::vector<BadFile> cases) {
  // The range is a temporary that the loop keeps alive until it ends, so its elements can be moved
  // from.
  for (BadFile& shared : effectChunksWithoutRecords()) cases.push_back(std::move(shared));
  return cases;
}

const std::vector<BadFile>& badScenes() {
  // Record sizes explain several numbers below. A KEY3 record takes 56 bytes, so 60 is no whole
  // number of them. Glow and field-of-view keys begin with a word giving their record size; their
  // fields need 28 and 24 bytes, so 24 and 20 are too small.
  static const std::vector<BadFile> cases = withEffectChunksWithoutRecords({
      {"not a FORM", withHeader("LIST", "XELK")},
      {"a FORM of another type", withHeader("FORM", "ILBM")},
      {"a chunk that runs past the FORM", chunkPastTheForm("VERS")},
      {"an unknown chunk that runs past the FORM", chunkPastTheForm("ABCD")},
      {"a partial chunk header at the end",
       [] {
         std::vector<uint8_t> bytes = FormatImage().words("VERS", {u32(8)}).bytes();
         bytes.insert(bytes.end(), {'A', 'B', 'C', 'D'});
         // Raises the low byte of the FORM size from 16 to 20, which puts the four extra letters
         // inside the FORM. Without this they would lie behind its end and not be a chunk header
         // cut short.
         bytes[7] += 4;
         return bytes;
       }()},
      {"face index not below the vertex count",
       triangleObject().words("FACE", faceRecord(0, 1, 3)).bytes()},
      {"faces before any vertices",
       FormatImage().words("ENTY", {u32(1), u32(0)}).words("FACE", faceRecord(0, 0, 0)).bytes()},
      {"a second vertex array",
       triangleObject().words("VRTX", {f32(0), f32(0), f32(0), u32(0)}).bytes()},
      {"a morph form of another vertex count",
       morphWithForm().string("MFNM", "b").words("VRTX", {f32(0), f32(0), f32(0), u32(0)}).bytes()},
      {"a morph form's vertices without a form",
       FormatImage()
           .words("ENTY", {u32(2), u32(0)})
           .words("VRTX", {f32(0), f32(0), f32(0), u32(0)})
           .bytes()},
      {"motion keys that are not a whole number of records",
       triangleObject().raw("KEY3", std::vector<uint8_t>(60)).bytes()},
      {"faces that are not a whole number of records",
       triangleObject().raw("FACE", std::vector<uint8_t>(44)).bytes()},
      {"glow key records smaller than their fields",
       triangleObject()
           .words("GLWK", {u32(24), u32(0), f32(0), f32(0), f32(0), u32(0), f32(1)})
           .bytes()},
      {"glow key records of size 0", triangleObject().words("GLWK", {u32(0)}).bytes()},
      {"field-of-view key records smaller than their fields",
       FormatImage()
           .words("ENTY", {u32(666), u32(0)})
           .words("FOVK", {u32(20), u32(0), f32(0), f32(0), f32(0), u32(0)})
           .bytes()},
      {"field-of-view keys not a whole number of records",
       FormatImage().words("ENTY", {u32(666), u32(0)}).raw("FOVK", {0, 0, 0, 24, 1, 2}).bytes()},
      {"a position of 8 bytes", triangleObject().words("POSN", {f32(0), f32(0)}).bytes()},
      {"an entity chunk of 4 bytes", FormatImage().words("ENTY", {u32(1)}).bytes()},
      {"a clip chunk of 12 bytes", FormatImage().words("CLIP", {f32(1), f32(2), f32(3)}).bytes()},
      {"two glow values in version 2", FormatImage()
                                           .words("VERS", {u32(2)})
                                           .words("ENTY", {u32(1), u32(0)})
                                           .words("GLOW", {f32(1), f32(1)})
                                           .bytes()},
      {"a light chunk longer than its fields",
       light().words("LGHT", {u32(1), f32(1), f32(1), u32(0), u32(0)}).bytes()},
      {"a morph key of 4 bytes", morphWithForm().words("MFKF", {u32(0)}).bytes()},
      {"a name without its NUL", triangleObject().raw("NAME", {'a', 'b', 'c', 'd'}).bytes()},
      {"an empty name chunk", triangleObject().raw("NAME", {}).bytes()},
      {"vertices for a light",
       light().words("AVTX", {f32(0), f32(0), f32(0), f32(1), u32(0)}).bytes()},
      {"faces for a light", light().words("FACE", faceRecord(0, 0, 0)).bytes()},
      {"glow keys for a light", light().words("GLWK", {u32(28)}).bytes()},
      {"a surface light effect for a light", light().string("SPRE", "flare").bytes()},
      {"a texture map for a light", light().string("TXTR", "tiles").bytes()},
      {"object surface flags after a morph object's entity",
       FormatImage().words("ENTY", {u32(2), u32(0)}).words("OBJT", {u32(0)}).bytes()},
      {"morph surface flags for an object", triangleObject().words("MOBJ", {u32(0)}).bytes()},
      {"a light chunk for an object", triangleObject().words("LGHT", {u32(1)}).bytes()},
      {"a camera chunk for an object", triangleObject().words("CMRA", {u32(0), f32(45)}).bytes()},
      {"an entity chunk before any entity",
       FormatImage().words("POSN", {f32(0), f32(0), f32(0)}).bytes()},
      {"a parent that does not exist", triangleObject().string("PRNT", "nobody").bytes()},
      {"the camera's parent that does not exist",
       FormatImage().words("ENTY", {u32(666), u32(0)}).string("PRNT", "nobody").bytes()},
      {"a morph key's form name without a morph key", morphWithForm().string("MKFN", "a").bytes()},
      {"a morph key without a form name", morphWithForm().words("MFKF", {u32(0), u32(0)}).bytes()},
      {"a morph key naming a form that does not exist",
       morphWithForm().words("MFKF", {u32(0), u32(0)}).string("MKFN", "b").bytes()},
      {"a morph key showing a form without vertices", morphWithForm()
                                                          .string("MFNM", "empty")
                                                          .words("MFKF", {u32(0), u32(0)})
                                                          .string("MKFN", "empty")
                                                          .bytes()},
      {"a surface light effect that does not exist",
       triangleObject().string("SPRE", "flare").bytes()},
      {"a light's effect that does not exist", light().string("LGTE", "flare").bytes()},
      {"a map that cannot be loaded", triangleObject().string("TXTR", "/no/such/map.iff").bytes()},
  });
  return cases;
}

struct ExpectedFault {
  uint32_t reason;
  const char* chunk;  // null: the fault names no chunk
};

// What XELKT_LoadFault says of each bad scene.
ExpectedFault expectedFault(const std::string& what) {
  // Keyed by the text of the case and built once. at() throws on a text without an entry, so a
  // scene added to badScenes or to the shared effect cases fails its memory test until it has a
  // row here.
  static const std::map<std::string, ExpectedFault> faults = {
      {"not a FORM", {SFRNotScene, nullptr}},
      {"a FORM of another type", {SFRNotScene, nullptr}},
      {"a chunk that runs past the FORM", {SFRPastEnd, "VERS"}},
      {"an unknown chunk that runs past the FORM", {SFRPastEnd, "ABCD"}},
      {"a partial chunk header at the end", {SFRPastEnd, nullptr}},
      {"face index not below the vertex count", {SFRVertexIndex, "FACE"}},
      {"faces before any vertices", {SFRNoContext, "FACE"}},
      {"a second vertex array", {SFRSecondArray, "VRTX"}},
      {"a morph form of another vertex count", {SFRVertexCount, "VRTX"}},
      {"a morph form's vertices without a form", {SFRNoContext, "VRTX"}},
      {"motion keys that are not a whole number of records", {SFRRecords, "KEY3"}},
      {"faces that are not a whole number of records", {SFRRecords, "FACE"}},
      {"glow key records smaller than their fields", {SFRRecordSize, "GLWK"}},
      {"glow key records of size 0", {SFRRecordSize, "GLWK"}},
      {"field-of-view key records smaller than their fields", {SFRRecordSize, "FOVK"}},
      {"field-of-view keys not a whole number of records", {SFRRecords, "FOVK"}},
      {"a position of 8 bytes", {SFRSize, "POSN"}},
      {"an entity chunk of 4 bytes", {SFRSize, "ENTY"}},
      {"a clip chunk of 12 bytes", {SFRSize, "CLIP"}},
      {"two glow values in version 2", {SFRSize, "GLOW"}},
      {"a light chunk longer than its fields", {SFRSize, "LGHT"}},
      {"a morph key of 4 bytes", {SFRSize, "MFKF"}},
      {"a name without its NUL", {SFRNoNul, "NAME"}},
      {"an empty name chunk", {SFRNoNul, "NAME"}},
      {"vertices for a light", {SFRNoContext, "AVTX"}},
      {"faces for a light", {SFRNoContext, "FACE"}},
      {"glow keys for a light", {SFRNoContext, "GLWK"}},
      {"a surface light effect for a light", {SFRNoContext, "SPRE"}},
      {"a texture map for a light", {SFRNoContext, "TXTR"}},
      {"object surface flags after a morph object's entity", {SFRNoContext, "OBJT"}},
      {"morph surface flags for an object", {SFRNoContext, "MOBJ"}},
      {"a light chunk for an object", {SFRNoContext, "LGHT"}},
      {"a camera chunk for an object", {SFRNoContext, "CMRA"}},
      {"an entity chunk before any entity", {SFRNoContext, "POSN"}},
      {"a parent that does not exist", {SFRNoParent, "PRNT"}},
      {"the camera's parent that does not exist", {SFRNoParent, "PRNT"}},
      {"a morph key's form name without a morph key", {SFRNoContext, "MKFN"}},
      {"a morph key without a form name", {SFRNoForm, nullptr}},
      {"a morph key naming a form that does not exist", {SFRNoForm, "MKFN"}},
      {"a morph key showing a form without vertices", {SFREmptyForm, nullptr}},
      {"a surface light effect that does not exist", {SFRNoEffect, "SPRE"}},
      {"a light's effect that does not exist", {SFRNoEffect, "LGTE"}},
      {"an effect's name before any effect", {SFRNoContext, "LENM"}},
      {"an element before any effect", {SFRNoContext, "LEEL"}},
      {"an element's name before any element", {SFRNoContext, "LEEN"}},
      {"an element's map before any element", {SFRNoContext, "LEEM"}},
      {"a map that cannot be loaded", {SFRMap, "TXTR"}}};
  return faults.at(what);
}

uint32_t idOf(const char* chunk) {
  // The first letter goes into the top byte, as in the file: VERS gives 0x56455253. Each char
  // passes through uint8_t because a negative one would spread its sign over the upper bits. Null
  // gives 0, the id expected when a fault names no chunk.
  return chunk == nullptr ? 0
                          : uint32_t(uint8_t(chunk[0])) << 24 | uint32_t(uint8_t(chunk[1])) << 16 |
                                uint32_t(uint8_t(chunk[2])) << 8 | uint8_t(chunk[3]);
}

class BadScene : public testing::TestWithParam<BadFile> {
 protected:
  void SetUp() override { XELK_SetRenderColorModel(XELK_CLUT8); }
};

// The loader gets the address of fault in a tag and has to fill it in besides returning null and
// -1. The heap is checked with no free call in between, so whatever a half-built scene had
// allocated must be gone by the time the load returns.
TEST_P(BadScene, FailsFromMemoryWithNothingLeftBehindAndSaysWhere) {
  CountingHeap heap;
  SceneFileFault fault{};
  const LoadResult loaded = loadImage(GetParam().bytes, {{XELKT_LoadFault, word(&fault)}});
  EXPECT_EQ(loaded.scene, nullptr);
  EXPECT_EQ(loaded.error, -1);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
  const ExpectedFault expected = expectedFault(GetParam().what);
  EXPECT_EQ(fault.Reason, expected.reason) << sceneFileReasonText(fault.Reason);
  EXPECT_EQ(fault.Chunk, idOf(expected.chunk));
  if (expected.chunk != nullptr) {
    // The offset must point at the chunk's id, with all four letters inside the image. The
    // assertion ends the test before memcmp could read past the bytes.
    ASSERT_LE(size_t{fault.Offset} + 4, GetParam().bytes.size());
    EXPECT_EQ(std::memcmp(GetParam().bytes.data() + fault.Offset, expected.chunk, 4), 0);
  }
}

TEST_P(BadScene, FailsFromAFileWhichIsClosedAgain) {
  const std::string path = writeTemporary(GetParam().bytes, "bad.xelk");
  // Counted after the temporary file is closed, so a higher count at the end points to a file the
  // load left open.
  const int descriptors = openDescriptors();
  CountingHeap heap;
  // 7 is neither 0 nor -1, so the check below passes only if the load really wrote its result.
  int32_t error = 7;
  const TagItem tags[] = {{XELKT_LoadFileName, word(path.c_str())},
                          {XELKT_LoadError, word(&error)},
                          {TAG_DONE, 0}};
  EXPECT_EQ(XELK_LoadSceneA(tags), nullptr);
  EXPECT_EQ(error, -1);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
  EXPECT_EQ(openDescriptors(), descriptors);
  std::remove(path.c_str());
}

std::string caseName(const testing::TestParamInfo<BadFile>& info) {
  std::string name;
  // GoogleTest takes only ASCII letters, digits and underscores in a case name: "not a FORM"
  // becomes not_a_FORM. The cast matters because isalnum is undefined for a negative char.
  for (const char* c = info.param.what; *c != '\0'; ++c)
    name += std::isalnum(uint8_t(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadScene, testing::ValuesIn(badScenes()), caseName);

// Sources that are not there, or shorter than their FORM says, fail the same way (a memory
// image must hold its whole FORM, so only a file can be short).
TEST(BadSource, NoSourceAMissingFileAShortFileAndAFileShorterThanItsFormFail) {
  CountingHeap heap;
  int32_t error = 7;
  // Neither a file name nor a buffer is given. error goes back to 7 before each further load, so a
  // -1 left from the one before cannot pass for a new result.
  const TagItem none[] = {{XELKT_LoadError, word(&error)}, {TAG_DONE, 0}};
  EXPECT_EQ(XELK_LoadSceneA(none), nullptr);
  EXPECT_EQ(error, -1);
  error = 7;
  const TagItem missing[] = {{XELKT_LoadFileName, word("/no/such/scene.xelk")},
                             {XELKT_LoadError, word(&error)},
                             {TAG_DONE, 0}};
  EXPECT_EQ(XELK_LoadSceneA(missing), nullptr);
  EXPECT_EQ(error, -1);
  // Six bytes end inside the size field, short of the 12-byte header.
  const std::string path = writeTemporary({'F', 'O', 'R', 'M', 0, 0}, "short.xelk");
  error = 7;
  const TagItem shortFile[] = {{XELKT_LoadFileName, word(path.c_str())},
                               {XELKT_LoadError, word(&error)},
                               {TAG_DONE, 0}};
  EXPECT_EQ(XELK_LoadSceneA(shortFile), nullptr);
  EXPECT_EQ(error, -1);
  std::vector<uint8_t> cut = triangleObject().words("FACE", faceRecord(0, 1, 2)).bytes();
  // The whole image is 168 bytes and its FORM size says 160. Cut to 148, it keeps all its chunk
  // headers, but FACE ends after 20 of its 40 data bytes.
  cut.resize(cut.size() - 20);
  const std::string cutPath = writeTemporary(cut, "cut.xelk");
  error = 7;
  const TagItem cutFile[] = {{XELKT_LoadFileName, word(cutPath.c_str())},
                             {XELKT_LoadError, word(&error)},
                             {TAG_DONE, 0}};
  EXPECT_EQ(XELK_LoadSceneA(cutFile), nullptr);
  EXPECT_EQ(error, -1);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
  std::remove(path.c_str());
  std::remove(cutPath.c_str());
}

const std::vector<BadFile>& badEffects() {
  // Where two effects are given, the bad map belongs to the second, so the first, already
  // complete, has to be freed along with the unfinished one. The 8-byte LTEF is one word longer
  // than the single value an effect chunk holds.
  static const std::vector<BadFile> cases = withEffectChunksWithoutRecords({
      {"a FORM of another type", withHeader("FORM", "ILBM")},
      {"an element's map that cannot be loaded, after a whole effect",
       FormatImage()
           .words("LTEF", {u32(0)})
           .words("LEEL", {u32(0), u32(0), u32(0), u32(0)})
           .words("LTEF", {u32(1)})
           .words("LEEL", {u32(0), u32(0), u32(0), u32(0)})
           .string("LEEM", "/no/such/map.iff")
           .bytes()},
      {"an effect chunk of 8 bytes", FormatImage().words("LTEF", {u32(0), u32(0)}).bytes()},
      {"a chunk that runs past the FORM", chunkPastTheForm("LTEF")},
  });
  return cases;
}

class BadEffect : public testing::TestWithParam<BadFile> {
 protected:
  void SetUp() override { XELK_SetRenderColorModel(XELK_CLUT8); }
};

TEST_P(BadEffect, FailsWithNothingLeftBehind) {
  // One heap watches both passes, from memory and then from the file, so the check after the loop
  // covers what either may have kept.
  CountingHeap heap;
  for (bool fromFile : {false, true}) {
    const std::string path = writeTemporary(GetParam().bytes, "bad-effect.xelk");
    const int descriptors = openDescriptors();
    int32_t error = 7;
    // The memory source is a bare pointer without a length, so the loader can learn the extent
    // only from the FORM size. An image used here must hold all the bytes that size announces,
    // even when a chunk inside it claims too many.
    const TagItem tags[] = {
        {fromFile ? uint32_t{XELKT_LELoadFileName} : uint32_t{XELKT_LELoadBuffer},
         fromFile ? word(path.c_str()) : word(GetParam().bytes.data())},
        {XELKT_LELoadError, word(&error)},
        {TAG_DONE, 0}};
    EXPECT_EQ(XELK_LoadLightEffectA(tags), nullptr);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(openDescriptors(), descriptors);
    std::remove(path.c_str());
  }
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadEffect, testing::ValuesIn(badEffects()), caseName);

}  // namespace
}  // namespace xelk::test
