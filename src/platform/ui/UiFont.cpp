/*
 * Turns characters into glyph images: UTF-8 is decoded to code points, a pixel size is rounded to
 * one of a fixed set of buckets, and SDL_ttf renders each glyph on first use, to be cropped and
 * packed into one shared coverage atlas. The atlas fills shelf by shelf and, when full, starts
 * over under a new generation; Glyph compares generations before using a cached entry, so stale
 * atlas positions are dropped. Row versions tell a caller which part of the atlas changed. Fonts
 * stay cached by path, failed loads included.
 */
#include "platform/ui/UiFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "platform/Log.h"

namespace kestrio {

namespace {
uint64_t gRasterizations = 0;
constexpr int kGlyphPad = 1;
constexpr int kBuckets[] = {12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 256};

bool EnsureTtf() {
  // Runs once, so a failed start is remembered and not tried again.
  static bool ok = TTF_WasInit() || TTF_Init() == 0;
  return ok;
}

std::map<std::string, std::unique_ptr<UiFont>>& FontCache() {
  static std::map<std::string, std::unique_ptr<UiFont>> cache;
  return cache;
}
}  // namespace

// Needs i < s.size() and moves i by at least one byte, so loops over a text end even on malformed
// input.
char32_t UiNextCodepoint(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned c = byte(i++);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || c >= 0xF8) return 0xFFFD;
  // The mask keeps the lead byte's payload: C3 A9 has one extra byte, C3 & 1F = 3, and 3 << 6 | 29
  // gives E9.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so decoding resumes at it and a valid character after a
    // cut sequence survives.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

// ---- glyph atlas ----

UiGlyphAtlas& UiGlyphAtlas::Shared() {
  static UiGlyphAtlas atlas;
  return atlas;
}

UiGlyphAtlas::UiGlyphAtlas()
    : pixels_(static_cast<std::size_t>(size_) * size_), rowVersion_(static_cast<std::size_t>(size_), 1) {}

// Gives one half-open range covering the rows written after since: changes in rows 3 and 9 yield 3
// to 10, unchanged rows between included. Nothing changed when bottom is not above top.
void UiGlyphAtlas::ChangedRows(uint32_t since, int& top, int& bottom) const {
  top = size_;
  bottom = 0;
  if (since == version_) return;
  for (int y = 0; y < size_; ++y)
    if (rowVersion_[static_cast<std::size_t>(y)] > since) {
      top = std::min(top, y);
      bottom = y + 1;
    }
  if (bottom < top) top = bottom = 0;
}

bool UiGlyphAtlas::Place(int w, int h, int& x, int& y) {
  // Padding on all sides keeps neighbours apart: a 10 x 12 glyph takes 12 x 14 and starts one
  // pixel inside its cell.
  int pw = w + 2 * kGlyphPad, ph = h + 2 * kGlyphPad;
  if (pw > size_ || ph > size_) return false;
  if (shelfX_ + pw > size_) {
    // A shelf is as tall as its tallest cell, and closed shelves are not revisited, so space left
    // at their ends stays empty until Reset.
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + ph > size_) return false;
  x = shelfX_ + kGlyphPad;
  y = shelfY_ + kGlyphPad;
  shelfX_ += pw;
  shelfH_ = std::max(shelfH_, ph);
  return true;
}

void UiGlyphAtlas::Write(int x, int y, int w, int h, const uint8_t* coverage, int pitch) {
  for (int row = 0; row < h; ++row)
    std::memcpy(pixels_.data() + static_cast<std::size_t>(y + row) * size_ + x, coverage + row * pitch,
                static_cast<std::size_t>(w));
  ++version_;
  std::fill(rowVersion_.begin() + y, rowVersion_.begin() + y + h, version_);
}

void UiGlyphAtlas::Reset() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  shelfX_ = shelfY_ = shelfH_ = 0;
  ++version_;
  // Invalidates the positions of glyphs handed out earlier, in all fonts and sizes.
  ++generation_;
  std::fill(rowVersion_.begin(), rowVersion_.end(), version_);
}

// ---- fonts ----

UiFont* UiFont::Load(const std::string& path) {
  auto& cache = FontCache();
  if (auto it = cache.find(path); it != cache.end()) return it->second.get();
  if (!EnsureTtf()) {
    log::Warn("ui: font system unavailable");
    return nullptr;
  }
  // Open once to check the file; sizes are opened on demand.
  TTF_Font* probe = TTF_OpenFont(path.c_str(), 16);
  if (!probe) {
    log::Warn("ui: font not found: " + path);
    // The null entry makes later loads of this path return at once, without another file access or
    // warning.
    cache[path] = nullptr;
    return nullptr;
  }
  auto font = std::unique_ptr<UiFont>(new UiFont(path));
  // The probe becomes the face of bucket 16, so it is closed with the others in the destructor.
  font->sizes_[16].face = probe;
  UiFont* raw = font.get();
  // The cache owns the font and drops no entries, so the raw pointer stays good for callers.
  cache[path] = std::move(font);
  return raw;
}

UiFont* UiFont::Default() {
  static UiFont* f = Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  return f;
}

UiFont* UiFont::Regular() {
  static UiFont* f = Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return f;
}

UiFont::~UiFont() {
  for (auto& [bucket, s] : sizes_)
    if (s.face) TTF_CloseFont(static_cast<TTF_Font*>(s.face));
}

uint64_t UiFont::rasterizations() { return gRasterizations; }

int UiFont::BucketFor(float pixels) {
  for (int b : kBuckets)
    if (pixels <= static_cast<float>(b) * 1.0001f) return b;
  return kBuckets[std::size(kBuckets) - 1];
}

void* UiFont::Face(int bucket) {
  Size& s = sizes_[bucket];
  if (!s.face) s.face = TTF_OpenFont(path_.c_str(), bucket);
  return s.face;
}

UiFontMetrics UiFont::Metrics(int bucket) {
  auto* f = static_cast<TTF_Font*>(Face(bucket));
  if (!f) return {};
  // SDL_ttf reports the descent as a negative number, below the baseline.
  return {static_cast<float>(TTF_FontAscent(f)), static_cast<float>(TTF_FontDescent(f)),
          static_cast<float>(TTF_FontLineSkip(f))};
}

void UiFont::Prewarm(float pixels, std::string_view extra) {
  int bucket = BucketFor(pixels);
  // Above this size printable ASCII takes a good part of the atlas (all of it
  // at 256 px), and warming it would only start the atlas over and throw the
  // other sizes away. Texts that big are titles and figures: their own
  // characters and what numbers are written with.
  if (bucket <= kPrewarmAsciiBucket) {
    for (char32_t c = 32; c < 127; ++c) Glyph(c, bucket);
  } else {
    for (char c : std::string_view(" 0123456789.,:;+-%/()")) Glyph(static_cast<unsigned char>(c), bucket);
  }
  for (std::size_t i = 0; i < extra.size();) Glyph(UiNextCodepoint(extra, i), bucket);
}

// The returned reference points into this size's cache, which is emptied when the atlas starts
// over, so use it before asking for another glyph.
const UiGlyph& UiFont::Glyph(char32_t cp, int bucket) {
  static const UiGlyph kNone{};
  UiGlyphAtlas& atlas = UiGlyphAtlas::Shared();
  Size& size = sizes_[bucket];
  if (size.generation != atlas.generation()) {
    size.glyphs.clear();
    size.generation = atlas.generation();
  }
  if (auto it = size.glyphs.find(cp); it != size.glyphs.end()) return it->second;
  auto* face = static_cast<TTF_Font*>(Face(bucket));
  if (!face) return kNone;

  UiGlyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(face, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &advance) != 0) {
    // Unknown to the font: draw the replacement mark instead, once cached.
    if (cp != 0xFFFD && cp != '?') {
      UiGlyph repl = Glyph('?', bucket);
      return size.glyphs.emplace(cp, repl).first->second;
    }
    // Reached only for the two marks themselves, which ends the recursion above.
    return size.glyphs.emplace(cp, g).first->second;
  }
  g.advance = static_cast<float>(advance);
  g.valid = true;
  SDL_Surface* surf = nullptr;
  // Blank glyphs keep their advance but take no atlas space.
  if (cp != ' ' && maxx > minx && maxy > miny) {
    SDL_Color white{255, 255, 255, 255};
    surf = TTF_RenderGlyph32_Blended(face, static_cast<Uint32>(cp), white);
  }
  if (surf) {
    ++gRasterizations;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surf);
    if (conv) {
      SDL_LockSurface(conv);
      // Crop to the covered pixels.
      int x0 = conv->w, y0 = conv->h, x1 = -1, y1 = -1;
      auto alphaAt = [&](int x, int y) {
        const uint8_t* row = static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch;
        // ARGB8888 is a packed 32-bit value, so the shift finds alpha on either byte order.
        return static_cast<uint8_t>(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
      };
      for (int y = 0; y < conv->h; ++y)
        for (int x = 0; x < conv->w; ++x)
          if (alphaAt(x, y)) {
            x0 = std::min(x0, x); x1 = std::max(x1, x);
            y0 = std::min(y0, y); y1 = std::max(y1, y);
          }
      if (x1 >= x0) {
        int w = x1 - x0 + 1, h = y1 - y0 + 1;
        std::vector<uint8_t> cov(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) cov[static_cast<std::size_t>(y) * w + x] = alphaAt(x0 + x, y0 + y);
        int ax = 0, ay = 0;
        if (!atlas.Place(w, h, ax, ay)) {
          // Full: start over; texts notice the new generation and lay out again.
          atlas.Reset();
          size.glyphs.clear();
          // Adopt the new generation now, or the next call would throw away the glyph stored
          // below.
          size.generation = atlas.generation();
          atlas.Place(w, h, ax, ay);
        }
        atlas.Write(ax, ay, w, h, cov.data(), w);
        g.atlasX = ax; g.atlasY = ay; g.w = w; g.h = h;
        // The rendered cell starts at the pen (or at minx when it reaches left)
        // and its top row is the font's ascent line.
        g.left = static_cast<float>(std::min(0, minx) + x0);
        // With an ascent of 15 and the first covered row at 4, the top is 11 pixels above the
        // baseline.
        g.top = static_cast<float>(TTF_FontAscent(face) - y0);
      }
      SDL_UnlockSurface(conv);
      SDL_FreeSurface(conv);
    }
  }
  // A glyph that failed to render is stored too, so it is not rendered again on each use.
  return size.glyphs.emplace(cp, g).first->second;
}

}  // namespace kestrio
