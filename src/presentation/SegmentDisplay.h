#pragma once
// A small seven-segment read-out made of mesh segments: the dash's text
// widget. Children "Digit0" .. "Digit<n-1>" (left to right) each carry seven
// children "A" .. "G" with a MeshRenderer; SetText lights the segments,
// right-aligned, without allocating.
#include <array>

#include "platform/Engine.h"

namespace kestrio {

class MeshRenderer;

class SegmentDisplay : public ComponentOf<SegmentDisplay> {
 public:
  static constexpr int kMaxDigits = 4;
  int digits = 3;

  void SetText(const char* text);
  const char* text() const { return text_.data(); }
  // Bit i is segment 'A' + i of a character; blanks for anything unknown.
  static uint8_t Pattern(char c);
  bool SegmentLit(int digit, int segment) const;

  void OnCreate() override;

 private:
  std::array<std::array<MeshRenderer*, 7>, kMaxDigits> segments_{};
  std::array<char, kMaxDigits + 1> text_{};
};

}  // namespace kestrio
