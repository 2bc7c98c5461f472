#include "bench/mesa_frame.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <stdexcept>
#include <vector>

#include "bench/bench_palette.h"

namespace framebench {

namespace {

constexpr float kHalfTransparent = 0.5f;

struct GlVertex {
  float x, y;
  float s, t;
  uint8_t r, g, b, a;
};

bool textured(Variant variant) {
  return variant == Variant::Textured || variant == Variant::TexturedGouraud ||
         variant == Variant::TexturedBilinear || variant == Variant::TexturedMipBilinear;
}

// The sampling that matches ours: nearest, bilinear, or bilinear within the nearest mip level.
GLint minFilter(Variant variant) {
  switch (variant) {
    case Variant::TexturedBilinear: return GL_LINEAR;
    case Variant::TexturedMipBilinear: return GL_LINEAR_MIPMAP_NEAREST;
    default: return GL_NEAREST;
  }
}
bool gouraud(Variant variant) { return variant == Variant::Gouraud || variant == Variant::TexturedGouraud; }

// The corner's colour: the surface colour for flat faces, scaled by the corner's light for
// Gouraud ones, white light alone for textured Gouraud ones (the texture is modulated).
GlVertex glVertex(const Corner& c, uint32_t surface, Variant variant) {
  const uint32_t rgb = textured(variant) ? 0xFFFFFF : kSurfaceColours[surface];
  const uint32_t light = gouraud(variant) ? c.light : 255;
  const auto gun = [&](int shift) { return uint8_t((rgb >> shift & 0xFF) * light / 255); };
  const uint8_t alpha = variant == Variant::TransparentFlat ? uint8_t(255 * kHalfTransparent) : 255;
  return {c.x, c.y, c.col / 256.0f, c.row / 256.0f, gun(16), gun(8), gun(0), alpha};
}

}  // namespace

struct MesaFrame::Context {
  OSMesaContext osmesa = nullptr;
  std::vector<uint8_t> buffer;
  GLuint vertexBuffer = 0;
  GLuint texture = 0;
  std::vector<GLsizei> layerCounts;
  Variant variant = Variant::Flat;

  ~Context() {
    if (osmesa == nullptr) return;
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteTextures(1, &texture);
    OSMesaDestroyContext(osmesa);
  }
};

MesaFrame::MesaFrame(const Workload& workload, Variant variant) : context_(std::make_unique<Context>()) {
  Context& c = *context_;
  c.variant = variant;
  c.osmesa = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
  c.buffer.assign(size_t(workload.width) * workload.height * 4, 0);
  if (c.osmesa == nullptr ||
      !OSMesaMakeCurrent(c.osmesa, c.buffer.data(), GL_UNSIGNED_BYTE, GLsizei(workload.width), GLsizei(workload.height))) {
    throw std::runtime_error("OSMesa cannot make a context");
  }
  OSMesaPixelStore(OSMESA_Y_UP, 0);
  glViewport(0, 0, GLsizei(workload.width), GLsizei(workload.height));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, workload.width, workload.height, 0.0, -1.0, 1.0);  // pixels, y downwards
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_DITHER);
  glShadeModel(gouraud(variant) ? GL_SMOOTH : GL_FLAT);
  if (variant == Variant::TransparentFlat) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }

  if (textured(variant)) {
    const auto colours = benchColours();
    std::vector<uint8_t> rgba;
    for (uint8_t pen : benchTexture()) {
      const uint32_t rgb = colours[pen];
      rgba.insert(rgba.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255});
    }
    glGenTextures(1, &c.texture);
    glBindTexture(GL_TEXTURE_2D, c.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (variant == Variant::TexturedMipBilinear) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(variant));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    variant == Variant::Textured || variant == Variant::TexturedGouraud ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, gouraud(variant) ? GL_MODULATE : GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
  }

  // Flat shading takes a triangle's colour from its last corner; every corner carries it.
  std::vector<GlVertex> vertices;
  for (const auto& layer : workload.layers) {
    for (const Triangle& triangle : layer) {
      for (const Corner& corner : triangle.corner) vertices.push_back(glVertex(corner, triangle.surface, variant));
    }
    c.layerCounts.push_back(GLsizei(layer.size() * 3));
  }
  glGenBuffers(1, &c.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, c.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GlVertex)), vertices.data(), GL_STATIC_DRAW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, sizeof(GlVertex), reinterpret_cast<const void*>(offsetof(GlVertex, x)));
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), reinterpret_cast<const void*>(offsetof(GlVertex, r)));
  if (textured(variant)) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(GlVertex), reinterpret_cast<const void*>(offsetof(GlVertex, s)));
  }
  if (glGetError() != GL_NO_ERROR) throw std::runtime_error("OpenGL set-up failed");
}

MesaFrame::~MesaFrame() = default;

void MesaFrame::draw() {
  GLint first = 0;
  for (GLsizei count : context_->layerCounts) {
    glDrawArrays(GL_TRIANGLES, first, count);
    first += count;
  }
  glFinish();
}

}  // namespace framebench
