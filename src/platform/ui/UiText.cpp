/*
 * Turns a string into glyph quads grouped by line and places them in a box. Layout caches quads
 * relative to each line's start and baseline, along with the inputs it used; NeedsLayout compares
 * those inputs, so PreferredSize and BuildGeometry lay out again only after a change. Alignment is
 * applied in BuildGeometry, which lets a box move or realign without a new layout. A separate
 * helper walks an object tree and prepares glyphs ahead of drawing.
 */
#include "platform/ui/UiText.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/ui/UiFont.h"

namespace kestrio {

void UiText::SetText(std::string_view s) {
  if (s == text_) return;
  text_.assign(s.data(), s.size());
  dirty_ = true;
}

bool UiText::NeedsLayout(float pixelScale, float wrapWidth) const {
  UiFont* f = font ? font : UiFont::Default();
  if (dirty_ || f != laidFont_ || fontSize != laidSize_ || lineSpacing != laidSpacing_) return true;
  // A new pixel scale matters only when it selects another glyph bucket, because the quads are in
  // local units.
  if (UiFont::BucketFor(fontSize * pixelScale) != laidBucket_) return true;
  // The quads hold atlas coordinates, which are stale once the atlas has started over.
  if (laidGeneration_ != UiGlyphAtlas::Shared().generation()) return true;
  if (wrap != laidWrapOn_) return true;
  if (wrap && std::fabs(wrapWidth - laidWrap_) > 0.01f) return true;
  return false;
}

void UiText::Layout(float pixelScale, float wrapWidth) {
  UiFont* f = font ? font : UiFont::Default();
  ++layoutCount_;
  dirty_ = false;
  laidFont_ = f;
  laidSize_ = fontSize;
  laidSpacing_ = lineSpacing;
  laidWrap_ = wrapWidth;
  laidWrapOn_ = wrap;
  quads_.clear();
  lines_.clear();
  // Room for the usual HUD strings up front: later texts rarely grow it.
  if (quads_.capacity() < 32) {
    quads_.reserve(std::max<std::size_t>(32, text_.size()));
    lines_.reserve(4);
  }
  int bucket = UiFont::BucketFor(std::max(1.0f, fontSize * pixelScale));
  laidBucket_ = bucket;
  if (!f) return;

  // Fetching a glyph can make the atlas start over halfway, leaving earlier quads with old
  // coordinates. The second pass rebuilds them all against the new atlas; the limit of two keeps
  // this from looping.
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint32_t generation = UiGlyphAtlas::Shared().generation();
    quads_.clear();
    lines_.clear();
    UiFontMetrics m = f->Metrics(bucket);
    // Font size 20 with bucket 40 gives 0.5, so an advance of 24 pixels becomes 12 units.
    float k = fontSize / static_cast<float>(bucket);  // local units per bucket pixel
    ascent_ = m.ascent * k;
    descent_ = m.descent * k;
    lineHeight_ = m.lineSkip * k * lineSpacing;
    float inv = 1.0f / static_cast<float>(UiGlyphAtlas::Shared().size());

    float pen = 0;
    uint32_t lineStart = 0;
    // Last break opportunity on this line: quad index and pen after the space.
    int breakQuad = -1;
    float breakPen = 0, widthBeforeBreak = 0;
    auto endLine = [&](uint32_t endQuad, float width) {
      lines_.push_back({lineStart, endQuad - lineStart, width});
      lineStart = endQuad;
    };
    std::size_t i = 0;
    while (i < text_.size()) {
      char32_t cp = UiNextCodepoint(text_, i);
      if (cp == '\r') continue;
      if (cp == '\n') {
        endLine(static_cast<uint32_t>(quads_.size()), pen);
        pen = 0;
        breakQuad = -1;
        continue;
      }
      UiGlyph g = f->Glyph(cp, bucket);
      if (!g.valid) continue;
      if (cp == ' ') {
        // A space makes no quad, so this is the index of the next word's first quad. The width
        // kept for the line leaves this space out.
        breakQuad = static_cast<int>(quads_.size());
        widthBeforeBreak = pen;
        pen += g.advance * k;
        breakPen = pen;
        continue;
      }
      float adv = g.advance * k;
      // Without an earlier space on the line, or with no quad before it, the word runs past the
      // width instead of leaving an empty line behind.
      if (wrap && wrapWidth > 0 && pen + adv > wrapWidth && breakQuad >= 0 &&
          static_cast<uint32_t>(breakQuad) > lineStart) {
        // Move the word after the last space onto a new line.
        endLine(static_cast<uint32_t>(breakQuad), widthBeforeBreak);
        // Say the wrap width is 100, breakPen 70, pen 95 and the next advance 10: 105 is too wide,
        // so the quads after the space shift left by 70 and the pen goes on from 25.
        for (std::size_t q = static_cast<std::size_t>(breakQuad); q < quads_.size(); ++q) {
          quads_[q].x0 -= breakPen;
          quads_[q].x1 -= breakPen;
        }
        pen -= breakPen;
        breakQuad = -1;
      }
      if (g.w > 0 && g.h > 0) {
        // y is measured up from the baseline while atlas rows run down, so the quad's lower edge
        // takes atlasY + h.
        float x0 = pen + g.left * k, y1 = g.top * k;
        float x1 = x0 + static_cast<float>(g.w) * k, y0 = y1 - static_cast<float>(g.h) * k;
        quads_.push_back({x0, y0, x1, y1, g.atlasX * inv, (g.atlasY + g.h) * inv, (g.atlasX + g.w) * inv,
                          g.atlasY * inv});
      }
      pen += adv;
    }
    // Runs even with no quads left, so empty text, or text ending in a line break, still gets a
    // last line of zero width.
    endLine(static_cast<uint32_t>(quads_.size()), pen);
    laidGeneration_ = UiGlyphAtlas::Shared().generation();
    if (laidGeneration_ == generation) break;  // the atlas did not start over meanwhile
  }
}

Vec2 UiText::PreferredSize(float pixelScale, float wrapWidth) {
  if (NeedsLayout(pixelScale, wrapWidth)) Layout(pixelScale, wrapWidth);
  float w = 0;
  for (const Line& l : lines_) w = std::max(w, l.width);
  // descent_ is subtracted, so a negative one adds height: ascent 16, descent -4, line height 24
  // and three lines give 20 + 48 = 68.
  float h = lines_.empty() ? 0 : ascent_ - descent_ + lineHeight_ * static_cast<float>(lines_.size() - 1);
  return {w, h};
}

void UiText::BuildGeometry(const UiBox& r, float pixelScale, UiGeometry& out) {
  out.glyphs = true;
  out.page = 0;
  if (text_.empty()) return;
  if (NeedsLayout(pixelScale, r.w)) Layout(pixelScale, r.w);
  if (lines_.empty()) return;
  float blockH = ascent_ - descent_ + lineHeight_ * static_cast<float>(lines_.size() - 1);
  float firstBaseline;
  // For a box from 0 to 100, a block of 68 and ascent 16, the first baseline is 84 at the top, 52
  // at the bottom and 68 in the middle.
  switch (alignV) {
    case UiVAlign::Top: firstBaseline = r.yMax() - ascent_; break;
    case UiVAlign::Bottom: firstBaseline = r.y + blockH - ascent_; break;
    default: firstBaseline = r.y + (r.h + blockH) * 0.5f - ascent_; break;
  }
  for (std::size_t li = 0; li < lines_.size(); ++li) {
    const Line& l = lines_[li];
    float x = alignH == UiHAlign::Left ? r.x : alignH == UiHAlign::Right ? r.xMax() - l.width
                                                                       : r.x + (r.w - l.width) * 0.5f;
    float y = firstBaseline - lineHeight_ * static_cast<float>(li);
    for (uint32_t q = l.firstQuad; q < l.firstQuad + l.quadCount; ++q) {
      const Quad& g = quads_[q];
      out.Quad(x + g.x0, y + g.y0, x + g.x1, y + g.y1, g.u0, g.v0, g.u1, g.v1);
    }
  }
}

// Walks the tree with its own stack and does not check whether objects are active, so hidden
// labels count too. done carries over between calls: each font and bucket pair is warmed once,
// with the text of the first label found using it.
void UiPrewarmTextGlyphs(const GameObject& root, float scale, std::vector<UiWarmedFace>& done) {
  std::vector<const Transform*> stack(1, &root.transform());
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    for (const Transform* child : t->children()) stack.push_back(child);
    const UiText* text = t->gameObject().GetComponent<UiText>();
    if (!text) continue;
    UiFont* font = text->font ? text->font : UiFont::Default();
    if (!font) continue;
    const float pixels = std::max(1.0f, text->fontSize * scale);
    const int bucket = UiFont::BucketFor(pixels);
    if (std::any_of(done.begin(), done.end(), [&](const UiWarmedFace& d) { return d.font == font && d.bucket == bucket; }))
      continue;
    done.push_back({font, bucket});
    font->Prewarm(pixels, text->text());
  }
}

}  // namespace kestrio
