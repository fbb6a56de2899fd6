/*
 * Turns named images into rectangles of shared atlas pages. A lookup goes first through the
 * sprites already known, then the names already found missing, and only then to disk, where the
 * image is decoded and handed on for packing. Packing reserves room on a page before it writes
 * pixels and texture coordinates. Callers hold plain pointers to sprites the atlas owns, so a
 * sprite first known by size alone is later filled in place.
 */
#include "platform/ui/UiSprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "platform/Assets.h"
#include "platform/Log.h"

namespace kestrio {

namespace {
constexpr int kPad = 2;  // gap between sprites; the edge pixels are repeated into it

// Nine-slice margins of the shipped stretchable sprites (pixels).
struct SliceEntry {
  const char* name;
  Vec4 border;
};
constexpr SliceEntry kSlices[] = {
    {"button_normal", {40, 40, 40, 40}},
    {"button_pressed", {40, 40, 40, 40}},
    {"button_disabled", {40, 40, 40, 40}},
    {"button_accent", {40, 40, 40, 40}},
    {"button_warning", {40, 40, 40, 40}},
    {"button_danger", {40, 40, 40, 40}},
    {"switch_track", {40, 40, 40, 40}},
    {"panel", {56, 56, 56, 56}},
    {"bar", {16, 16, 16, 16}},
};
}  // namespace

UiSpriteAtlas& UiSpriteAtlas::Shared() {
  static UiSpriteAtlas atlas;
  return atlas;
}

UiSpriteAtlas::UiSpriteAtlas() {
  uint8_t px[4 * 4 * 4];
  std::memset(px, 255, sizeof px);
  white_ = Add("__white", 4, 4, px);
  // Sample the centre of the block so filtering never reaches a neighbour.
  auto* w = const_cast<UiSprite*>(white_);
  // The block lies at pixels 2 to 6 on both axes of the first page, so both corners become pixel
  // 4, 4.
  Vec2 c = (w->uvMin + w->uvMax) * 0.5f;
  w->uvMin = w->uvMax = c;
}

const UiSprite& UiSpriteAtlas::White() { return *white_; }

UiSprite* UiSpriteAtlas::Find(std::string_view name) {
  for (auto& s : sprites_)
    if (s->name == name) return s.get();
  return nullptr;
}

void UiSpriteAtlas::SetBorder(std::string_view name, Vec4 border) {
  if (UiSprite* s = Find(name)) s->border = border;
}

// Shelf packer: sprites go left to right, and a shelf is as tall as its tallest sprite. A 100 x 50
// image takes 104 x 54 with its padding; x and y return the image's own corner, inside that
// padding.
bool UiSpriteAtlas::Place(int w, int h, int& page, int& x, int& y) {
  int pw = w + 2 * kPad, ph = h + 2 * kPad;
  // Anything over 2044 pixels a side is refused here, which also guarantees that the retry on an
  // empty page below succeeds.
  if (pw > pageSize_ || ph > pageSize_) return false;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    UiAtlasPage& p = *pages_[i];
    if (p.shelfX + pw > p.width) {  // next shelf
      p.shelfY += p.shelfH;
      p.shelfX = 0;
      p.shelfH = 0;
    }
    if (p.shelfY + ph <= p.height) {
      page = static_cast<int>(i);
      x = p.shelfX + kPad;
      y = p.shelfY + kPad;
      p.shelfX += pw;
      p.shelfH = std::max(p.shelfH, ph);
      return true;
    }
  }
  auto p = std::make_unique<UiAtlasPage>();
  p->width = p->height = pageSize_;
  p->rgba.resize(static_cast<std::size_t>(pageSize_) * pageSize_ * 4);  // zero, written as sprites come
  pages_.push_back(std::move(p));
  return Place(w, h, page, x, y);
}

bool UiSpriteAtlas::Pack(UiSprite& sprite, int width, int height, const uint8_t* rgba) {
  int page = 0, x = 0, y = 0;
  if (!Place(width, height, page, x, y)) {
    log::Warn("ui: sprite too large for the atlas: " + sprite.name);
    return false;
  }
  UiAtlasPage& p = *pages_[page];
  // Copy premultiplied, repeating the edge pixels into the padding.
  for (int row = -kPad; row < height + kPad; ++row) {
    // Rows -2 and -1 read row 0, and the two rows past the end read the last one.
    int sy = std::clamp(row, 0, height - 1);
    for (int col = -kPad; col < width + kPad; ++col) {
      int sx = std::clamp(col, 0, width - 1);
      const uint8_t* s = rgba + (static_cast<std::size_t>(sy) * width + sx) * 4;
      uint8_t* d = p.rgba.data() + (static_cast<std::size_t>(y + row) * p.width + (x + col)) * 4;
      unsigned a = s[3];
      // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
      d[0] = static_cast<uint8_t>((s[0] * a + 127) / 255);
      d[1] = static_cast<uint8_t>((s[1] * a + 127) / 255);
      d[2] = static_cast<uint8_t>((s[2] * a + 127) / 255);
      d[3] = static_cast<uint8_t>(a);
    }
  }
  ++p.version;
  sprite.page = page;
  sprite.width = width;
  sprite.height = height;
  float W = static_cast<float>(p.width), H = static_cast<float>(p.height);
  // Row 0 is the top, so the lower-left corner has the larger v.
  sprite.uvMin = {x / W, (y + height) / H};
  sprite.uvMax = {(x + width) / W, y / H};
  sprite.placed = true;
  return true;
}

namespace {
std::unique_ptr<UiSprite> NewSprite(std::string_view name) {
  auto sprite = std::make_unique<UiSprite>();
  sprite->name = std::string(name);
  for (const SliceEntry& e : kSlices)
    if (sprite->name == e.name) sprite->border = e.border;
  return sprite;
}
}  // namespace

const UiSprite* UiSpriteAtlas::Add(std::string_view name, int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return nullptr;
  auto sprite = NewSprite(name);
  if (!Pack(*sprite, width, height, rgba)) return nullptr;
  // The list holds pointers, so sprites keep their address when it grows.
  sprites_.push_back(std::move(sprite));
  return sprites_.back().get();
}

const UiSprite* UiSpriteAtlas::Get(std::string_view name) {
  if (UiSprite* s = Find(name)) {
    // If this load fails, the sprite is still returned with its size, and the next call tries
    // again.
    if (!s->placed && pixelsWanted_) Load(s, name);
    return s;
  }
  for (auto& m : missing_)
    if (m == name) return nullptr;
  // A successful load without a target has just appended its sprite, so the last entry is the new
  // one.
  return Load(nullptr, name) ? sprites_.back().get() : nullptr;
}

// Reads ui/<name>.png into a new sprite (into == null) or into one known only
// by its size. False when there is nothing to read: a new name is then missing.
bool UiSpriteAtlas::Load(UiSprite* into, std::string_view name) {
  const auto missing = [&] {
    // Only new names are recorded; a sprite already known by size stays in the list.
    if (!into) missing_.emplace_back(name);
    return false;
  };
  std::string rel = "ui/" + std::string(name) + ".png";
  std::optional<std::string> path = assets::Resolve(rel);
  // The header's size is checked first: a tiny file may declare a huge image.
  std::string tooBig;
  std::optional<assets::ImageSize> size;
  // An unresolved path skips this check and ends in the "not found" branch below.
  if (path && !(size = assets::CheckPng(*path, &tooBig))) {
    log::Error("ui: sprite " + *path + " " + tooBig);
    return missing();
  }
  if (path && !into && !pixelsWanted_) {
    auto sprite = NewSprite(name);
    sprite->width = size->width;
    sprite->height = size->height;
    sprite->placed = false;
    sprites_.push_back(std::move(sprite));
    return true;
  }
  SDL_Surface* loaded = path ? IMG_Load(path->c_str()) : nullptr;
  if (!loaded) {
    log::Warn("ui: sprite not found: " + rel);
    return missing();
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    log::Warn("ui: sprite unreadable: " + rel);
    return missing();
  }
  std::vector<uint8_t> px(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  // Copied row by row, since a surface's pitch may be wider than its pixels.
  for (int row = 0; row < rgba->h; ++row)
    std::memcpy(px.data() + static_cast<std::size_t>(row) * rgba->w * 4,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::size_t>(row) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  int w = rgba->w, h = rgba->h;
  SDL_FreeSurface(rgba);
  // Packing into the existing sprite keeps its name, border and address.
  if (into) return Pack(*into, w, h, px.data());
  return Add(name, w, h, px.data()) != nullptr;
}

}  // namespace kestrio
