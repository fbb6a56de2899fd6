#pragma once
// A text in its rectangle: font, size in canvas units, colour, alignment and
// optional word wrap. The layout is kept until the text, its size, font,
// wrap width or glyph size changes; setting the same text again does nothing
// (no layout, no allocation).
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiDrawable.h"

namespace kestrio {

class UiFont;
class GameObject;

class UiText : public ComponentOf<UiText>, public UiDrawable {
 public:
  UiFont* font = nullptr;  // null: the default bold face
  float fontSize = 36;     // canvas units
  UiHAlign alignH = UiHAlign::Center;
  UiVAlign alignV = UiVAlign::Middle;
  bool wrap = false;       // break lines at spaces to fit the width
  float lineSpacing = 1;

  UiText() { touchTarget = false; }
  explicit UiText(std::string_view s) : UiText() { SetText(s); }

  const std::string& text() const { return text_; }
  void SetText(std::string_view s);
  void SetAlignment(UiHAlign h, UiVAlign v) { alignH = h; alignV = v; }

  // Size of the laid-out text in local units (lays out when needed).
  Vec2 PreferredSize(float pixelScale = 1, float wrapWidth = 0);
  int layoutCount() const { return layoutCount_; }

  Component& component() override { return *this; }
  void BuildGeometry(const UiBox& localRect, float pixelScale, UiGeometry& out) override;

 private:
  struct Quad {
    float x0, y0, x1, y1;  // local units, relative to the line's pen start and baseline
    float u0, v0, u1, v1;
  };
  struct Line {
    uint32_t firstQuad, quadCount;
    float width;
  };
  void Layout(float pixelScale, float wrapWidth);
  bool NeedsLayout(float pixelScale, float wrapWidth) const;

  std::string text_;
  bool dirty_ = true;
  int layoutCount_ = 0;
  // what the current layout was made for
  UiFont* laidFont_ = nullptr;
  float laidSize_ = 0, laidWrap_ = -1, laidSpacing_ = 0;
  int laidBucket_ = 0;
  uint32_t laidGeneration_ = 0;
  bool laidWrapOn_ = false;
  std::vector<Quad> quads_;
  std::vector<Line> lines_;
  float ascent_ = 0, descent_ = 0, lineHeight_ = 0;  // local units
};

// A font at one glyph size, already rasterized by UiPrewarmTextGlyphs.
struct UiWarmedFace {
  UiFont* font;
  int bucket;
};

// Rasterizes, for each text in the tree under `root` (shown or not), its font
// at the size it has on a canvas of scale `scale`: all of printable ASCII and
// the text itself, so the screen later writes numbers and messages into it
// without making glyphs. Faces in `done` are skipped; new ones are added.
void UiPrewarmTextGlyphs(const GameObject& root, float scale, std::vector<UiWarmedFace>& done);

}  // namespace kestrio
