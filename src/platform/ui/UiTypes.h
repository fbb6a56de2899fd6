#pragma once
// Small value types shared by the interface toolkit: boxes, 2D affine maps,
// fixed listener lists and the vertex format the renderer batches.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/Callback.h"
#include "platform/Math.h"

namespace kestrio {

// Axis-aligned box: x, y is the lower-left corner (y up).
struct UiBox {
  float x = 0, y = 0, w = 0, h = 0;
  float xMax() const { return x + w; }
  float yMax() const { return y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  bool operator==(const UiBox&) const = default;
};
UiBox Intersect(const UiBox& a, const UiBox& b);

// p' = (a c; b d) p + (tx, ty): maps a widget's local units to screen pixels.
struct UiAffine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  UiAffine operator*(const UiAffine& o) const {  // this after o
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  UiAffine Inverse() const;
  static UiAffine Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static UiAffine Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static UiAffine Rotate(float degrees);
};

enum class UiHAlign : uint8_t { Left, Center, Right };
enum class UiVAlign : uint8_t { Top, Middle, Bottom };

// A fixed list of listeners: adding never allocates, so handlers can be bound
// while a race runs. Add returns a handle for Remove, or -1 when the list is full.
template <class Sig, std::size_t N = 4>
class UiListeners;

template <class... Args, std::size_t N>
class UiListeners<void(Args...), N> {
 public:
  using Fn = Callback<void(Args...)>;
  int Add(Fn fn) {
    for (std::size_t i = 0; i < N; ++i)
      if (!slots_[i]) { slots_[i] = std::move(fn); return static_cast<int>(i); }
    return -1;
  }
  void Remove(int handle) {
    if (handle >= 0 && static_cast<std::size_t>(handle) < N) slots_[handle].Reset();
  }
  void Clear() { for (auto& s : slots_) s.Reset(); }
  bool empty() const {
    for (auto& s : slots_) if (s) return false;
    return true;
  }
  // A listener may remove itself (or others) while the list runs.
  void Invoke(Args... args) const {
    for (std::size_t i = 0; i < N; ++i)
      if (slots_[i]) {
        Fn copy = slots_[i];
        copy(args...);
      }
  }

 private:
  Fn slots_[N];
};

// One batched vertex: screen pixels (y up), atlas uv, straight RGBA colour and
// the sampling mode (0 sprite atlas, 1 glyph atlas coverage).
struct UiVertex {
  float x, y, u, v;
  uint8_t r, g, b, a;
  uint8_t mode, pad0, pad1, pad2;
};
static_assert(sizeof(UiVertex) == 24);

inline uint8_t UiToByte(float v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}

}  // namespace kestrio
