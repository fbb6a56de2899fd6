/*
 * Turns the gathered widget tree into one vertex list and one index list per frame, then draws
 * them in as few batches as the draw order allows. Draw builds each visible node's geometry,
 * Append moves it to screen pixels and groups it by texture and clip box, and Flush uploads and
 * issues the calls. Atlas versions remembered between frames decide which textures are sent again.
 * Init must succeed before anything reaches the screen, and both it and Shutdown need the GL
 * context current.
 */
#include "platform/ui/UiRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <string>

#include "platform/Engine.h"
#include "platform/GlProgram.h"
#include "platform/Log.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiFont.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"

namespace kestrio {

namespace {

// Positions arrive in screen pixels with the origin at the lower left: x = 960 on a 1920 wide
// screen maps to clip x = 0. Colour is multiplied by its alpha here because Flush blends with
// GL_ONE as the source factor.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vGlyph;
void main() {
  vUv = aUv;
  vGlyph = aMode;
  vColor = vec4(aColor.rgb * aColor.a, aColor.a);
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One texture fetch a pixel: the glyph atlas is a one-channel texture whose
// red is read as (c, c, c, c), so text and sprites blend alike and each
// batch binds the one texture its quads use. Read in the shader rather than
// through a texture swizzle, which WebGL 2 lacks.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vGlyph;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  outColor = mix(t, t.rrrr, vGlyph) * vColor;
}
)";

// The filter must be set: GL's default minification filter expects mipmaps, and these textures
// have none. The new texture stays bound on return, which Init relies on for its glTexImage2D
// call.
GLuint MakeTexture() {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

UiRenderer::~UiRenderer() = default;  // GL objects go with the context (see Shutdown)

bool UiRenderer::Init() {
  // Calling again after success does nothing. A failed link leaves program_ at zero, so ready()
  // stays false.
  if (program_) return true;
  std::string err;
  GLuint p = gl::LinkProgram(kVertex, kFragment, err);
  if (!p) {
    log::Error("ui: " + err);
    return false;
  }
  program_ = p;
  uScreen_ = glGetUniformLocation(p, "uScreen");
  uSprite_ = glGetUniformLocation(p, "uTexture");

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  // The vertex array must be bound first: it records the attribute pointers and the index buffer
  // binding that follow.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // Normalized, so a colour byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glEnableVertexAttribArray(3);
  // Not normalized, so mode 1 arrives as 1.0 and selects the glyph path fully in the shader's mix;
  // normalized it would be 1/255.
  glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, mode)));
  glBindVertexArray(0);

  glyphTexture_ = MakeTexture();
  const UiGlyphAtlas& ga = UiGlyphAtlas::Shared();
  // Glyph rows are one byte per texel and tightly packed; GL's default alignment of 4 would
  // misread rows whose width is not a multiple of four.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, ga.size(), ga.size(), 0, GL_RED, GL_UNSIGNED_BYTE, ga.pixels().data());
  // The whole atlas has just been sent, so UploadAtlases needs only the rows changed after this
  // version.
  glyphVersion_ = ga.version();
  verts_.reserve(8192);
  indices_.reserve(12288);
  batches_.reserve(64);
  return true;
}

void UiRenderer::Shutdown() {
  if (!program_) return;
  glDeleteProgram(program_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  if (!pageTextures_.empty()) glDeleteTextures(static_cast<GLsizei>(pageTextures_.size()), pageTextures_.data());
  glDeleteTextures(1, &glyphTexture_);
  // Zeroed names make a second Shutdown harmless and let Init run again. The cleared page lists
  // and buffer sizes make the next Flush create its textures and storage anew.
  program_ = vao_ = vbo_ = ibo_ = glyphTexture_ = 0;
  pageTextures_.clear();
  pageVersions_.clear();
  vboBytes_ = iboBytes_ = 0;
}

// Each text of every live canvas, shown or not yet, has its font and size
// rasterized up front (all of printable ASCII, for the numbers and messages a
// race writes into them), so glyphs are not made and uploaded mid-race. Runs
// again only when the set of canvases or the screen changes.
void UiRenderer::PrewarmGlyphs(Engine& engine) {
  const auto& live = UiCanvas::Live();
  const Vec2 screen(static_cast<float>(engine.device().screenWidth), static_cast<float>(engine.device().screenHeight));
  // The key mixes the canvas count, the screen size and each canvas's address, in list order. Text
  // added later to a canvas already in the list does not change it.
  std::size_t key = live.size() * 7919u + static_cast<std::size_t>(screen.x) * 31u + static_cast<std::size_t>(screen.y);
  for (const UiCanvas* c : live) key = key * 131u + reinterpret_cast<std::uintptr_t>(c);
  if (key == prewarmKey_) return;
  prewarmKey_ = key;
  std::vector<UiWarmedFace> done;
  for (const UiCanvas* canvas : live) {
    // The live list can hold canvases of other engines, and nested ones; only this engine's root
    // canvases start a walk.
    if (&canvas->gameObject().engine() != &engine || !canvas->isRoot()) continue;
    UiPrewarmTextGlyphs(canvas->gameObject(), canvas->scaleFactor(), done);
  }
}

void UiRenderer::UploadAtlases() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const auto& pages = UiSpriteAtlas::Shared().pages();
  // Textures are matched to pages by index and only ever added here. A new one records version 0,
  // so the page is sent once its own version differs from that.
  while (pageTextures_.size() < pages.size()) {
    pageTextures_.push_back(MakeTexture());
    pageVersions_.push_back(0);
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const UiAtlasPage& p = *pages[i];
    if (pageVersions_[i] == p.version) continue;
    glBindTexture(GL_TEXTURE_2D, pageTextures_[i]);
    // A changed page is sent whole, with its storage defined again at the page's current size.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    pageVersions_[i] = p.version;
  }
  const UiGlyphAtlas& ga = UiGlyphAtlas::Shared();
  if (glyphVersion_ != ga.version()) {
    // Only the rows glyphs were written to since the last upload.
    int top = 0, bottom = 0;
    // The range is half open: top 40 and bottom 72 send 32 rows, starting 40 * size bytes into the
    // pixels. They go into the storage Init allocated, so the atlas must keep its size.
    ga.ChangedRows(glyphVersion_, top, bottom);
    if (bottom > top) {
      glBindTexture(GL_TEXTURE_2D, glyphTexture_);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, ga.size(), bottom - top, GL_RED, GL_UNSIGNED_BYTE,
                      ga.pixels().data() + static_cast<std::size_t>(top) * static_cast<std::size_t>(ga.size()));
      ++glyphUploads_;
      glyphRowsUploaded_ += bottom - top;
    }
    // Recorded even when no rows came back, so the same version is not asked about again next
    // frame.
    glyphVersion_ = ga.version();
  }
}

// Adds one widget's geometry to the frame's lists. Only the last batch can be extended, which
// keeps the draw order: widgets on pages 0, 1, 0 give three batches, since merging the first and
// third would draw the third beneath the second.
void UiRenderer::Append(const UiNode& node, const UiGeometry& g, Color color) {
  if (g.indices.empty()) return;
  color.a *= node.alpha;
  if (color.a <= 0) return;
  const int page = g.glyphs ? kGlyphPage : g.page;
  Batch* b = batches_.empty() ? nullptr : &batches_.back();
  bool clipSame = b && b->hasClip == node.hasClip && (!node.hasClip || b->clip == node.clip);
  if (!b || !clipSame || b->page != page) {
    batches_.push_back({page, node.hasClip, node.clip, static_cast<uint32_t>(indices_.size()), 0});
    // Taken again after push_back, which may have moved the batches and left the old pointer
    // dangling.
    b = &batches_.back();
  }
  // Geometry indices count from zero within each widget. With 100 vertices already in the list,
  // local index 2 becomes 102, so all batches share one vertex buffer without a base offset.
  auto base = static_cast<uint32_t>(verts_.size());
  uint8_t r = UiToByte(color.r), gg = UiToByte(color.g), bl = UiToByte(color.b), a = UiToByte(color.a);
  uint8_t mode = g.glyphs ? 1 : 0;
  // Transforming here rather than in the shader lets widgets with different transforms share a
  // draw call.
  for (const UiLocalVertex& v : g.verts) {
    Vec2 p = node.toScreen.Apply({v.x, v.y});
    verts_.push_back({p.x, p.y, v.u, v.v, r, gg, bl, a, mode, 0, 0, 0});
  }
  for (uint16_t i : g.indices) indices_.push_back(base + i);
  b->indexCount += static_cast<uint32_t>(g.indices.size());
}

// Labels go on top because they are appended after the whole tree. A box at y = 10 with height 20
// on a 1080 high screen gets its lower edge at 1080 - 10 - 20 = 1050.
void UiRenderer::AppendLabels(Engine& engine) {
  int n = UiLabel::Count(engine);
  float screenH = static_cast<float>(engine.device().screenHeight);
  for (int i = 0; i < n; ++i) {
    UiLabel::Entry e = UiLabel::Get(i);
    UiNode node;
    node.sortOrder = 1 << 30;
    // Window box (top-left origin) to screen pixels (y up), local units = pixels.
    node.toScreen = UiAffine::Translate({e.box.x, screenH - e.box.y - e.box.h});
    geometry_.Clear();
    e.text->BuildGeometry({0, 0, e.box.w, e.box.h}, 1, geometry_);
    Append(node, geometry_, e.text->color);
  }
  // Comes after the loop, once every entry has been read by index.
  UiLabel::Consume();
}

// Without a program the tree is still gathered and the widget and vertex counts filled in; only
// the draw calls stay at zero. Texture upload waits for Flush, after all geometry is built, so
// glyphs added to the atlas while building are there when drawn.
void UiRenderer::Draw(Engine& engine, int pixelWidth, int pixelHeight) {
  stats_ = {};
  verts_.clear();
  indices_.clear();
  batches_.clear();
  tree_.Gather(engine);
  PrewarmGlyphs(engine);
  const auto& nodes = tree_.nodes();
  for (int idx : tree_.drawOrder()) {
    const UiNode& n = nodes[idx];
    if (!n.drawable || n.alpha <= 0) continue;
    geometry_.Clear();
    n.drawable->BuildGeometry(n.local, n.pixelScale, geometry_);
    Append(n, geometry_, Mul(n.drawable->color, n.drawable->stateTint));
    // Counts nodes whose geometry was built, even when Append then drops it as empty or
    // transparent; labels are not counted.
    ++stats_.widgets;
  }
  AppendLabels(engine);
  stats_.vertices = static_cast<int>(verts_.size());
  if (!program_ || indices_.empty()) return;
  Flush(pixelWidth, pixelHeight);
}

void UiRenderer::Flush(int pixelWidth, int pixelHeight) {
  UploadAtlases();
  // These four switches are put back at the end. The blend function, viewport, program and texture
  // binding stay as set here, so later drawing must set its own.
  GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE);
  GLboolean blend = glIsEnabled(GL_BLEND), scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Blending for premultiplied colour: the source is added as it is, and the background is scaled
  // by one minus the source alpha.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, pixelWidth, pixelHeight);
  glUseProgram(program_);
  // Widgets are laid out in screen pixels of the engine's screen size; the
  // drawable may differ (high-density displays), the projection absorbs it.
  glUniform2f(uScreen_, tree_.screenSize().x, tree_.screenSize().y);
  glUniform1i(uSprite_, 0);
  glActiveTexture(GL_TEXTURE0);

  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  std::size_t vb = verts_.size() * sizeof(UiVertex), ib = indices_.size() * sizeof(uint32_t);
  // Storage grows at least twofold and does not shrink until Shutdown: holding 10000 bytes, a need
  // for 12000 allocates 20000, and a need for 30000 allocates 30000. Smaller frames just overwrite
  // the front.
  if (vb > vboBytes_) {
    vboBytes_ = std::max(vb, vboBytes_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), verts_.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  if (ib > iboBytes_) {
    iboBytes_ = std::max(ib, iboBytes_ * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboBytes_), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), indices_.data());

  // Clip boxes are in screen pixels but glScissor takes drawable pixels. A 1920 wide screen on a
  // 3840 wide drawable gives 2, so a clip at x = 100 starts at 200. The lower bound of 1 avoids
  // dividing by zero.
  float sx = static_cast<float>(pixelWidth) / std::max(1.0f, tree_.screenSize().x);
  float sy = static_cast<float>(pixelHeight) / std::max(1.0f, tree_.screenSize().y);
  // Neither the glyph page (-1) nor a page index, so the first batch is not taken as already
  // bound.
  int boundPage = -2;
  bool clipping = false;
  UiBox lastClip{};
  for (const Batch& b : batches_) {
    if (!b.indexCount) continue;
    const int page = b.page;
    if (page != boundPage) {
      if (page == kGlyphPage) glBindTexture(GL_TEXTURE_2D, glyphTexture_);
      else if (page >= 0 && page < static_cast<int>(pageTextures_.size())) glBindTexture(GL_TEXTURE_2D, pageTextures_[static_cast<std::size_t>(page)]);
      boundPage = page;
    }
    if (b.hasClip) {
      if (!clipping) glEnable(GL_SCISSOR_TEST);
      // Neighbouring batches may differ only in page; the scissor box is then left as it is.
      if (!clipping || !(b.clip == lastClip)) {
        glScissor(static_cast<GLint>(b.clip.x * sx), static_cast<GLint>(b.clip.y * sy),
                  static_cast<GLsizei>(b.clip.w * sx + 0.5f), static_cast<GLsizei>(b.clip.h * sy + 0.5f));
      }
      clipping = true;
      lastClip = b.clip;
    } else if (clipping) {
      glDisable(GL_SCISSOR_TEST);
      clipping = false;
    }
    // The last argument is a byte offset into the bound index buffer: a batch starting at index 6
    // begins at byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
    ++stats_.drawCalls;
  }
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
  // Batches can leave the scissor test on or off, so it is set either way. Depth and culling were
  // only turned off and blending only turned on, so each needs just the opposite step.
  if (scissor) glEnable(GL_SCISSOR_TEST); else glDisable(GL_SCISSOR_TEST);
  if (depth) glEnable(GL_DEPTH_TEST);
  if (cull) glEnable(GL_CULL_FACE);
  if (!blend) glDisable(GL_BLEND);
}

}  // namespace kestrio
