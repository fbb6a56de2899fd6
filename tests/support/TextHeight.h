#pragma once
// How tall a text is drawn: its tallest glyph above the baseline (a capital,
// an ascender) at the size it is drawn, in window pixels. The font's nominal
// size overstates it by a third.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "platform/Engine.h"
#include "platform/ui/UiCanvas.h"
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

// Every text on a canvas with something to show is drawn at least minPixels
// tall; returns how many were looked at, so a caller can tell none was found.
inline int ExpectTextsAtLeast(const Engine& engine, float minPixels) {
  int checked = 0;
  for (const auto& o : engine.objects()) {
    const UiText* t = o->GetComponent<UiText>();
    if (!t || t->text().empty() || o->isTemplate()) continue;
    const UiCanvas* canvas = nullptr;
    for (const Transform* at = &o->transform(); at && !canvas; at = at->parent())
      canvas = at->gameObject().GetComponent<UiCanvas>();
    if (!canvas) continue;
    ++checked;
    EXPECT_GE(DrawnTextHeight(*t, canvas->scaleFactor()), minPixels) << o->name() << " \"" << t->text() << "\"";
  }
  return checked;
}

}  // namespace kestrio::test
