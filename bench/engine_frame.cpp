/*
 * Draws a prepared workload of triangles through the engine's face renderer, in 8-bit or 15-bit
 * colour. The constructor makes once what the frames need: palette, shade table, texture, one
 * owner per surface, and faces that point into shared vertex and owner arrays. Drawing and pixel
 * counting first call bindView, because the engine takes its target from process-wide variables.
 * The checksum clears the buffers and draws a frame, while the pixel count renders face by face
 * against a marker value that no face writes.
 */
#include "bench/engine_frame.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "bench/bench_palette.h"
#include "bench/pixel_writes.h"
#include "pipeline/banded_pass.h"
#include "pipeline/deep_entry_type.h"
#include "pipeline/publish_render_state.h"
#include "scene/render_state.h"
#include "toolkit/palette_file.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/face_raster.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/palette.h"
#include "xelk/scene.h"

namespace framebench {

namespace {

constexpr uint8_t kHalfTransparent = 128;

// The three purely textured variants share one flag here; textureFilter is what tells them apart.
// The return after the switch covers a value outside the enumeration.
uint32_t surfaceFlags(Variant variant) {
  switch (variant) {
    case Variant::Flat: return 0;
    case Variant::Gouraud: return SFGur;
    case Variant::Textured:
    case Variant::TexturedBilinear:
    case Variant::TexturedMipBilinear: return SFTxt;
    case Variant::TexturedGouraud: return SFTxt | SFGur;
    case Variant::TransparentFlat: return SFTrn;
  }
  return 0;
}

// The TxtFilter of an RGB15 surface: 0 nearest, 1 bilinear, 3 bilinear from a mip level.
uint32_t textureFilter(Variant variant) {
  return variant == Variant::TexturedBilinear ? 1 : variant == Variant::TexturedMipBilinear ? 3 : 0;
}

}  // namespace

// Faces hold pointers to vertices and owners, depth entries point to faces, and the scene points
// to the depth list, so none of these arrays may grow or move once the constructor has filled
// them.
struct EngineFrame::Records {
  std::vector<uint32_t> colourTable;
  Palette* palette = nullptr;
  LUT* shade = nullptr;
  std::vector<uint8_t> texels;
  Map texture{};
  Map texture15{};  // the same texture as RGB15 texels with its mip levels, in the engine's heap
  ObjectEntity owners[kSurfaceCount]{};
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
  std::vector<DeepEntry> depthList;  // the faces far to near, as the scene transform leaves them
  Scene scene{};                     // holds only the depth list
  std::vector<uint8_t> buffer;
  std::vector<uint16_t> buffer16;
  uint32_t width = 0, height = 0;
  Model model = Model::CLUT8;
  Workload workload;

  // The pixels of texture are not freed here because they belong to the texels vector. The palette
  // goes last, after the tables made from it. Since records_ is already built when the
  // constructor's body runs, this destructor also runs after a throw from that body.
  ~Records() {
    XELK_free(texture15.Pixels);
    XELK_free(texture15.MipTable);
    for (ObjectEntity& owner : owners) XELK_free(owner.TransTable);
    const TagItem none[] = {{TAG_DONE, 0}};
    XELK_FreeLUTA(shade, none);
    XELK_FreePalette(palette);
  }
};

EngineFrame::EngineFrame(const Workload& workload, Model model, Variant variant)
    : records_(std::make_unique<Records>()) {
  Records& r = *records_;
  r.model = model;
  XELK_SetRenderColorModel(model == Model::CLUT8 ? XELK_CLUT8 : XELK_RGB15);
  XELK_InitFFBPpower2();
  r.colourTable = xelk::tools::hostColourTable(benchColours());
  const TagItem paletteTags[] = {{XELKT_PaletteColors, reinterpret_cast<uintptr_t>(r.colourTable.data())},
                                 {XELKT_PaletteHash, 1},
                                 {TAG_DONE, 0}};
  r.palette = XELK_AllocPaletteA(paletteTags);
  const TagItem shadeTags[] = {{XELKT_LUTType, LUTShade},
                               {XELKT_LUTPalette, reinterpret_cast<uintptr_t>(r.palette)},
                               {TAG_DONE, 0}};
  r.shade = r.palette ? XELK_AllocLUTA(shadeTags) : nullptr;
  if (r.shade == nullptr) throw std::runtime_error("the engine cannot make the palette and its shade table");

  // The texture as the map loader leaves a 256 × 256 picture: one extra row, shifts and masks.
  r.texels = benchTexture();
  // Repeats row 0 after row 255, making 257 rows or 65,792 texels, so a read one row past the
  // bottom finds the texels of the top row, as if the texture wrapped.
  r.texels.insert(r.texels.end(), r.texels.begin(), r.texels.begin() + 256);
  r.texture.Width = r.texture.Height = 256;
  r.texture.WidthShift = r.texture.HeightShift = 8;
  r.texture.WidthMask = r.texture.HeightMask = 255;
  r.texture.PixelSize = 1;
  r.texture.Pixels = r.texels.data();
  r.texture.Flags = MF256 | MFPowerOfTwo | MFSquare;
  if (model == Model::RGB15) {
    // The pens' colours as texels, then mip levels built by the engine.
    const auto colours = benchColours();
    r.texture15 = r.texture;
    r.texture15.PixelSize = 2;
    auto* texels15 = static_cast<uint16_t*>(XELK_malloc(r.texels.size() * sizeof(uint16_t)));
    // Stored before the null test on purpose: the copied map still points at the texels vector's
    // storage, and throwing with that pointer in place would make ~Records pass the vector's
    // memory to XELK_free.
    r.texture15.Pixels = texels15;
    if (texels15 == nullptr) throw std::runtime_error("the engine's heap is exhausted");
    for (size_t i = 0; i < r.texels.size(); ++i) {
      const uint32_t rgb = colours[r.texels[i]];
      // Keeps the top five bits of each channel: 0xFF8000 gives 31 << 10 | 16 << 5 | 0 = 0x7E00.
      // Bit 15 stays clear, which writtenPixels relies on for its marker.
      texels15[i] = uint16_t((rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
    }
    if (XELK_AddMipToMap(&r.texture15, 65535) == nullptr) {
      throw std::runtime_error("the engine cannot make the texture's mip levels");
    }
  }

  for (uint32_t s = 0; s < kSurfaceCount; ++s) {
    ObjectEntity& owner = r.owners[s];
    owner.Kind = XELK_KindObject;
    owner.Flags = EFVisible;
    owner.SurfaceFlags = surfaceFlags(variant);
    // The opacity goes into the top byte, so a half-transparent surface of colour 0xFF0000 gets
    // 0x80FF0000.
    owner.Color = (variant == Variant::TransparentFlat ? uint32_t(kHalfTransparent) << 24 : 0) | kSurfaceColours[s];
    owner.TxtMap = model == Model::CLUT8 ? &r.texture : &r.texture15;
    owner.TxtFilter = textureFilter(variant);
    XELK_UpdateObjectColorIndex(&owner, r.palette);
    if (model == Model::CLUT8 && variant == Variant::TransparentFlat &&
        XELK_PrecalcTransLUT(&owner, r.palette) == nullptr) {
      throw std::runtime_error("the engine cannot make a transparency table");
    }
  }

  r.workload = workload;
  r.width = workload.width, r.height = workload.height;
  r.buffer.assign(size_t(r.width) * r.height, 0);
  r.buffer16.assign(size_t(r.width) * r.height, 0);
  const size_t count = workload.triangleCount();
  r.vertices.resize(count * 3);
  r.faces.resize(count);
  size_t n = 0;
  for (const auto& layer : workload.layers) {
    for (const Triangle& triangle : layer) {
      Face& face = r.faces[n];
      for (int k = 0; k < 3; ++k) {
        Vertex& v = r.vertices[n * 3 + k];
        const Corner& c = triangle.corner[k];
        v.ScreenX = c.x, v.ScreenY = c.y;
        v.CamPos[2] = 100.0f;
        v.TexRow = c.row, v.TexCol = c.col;
        // One intensity, or the same one in each of the three RGB15 light bytes.
        v.Light = model == Model::CLUT8 ? c.light : int32_t(c.light * 0x010101u);
        face.Vert[k] = &v;
        face.TexCoord[2 * k] = c.row, face.TexCoord[2 * k + 1] = c.col;
      }
      face.Owner = &r.owners[triangle.surface];
      ++n;
    }
  }
  // All entries carry the same depth as the vertices, so the values can't tell the faces apart;
  // the order of the list, layer after layer as in the workload, is what says which face comes
  // first.
  for (Face& face : r.faces) r.depthList.push_back({kEntryFace, 100.0f, &face});
  r.scene.DeepBuffer = r.depthList.data();
  r.scene.DeepCount = r.scene.DeepCapacity = static_cast<uint32_t>(r.depthList.size());
}

EngineFrame::~EngineFrame() = default;

// Called again for each frame, since another EngineFrame with a different model or size may have
// pointed these variables at its own buffers. Both buffers are bound in either model; the colour
// model and pixel size say which one is in use.
void EngineFrame::bindView() {
  Records& r = *records_;
  XELK_RenderColorModel = r.model == Model::CLUT8 ? XELK_CLUT8 : XELK_RGB15;
  XELK_PixelSize = XELK_ChunkyPixelSize = r.model == Model::CLUT8 ? 1 : 2;
  XELK_RenderPhase = XELK_PhaseMain;
  XELK_RenderTypeMask = 0;
  XELK_Chunky = XELK_Chunky8 = r.buffer.data();
  XELK_Chunky16 = r.buffer16.data();
  XELK_ChunkyWidth = int32_t(r.width), XELK_ChunkyHeight = int32_t(r.height);
  XELK_GouraudShadeLUT = r.shade;
}

void EngineFrame::draw() {
  bindView();
  BandedPass pass(XELK_ChunkyHeight);
  // A kept pass is given the depth list to work from; otherwise the faces are rendered one by one
  // from the array, in the same order. The pass's own draw is called in both cases.
  if (pass.kept()) {
    pass.setUpDepthList(records_->scene, false, nullptr);
  } else {
    for (Face& face : records_->faces) XELK_RenderFace2(&face);
  }
  pass.draw();
}

uint64_t EngineFrame::writtenPixels() {
  // Pen 255 is never a fitted pen nor a texel of the bench texture, and no RGB15 face writes
  // bit 15.
  constexpr uint8_t kUnwritten = 255;
  constexpr uint16_t kUnwritten16 = 0xFFFF;
  Records& r = *records_;
  bindView();
  // Face n is the n-th triangle counted through the layers in order, which is how the constructor
  // filled the array. Changing that order would pair the workload's triangles with the wrong
  // faces.
  const auto drawFace = [&](size_t n) { XELK_RenderFace2(&r.faces[n]); };
  return r.model == Model::CLUT8
             ? countWrittenPixels(r.buffer, r.workload, kUnwritten, drawFace)
             : countWrittenPixels(r.buffer16, r.workload, kUnwritten16, drawFace);
}

std::string EngineFrame::target() const {
  return records_->model == Model::CLUT8 ? "8-bit view" : "16-bit view";
}

uint64_t EngineFrame::viewChecksum() {
  Records& r = *records_;
  // The triangles need not cover the whole view, so pixels left by an earlier frame would
  // otherwise enter the sum.
  std::fill(r.buffer.begin(), r.buffer.end(), 0);
  std::fill(r.buffer16.begin(), r.buffer16.end(), 0);
  draw();
  // FNV-1a over the view's bytes.
  const auto* bytes = r.model == Model::CLUT8 ? r.buffer.data()
                                              : reinterpret_cast<const uint8_t*>(r.buffer16.data());
  // The size is in bytes: a 640 × 480 view gives 307,200 in 8-bit and 614,400 in 16-bit. Hashing
  // 16-bit pixels as bytes makes that sum depend on the host's byte order.
  const size_t size =
      r.model == Model::CLUT8 ? r.buffer.size() : r.buffer16.size() * sizeof(uint16_t);
  uint64_t sum = 0xCBF29CE484222325u;
  for (size_t i = 0; i < size; ++i) sum = (sum ^ bytes[i]) * 0x100000001B3u;
  return sum;
}

}  // namespace framebench
