#pragma once
// Sprites: rectangles of a shared RGBA atlas (premultiplied alpha). Images
// from assets/ui are packed into atlas pages as they are first asked for; the
// renderer uploads a page when its version changes. Works headless: the
// pixels live in memory and only the renderer touches the GPU.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/ZeroedAllocator.h"

namespace kestrio {

struct UiSprite {
  std::string name;
  int page = 0;
  int width = 0, height = 0;  // pixels
  Vec2 uvMin{0, 0};           // lower-left corner of the sprite in the atlas
  Vec2 uvMax{1, 1};           // upper-right corner
  Vec4 border{0, 0, 0, 0};    // nine-slice margins in pixels: left, bottom, right, top
  bool placed = true;         // false: only the size is known (pixels not wanted yet)
  float aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }
};

struct UiAtlasPage {
  int width = 0, height = 0;
  ZeroedBytes rgba;           // row 0 is the top row
  uint32_t version = 0;       // bumped on every change
  // shelf packer state
  int shelfX = 0, shelfY = 0, shelfH = 0;
};

class UiSpriteAtlas {
 public:
  static UiSpriteAtlas& Shared();

  // "clock_normal" -> ui/clock_normal.png from the assets. Null (and one log
  // line) when the file is missing or unreadable; the answer is cached.
  const UiSprite* Get(std::string_view name);
  // A sprite from pixels already in memory (straight RGBA, row 0 on top).
  const UiSprite* Add(std::string_view name, int width, int height, const uint8_t* rgba);
  // A small opaque white block: untextured quads sample it.
  const UiSprite& White();
  void SetBorder(std::string_view name, Vec4 border);
  // Off in a process that never draws: Get reads only each image's size (the
  // layout needs no more) and decodes nothing. Turned back on, a sprite asked
  // for again gets its pixels, at the same address.
  void SetPixelsWanted(bool on) { pixelsWanted_ = on; }
  bool pixelsWanted() const { return pixelsWanted_; }

  const std::vector<std::unique_ptr<UiAtlasPage>>& pages() const { return pages_; }

 private:
  UiSpriteAtlas();
  UiSprite* Find(std::string_view name);
  bool Place(int w, int h, int& page, int& x, int& y);
  // Packs the pixels into a page and points the sprite at them.
  bool Pack(UiSprite& sprite, int width, int height, const uint8_t* rgba);
  bool Load(UiSprite* into, std::string_view name);

  int pageSize_ = 2048;
  std::vector<std::unique_ptr<UiAtlasPage>> pages_;
  std::vector<std::unique_ptr<UiSprite>> sprites_;
  std::vector<std::string> missing_;
  const UiSprite* white_ = nullptr;
  bool pixelsWanted_ = true;
};

// Shorthand for the shared atlas.
inline const UiSprite* UiSpriteNamed(std::string_view name) { return UiSpriteAtlas::Shared().Get(name); }

}  // namespace kestrio
