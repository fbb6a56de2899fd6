/*
 * Caches the segment renderers once at creation, then turns text into visibility flags through one
 * bit pattern per character. Missing digits or segments stay null and are skipped, so a partial
 * model still works. The text is also stored, which lets the lit state be queried without touching
 * the meshes.
 */
#include "presentation/SegmentDisplay.h"

#include <algorithm>
#include <cstring>

#include "platform/MeshRenderer.h"

namespace kestrio {

namespace {
// The index here is the bit number in a pattern, so the order must stay A to G.
constexpr const char* kSegmentNames[7] = {"A", "B", "C", "D", "E", "F", "G"};
constexpr const char* kDigitNames[SegmentDisplay::kMaxDigits] = {"Digit0", "Digit1", "Digit2", "Digit3"};
//                                 0     1     2     3     4     5     6     7     8     9
constexpr uint8_t kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
}  // namespace

uint8_t SegmentDisplay::Pattern(char c) {
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  if (c == '-') return 0x40;
  return 0;
}

void SegmentDisplay::OnCreate() {
  // The segment table has kMaxDigits rows; a larger count would index past its end.
  if (digits > kMaxDigits) digits = kMaxDigits;
  for (int d = 0; d < kMaxDigits; ++d) {
    Transform* digit = d < digits ? transform().Find(kDigitNames[d]) : nullptr;
    for (int s = 0; s < 7; ++s) {
      Transform* seg = digit ? digit->Find(kSegmentNames[s]) : nullptr;
      segments_[static_cast<std::size_t>(d)][static_cast<std::size_t>(s)] =
          seg ? seg->gameObject().GetComponent<MeshRenderer>() : nullptr;
    }
  }
  SetText("");
}

void SegmentDisplay::SetText(const char* text) {
  // At most four characters are copied, leaving the fifth byte for the terminator.
  const std::size_t len = std::min(std::strlen(text), static_cast<std::size_t>(kMaxDigits));
  std::memcpy(text_.data(), text, len);
  text_[len] = '\0';
  // Right-aligned: the last character sits in the last digit; longer text keeps its tail.
  const int n = static_cast<int>(std::strlen(text));
  for (int d = 0; d < digits; ++d) {
    // With three digits, "42" gives i = -1, 0, 1, so the first digit is blank; five characters
    // give 2, 3, 4.
    const int i = n - digits + d;
    const uint8_t bits = i >= 0 ? Pattern(text[i]) : 0;
    for (int s = 0; s < 7; ++s)
      if (MeshRenderer* r = segments_[static_cast<std::size_t>(d)][static_cast<std::size_t>(s)])
        r->visible = (bits >> s) & 1;
  }
}

bool SegmentDisplay::SegmentLit(int digit, int segment) const {
  // Out-of-range positions count as unlit.
  if (digit < 0 || digit >= digits || segment < 0 || segment >= 7) return false;
  const int n = static_cast<int>(std::strlen(text_.data()));
  const int i = n - digits + digit;
  return i >= 0 && ((Pattern(text_[static_cast<std::size_t>(i)]) >> segment) & 1);
}

}  // namespace kestrio
