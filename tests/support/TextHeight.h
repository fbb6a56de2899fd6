#pragma once
// How tall a text is drawn: its tallest glyph above the baseline (a capital,
// an ascender) at the size it is drawn, in window pixels. The font's nominal
// size overstates it by a third.
#include <algorithm>
#include <string_view>

#include "platform/ui/UiFont.h"
#include "platform/ui/UiText.h"

namespace kestrio::test {

inline float DrawnTextHeight(const UiText& text, float pixelScale) {
  UiFont* font = text.font ? text.font : UiFont::Default();
  if (!font) return 0;
  const int bucket = UiFont::BucketFor(96);
  const std::string_view s = text.text();
  float top = 0;
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = UiNextCodepoint(s, i);
    if (c != U' ') top = std::max(top, font->Glyph(c, bucket).top);
  }
  return top * text.fontSize * pixelScale / static_cast<float>(bucket);
}

}  // namespace kestrio::test
