#pragma once
// Fonts through SDL2_ttf, rasterized glyph by glyph into one shared coverage
// atlas. Glyphs are made at a few pixel sizes (buckets) and drawn slightly
// scaled, so texts of any size share them. Headless runs rasterize into
// memory just the same; only the renderer uploads the atlas.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ZeroedAllocator.h"

namespace kestrio {

struct UiGlyph {
  bool valid = false;
  int atlasX = 0, atlasY = 0, w = 0, h = 0;  // coverage rectangle in the atlas (pixels)
  float left = 0;     // bitmap left edge from the pen, pixels
  float top = 0;      // bitmap top edge above the baseline, pixels
  float advance = 0;  // pen advance, pixels
};

struct UiFontMetrics {
  float ascent = 0, descent = 0, lineSkip = 0;  // pixels at the bucket size; descent is negative
};

class UiGlyphAtlas {
 public:
  static UiGlyphAtlas& Shared();
  int size() const { return size_; }
  const ZeroedBytes& pixels() const { return pixels_; }  // one byte per pixel, row 0 on top
  uint32_t version() const { return version_; }
  // Bumped when the atlas was full and started over: every text lays out again.
  uint32_t generation() const { return generation_; }

  bool Place(int w, int h, int& x, int& y);
  void Write(int x, int y, int w, int h, const uint8_t* coverage, int pitch);
  void Reset();
  // The rows written after `since` (a version seen before): [top, bottom), empty when none.
  void ChangedRows(uint32_t since, int& top, int& bottom) const;

 private:
  UiGlyphAtlas();
  int size_ = 2048;
  ZeroedBytes pixels_;
  std::vector<uint32_t> rowVersion_;  // the version that last wrote each row
  uint32_t version_ = 1, generation_ = 1;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

class UiFont {
 public:
  // Cached by path; null when the file cannot be opened.
  static UiFont* Load(const std::string& path);
  static UiFont* Default();  // DejaVu Sans Bold
  static UiFont* Regular();  // DejaVu Sans

  // The smallest bucket at least as large as the requested pixel size.
  static int BucketFor(float pixels);
  const UiGlyph& Glyph(char32_t codepoint, int bucket);
  // Rasterizes printable ASCII (and any extra characters) for texts of this
  // many pixels ahead of time, so a race never makes glyphs mid-frame.
  // Makes the glyphs a text at this size will need: all of printable ASCII up
  // to kPrewarmAsciiBucket pixels, digits and number punctuation above, and
  // the characters of `extra` at any size.
  void Prewarm(float pixels, std::string_view extra = {});
  static constexpr int kPrewarmAsciiBucket = 96;
  UiFontMetrics Metrics(int bucket);

  const std::string& path() const { return path_; }
  // Glyph bitmaps made so far by every font (tests watch this).
  static uint64_t rasterizations();

  ~UiFont();
  UiFont(const UiFont&) = delete;
  UiFont& operator=(const UiFont&) = delete;

 private:
  explicit UiFont(std::string path) : path_(std::move(path)) {}
  void* Face(int bucket);  // TTF_Font*
  struct Size {
    void* face = nullptr;
    uint32_t generation = 0;
    std::unordered_map<char32_t, UiGlyph> glyphs;
  };
  std::string path_;
  std::map<int, Size> sizes_;
};

// Decodes one UTF-8 sequence at s[i], advancing i; malformed bytes read as U+FFFD.
char32_t UiNextCodepoint(std::string_view s, std::size_t& i);

}  // namespace kestrio
