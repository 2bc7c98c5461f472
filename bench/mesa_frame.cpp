/*
 * Draws the benchmark's triangles through OpenGL on an off-screen context. The constructor does
 * all the preparation: it makes the context current, attaches a renderbuffer of the wanted pixel
 * size, sets the fixed-function state for the variant, uploads the texture if there is one and
 * packs the corners of all layers into one vertex buffer. Drawing then relies on that state still
 * being bound and issues one call per layer from the stored vertex counts. The pixel count wraps
 * the same drawing in a query. The GL names live in a context structure whose destructor releases
 * them.
 */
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

// The corner's colour. In 16-bit colour: the surface colour for flat faces, scaled by the
// corner's light for Gouraud ones, white light alone for textured Gouraud ones (the texture is
// modulated). In one 8-bit channel: the surface's pen, the light, or the light alone.
GlVertex glVertex(const Corner& c, uint32_t surface, Model model, Variant variant) {
  // With one channel the surface number is copied into all three guns, so red, the one the target
  // keeps, holds the pen: surface 37 becomes 0x252525.
  const uint32_t rgb = textured(variant)       ? 0xFFFFFF
                       : model == Model::CLUT8 ? surface * 0x010101u
                                               : kSurfaceColours[surface];
  const uint32_t light = gouraud(variant) ? c.light : 255;
  const auto gun = [&](int shift) {
    // The light stands in for the pen here instead of scaling it; the other cases take the product
    // below.
    if (model == Model::CLUT8 && gouraud(variant) && !textured(variant)) return uint8_t(light);
    // Light 255 leaves the gun as it is; a gun of 200 under light 128 gives 25600 / 255 = 100,
    // rounded down.
    return uint8_t((rgb >> shift & 0xFF) * light / 255);
  };
  // 255 × 0.5 is 127.5, cut to 127, so the blend is a shade under one half.
  const uint8_t alpha = variant == Variant::TransparentFlat ? uint8_t(255 * kHalfTransparent) : 255;
  // Texture coordinates count in whole textures of 256 texels. Column 384 becomes 1.5, which the
  // repeat mode set in the constructor wraps to the middle of the texture.
  return {c.x, c.y, c.col / 256.0f, c.row / 256.0f, gun(16), gun(8), gun(0), alpha};
}

struct TargetFormat {
  GLenum format;
  const char* name;
};

// What the rows draw into: one 8-bit channel, or the first 16-bit colour format the driver
// renders to.
constexpr TargetFormat kEightBit[] = {{GL_R8, "GL_R8"}};
// Tried from first to last, so the order is the order of preference; the 32-bit format is the last
// resort.
constexpr TargetFormat kSixteenBit[] = {
    {GL_RGB565, "GL_RGB565"}, {GL_RGB5_A1, "GL_RGB5_A1"}, {GL_RGBA8, "GL_RGBA8"}};

}  // namespace

struct MesaFrame::Context {
  OSMesaContext osmesa = nullptr;
  uint8_t pixel[4]{};
  GLuint framebuffer = 0;
  GLuint colour = 0;
  GLuint vertexBuffer = 0;
  GLuint texture = 0;
  GLuint query = 0;
  std::string target;
  std::vector<GLsizei> layerCounts;

  // The GL objects go before the context that holds them, and this context must be current at that
  // time. Without a context there is nothing to delete. Names still 0 after a set-up that stopped
  // halfway are ignored by the glDelete calls.
  ~Context() {
    if (osmesa == nullptr) return;
    glDeleteQueries(1, &query);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteTextures(1, &texture);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    OSMesaDestroyContext(osmesa);
  }

  void attachTarget(Model model, GLsizei width, GLsizei height) {
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    // Gives the same renderbuffer new storage at each attempt, so a refused format is simply
    // replaced by the next. Reading the error also resets it, which keeps one attempt's failure
    // from counting against the following one.
    const auto tryFormat = [&](const TargetFormat& f) {
      glRenderbufferStorage(GL_RENDERBUFFER, f.format, width, height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
      return glGetError() == GL_NO_ERROR &&
             glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    if (model == Model::CLUT8) {
      for (const TargetFormat& f : kEightBit) {
        if (tryFormat(f)) return void(target = f.name);
      }
    } else {
      for (const TargetFormat& f : kSixteenBit) {
        if (tryFormat(f)) return void(target = f.name);
      }
    }
    throw std::runtime_error("Mesa renders to none of the framebuffer formats tried");
  }
};

MesaFrame::MesaFrame(const Workload& workload, Model model, Variant variant)
    : context_(std::make_unique<Context>()) {
  // The member is complete before this body runs, so an exception thrown below still destroys the
  // context and the objects made so far.
  Context& c = *context_;
  c.osmesa = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
  if (c.osmesa == nullptr || !OSMesaMakeCurrent(c.osmesa, c.pixel, GL_UNSIGNED_BYTE, 1, 1)) {
    throw std::runtime_error("OSMesa cannot make a context");
  }
  c.attachTarget(model, GLsizei(workload.width), GLsizei(workload.height));
  glViewport(0, 0, GLsizei(workload.width), GLsizei(workload.height));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, workload.width, workload.height, 0.0, -1.0, 1.0);  // pixels, y downwards
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  // Dithering is on by default in OpenGL and could alter the colours written to a 16-bit target.
  glDisable(GL_DITHER);
  glShadeModel(gouraud(variant) ? GL_SMOOTH : GL_FLAT);
  if (variant == Variant::TransparentFlat) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }

  if (textured(variant)) {
    glGenTextures(1, &c.texture);
    glBindTexture(GL_TEXTURE_2D, c.texture);
    const std::vector<uint8_t> pens = benchTexture();
    if (model == Model::CLUT8) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // Pens are stored as red values without a palette, so an unfiltered, unmodulated texel
      // reaches the one-channel target as the pen itself.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 256, 256, 0, GL_RED, GL_UNSIGNED_BYTE, pens.data());
    } else {
      const auto colours = benchColours();
      std::vector<uint8_t> rgb;
      for (uint8_t pen : pens) {
        // This c is a colour and hides the context reference of the same name until the loop body
        // ends.
        const uint32_t c = colours[pen];
        rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
      }
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    }
    if (variant == Variant::TexturedMipBilinear) glGenerateMipmap(GL_TEXTURE_2D);
    // Must be set: the default minifying filter expects mip levels, and a texture without them
    // would count as incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(variant));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    variant == Variant::Textured || variant == Variant::TexturedGouraud ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Modulation multiplies the texel by the corner's light; replacement ignores the vertex
    // colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, gouraud(variant) ? GL_MODULATE : GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
  }

  // Flat shading takes a triangle's colour from its last corner; every corner carries it.
  std::vector<GlVertex> vertices;
  for (const auto& layer : workload.layers) {
    for (const Triangle& triangle : layer) {
      for (const Corner& corner : triangle.corner) {
        vertices.push_back(glVertex(corner, triangle.surface, model, variant));
      }
    }
    // Vertices, not triangles: the draw loop uses these counts to find where a layer starts in the
    // shared buffer.
    c.layerCounts.push_back(GLsizei(layer.size() * 3));
  }
  glGenBuffers(1, &c.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, c.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GlVertex)), vertices.data(), GL_STATIC_DRAW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // While a buffer is bound to GL_ARRAY_BUFFER, the pointer arguments are byte offsets into it, so
  // the buffer has to be bound before these calls.
  glVertexPointer(2, GL_FLOAT, sizeof(GlVertex), reinterpret_cast<const void*>(offsetof(GlVertex, x)));
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), reinterpret_cast<const void*>(offsetof(GlVertex, r)));
  if (textured(variant)) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(GlVertex), reinterpret_cast<const void*>(offsetof(GlVertex, s)));
  }
  glGenQueries(1, &c.query);
  // GL keeps an error until it is read, so this single check covers the calls since the target was
  // attached.
  if (glGetError() != GL_NO_ERROR) throw std::runtime_error("OpenGL set-up failed");
}

// Defined here because destroying the unique_ptr needs the complete Context type, which the header
// only declares.
MesaFrame::~MesaFrame() = default;

void MesaFrame::draw() {
  GLint first = 0;
  for (GLsizei count : context_->layerCounts) {
    // Layers are drawn in workload order, which blending depends on. Counts of 6, 6 and 6 start at
    // vertices 0, 6 and 12.
    glDrawArrays(GL_TRIANGLES, first, count);
    first += count;
  }
  glFinish();
}

uint64_t MesaFrame::writtenPixels() {
  glBeginQuery(GL_SAMPLES_PASSED, context_->query);
  draw();
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint samples = 0;  // three layers of 1920 × 1080 need 23 bits
  // Asking for the result waits until the query has finished.
  glGetQueryObjectuiv(context_->query, GL_QUERY_RESULT, &samples);
  return samples;
}

const std::string& MesaFrame::target() const { return context_->target; }

// Needs a current context, so a MesaFrame must have been made first; without one glGetString has
// no string to return.
std::string mesaRenderer() { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }

}  // namespace framebench
