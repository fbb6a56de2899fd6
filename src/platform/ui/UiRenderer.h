#pragma once
// Draws every live canvas with OpenGL ES 3.0 after the 3D scene: one dynamic
// vertex buffer filled per frame, the sprite atlas pages and the glyph atlas
// bound once, draw calls split only where the sprite page or the clip box
// changes. Needs a current GL context; headless runs never create one.
#include <cstdint>
#include <vector>

#include "platform/ui/UiDrawable.h"
#include "platform/ui/UiTree.h"

namespace kestrio {

class Engine;

struct UiDrawStats {
  int drawCalls = 0;
  int vertices = 0;
  int widgets = 0;
};

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Compiles the shader and makes the buffers; false (and a log line) on failure.
  bool Init();
  void Shutdown();  // with the context still current
  bool ready() const { return program_ != 0; }

  // Lays out and draws everything for a drawable of this many pixels; also
  // the immediate labels queued this frame.
  void Draw(Engine& engine, int pixelWidth, int pixelHeight);
  const UiDrawStats& stats() const { return stats_; }
  // Glyph atlas uploads since Init, and the rows they carried.
  int glyphUploads() const { return glyphUploads_; }
  long glyphRowsUploaded() const { return glyphRowsUploaded_; }

 private:
  struct Batch {
    int page;  // sprite page
    bool hasClip;
    UiBox clip;
    uint32_t firstIndex, indexCount;
  };
  void Append(const UiNode& node, const UiGeometry& g, Color color);
  void AppendLabels(Engine& engine);
  void UploadAtlases();
  void PrewarmGlyphs(Engine& engine);
  static constexpr int kGlyphPage = -1;  // a batch of text quads
  void Flush(int pixelWidth, int pixelHeight);

  uint32_t program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  int uScreen_ = -1, uSprite_ = -1;
  std::size_t prewarmKey_ = 0;
  int glyphUploads_ = 0;
  long glyphRowsUploaded_ = 0;
  std::vector<uint32_t> pageTextures_;
  std::vector<uint32_t> pageVersions_;
  uint32_t glyphTexture_ = 0, glyphVersion_ = 0;
  std::size_t vboBytes_ = 0, iboBytes_ = 0;

  UiTree tree_;
  UiGeometry geometry_;
  std::vector<UiVertex> verts_;
  std::vector<uint32_t> indices_;
  std::vector<Batch> batches_;
  UiDrawStats stats_;
};

}  // namespace kestrio
