/*
 * Turns a UiImage's settings into triangles for the renderer. BuildGeometry picks the sprite, fits
 * the rectangle through DrawnRect, then sends it to a plain quad, NineSlice or Radial according to
 * the mode. All of them append to the same UiGeometry, so indices are always taken relative to the
 * vertices already there. Rectangles have y growing upwards: Bottom is the low y edge and Top the
 * high one.
 */
#include "platform/ui/UiImage.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiSprite.h"

namespace kestrio {

// The corners go around the rectangle from (x0, y0), and the two triangles share the diagonal from
// the first corner to the third.
void UiGeometry::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
  auto base = static_cast<uint16_t>(verts.size());
  verts.push_back({x0, y0, u0, v0});
  verts.push_back({x1, y0, u1, v0});
  verts.push_back({x1, y1, u1, v1});
  verts.push_back({x0, y1, u0, v1});
  uint16_t idx[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                     base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
  indices.insert(indices.end(), idx, idx + 6);
}

// Expects the fan's vertices to lie consecutively from `first`, with the hub at `first`. A count
// of 5 gives 3 triangles; a count below 3 gives none.
void UiGeometry::Fan(uint16_t first, uint16_t count) {
  for (uint16_t i = 1; i + 1 < count; ++i) {
    indices.push_back(first);
    indices.push_back(static_cast<uint16_t>(first + i));
    indices.push_back(static_cast<uint16_t>(first + i + 1));
  }
}

// Sums triangle areas by cross product. The absolute value makes winding irrelevant, which matters
// because clockwise and counter-clockwise radial fills wind opposite ways. Overlapping triangles
// count twice.
float UiGeometry::Area() const {
  float area = 0;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const auto& a = verts[indices[i]];
    const auto& b = verts[indices[i + 1]];
    const auto& c = verts[indices[i + 2]];
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

// Shrinks one side to the sprite's aspect and centres the result. With a 200 by 100 rectangle and
// aspect 1, have is 2, so the width becomes 100 and x moves by 50. An empty rectangle returns
// early, before its height is used as a divisor.
UiBox UiImage::DrawnRect(const UiBox& r) const {
  const UiSprite* s = shownSprite();
  if (!preserveAspect || !s || r.w <= 0 || r.h <= 0) return r;
  float want = s->aspect(), have = r.w / r.h;
  if (have > want) {
    float w = r.h * want;
    return {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
  }
  float h = r.w / want;
  return {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
}

namespace {

// Sprite uv at a fraction (fx, fy) of its area.
Vec2 UvAt(Vec2 uvMin, Vec2 uvMax, float fx, float fy) {
  return {uvMin.x + (uvMax.x - uvMin.x) * fx, uvMin.y + (uvMax.y - uvMin.y) * fy};
}

// Border holds left, bottom, right and top margins in sprite pixels. Only the drawn margins are
// scaled and squeezed; the uv cuts stay at the full border, so a squeezed corner still shows its
// whole artwork.
void NineSlice(const UiBox& r, const UiSprite& s, float scale, UiGeometry& out) {
  float l = s.border.x * scale, b = s.border.y * scale, rt = s.border.z * scale, t = s.border.w * scale;
  // A rectangle smaller than its margins squeezes them evenly.
  if (l + rt > r.w && l + rt > 0) { float k = r.w / (l + rt); l *= k; rt *= k; }
  // Example for either axis: margins 30 and 10 in a length of 20 give k = 0.5, so they become 15
  // and 5 and the middle band vanishes.
  if (b + t > r.h && b + t > 0) { float k = r.h / (b + t); b *= k; t *= k; }
  float xs[4] = {r.x, r.x + l, r.xMax() - rt, r.xMax()};
  float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
  float sw = static_cast<float>(std::max(1, s.width)), sh = static_cast<float>(std::max(1, s.height));
  float fu[4] = {0, s.border.x / sw, 1 - s.border.z / sw, 1};
  float fv[4] = {0, s.border.y / sh, 1 - s.border.w / sh, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Bands without extent, from a zero margin or a squeezed middle, produce no quad.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      Vec2 a = UvAt(s.uvMin, s.uvMax, fu[i], fv[j]);
      Vec2 c = UvAt(s.uvMin, s.uvMax, fu[i + 1], fv[j + 1]);
      out.Quad(xs[i], ys[j], xs[i + 1], ys[j + 1], a.x, a.y, c.x, c.y);
    }
}

// Where the ray from the centre at `deg` leaves the square [-1, 1]^2.
Vec2 SquarePoint(float deg) {
  // Dividing by the larger component pushes the unit circle point out to the square's edge: 45
  // degrees gives (1, 1), 90 gives (0, 1).
  float r = deg * kDeg2Rad;
  float c = std::cos(r), s = std::sin(r);
  float m = std::max(std::fabs(c), std::fabs(s));
  return {c / m, s / m};
}

// Builds a fan around the centre in a [-1, 1] square that is then stretched over the rectangle.
// Example: Top, clockwise, amount 0.5 starts at 90 degrees, passes the corners at 45 and -45, and
// ends at -90. That is five vertices and three triangles covering the right half.
void Radial(const UiBox& r, Vec2 uvMin, Vec2 uvMax, UiFillOrigin origin, bool clockwise, float amount,
            UiGeometry& out) {
  float start = origin == UiFillOrigin::Right ? 0.0f
              : origin == UiFillOrigin::Top   ? 90.0f
              : origin == UiFillOrigin::Left  ? 180.0f
                                              : 270.0f;
  float sweep = amount * 360.0f;
  float dir = clockwise ? -1.0f : 1.0f;
  auto push = [&](Vec2 q) {  // q in [-1, 1]^2
    float fx = (q.x + 1) * 0.5f, fy = (q.y + 1) * 0.5f;
    Vec2 uv = UvAt(uvMin, uvMax, fx, fy);
    out.verts.push_back({r.x + r.w * fx, r.y + r.h * fy, uv.x, uv.y});
  };
  auto first = static_cast<uint16_t>(out.verts.size());
  push({0, 0});
  push(SquarePoint(start));
  // Every start is an edge middle, so the corners swept past lie 45, 135, 225
  // and 315 degrees along the sweep.
  for (float off = 45.0f; off < sweep; off += 90.0f) push(SquarePoint(start + dir * off));
  push(SquarePoint(start + dir * sweep));
  out.Fan(first, static_cast<uint16_t>(out.verts.size() - first));
}

}  // namespace

void UiImage::BuildGeometry(const UiBox& localRect, float /*pixelScale*/, UiGeometry& out) {
  const UiSprite* s = shownSprite();
  const UiSprite& white = UiSpriteAtlas::Shared().White();
  const UiSprite& use = s ? *s : white;
  // The page is set before any early return, so it is valid even when no geometry is added.
  out.page = use.page;
  out.glyphs = false;
  UiBox r = DrawnRect(localRect);
  if (r.w <= 0 || r.h <= 0) return;
  Vec2 uv0 = use.uvMin, uv1 = use.uvMax;

  // Without a sprite or without margins, nine-slice mode falls through to the plain quad below.
  if (mode == UiImageMode::NineSlice && s && (s->border != Vec4(0, 0, 0, 0))) {
    NineSlice(r, *s, sliceScale, out);
    return;
  }
  if (mode != UiImageMode::Fill) {
    out.Quad(r.x, r.y, r.xMax(), r.yMax(), uv0.x, uv0.y, uv1.x, uv1.y);
    return;
  }
  // fillAmount is a public field and can be set without SetFillAmount, so it is clamped again
  // here.
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  if (f <= 0) return;
  switch (fillMethod) {
    case UiFillMethod::Horizontal: {
      bool fromRight = fillOrigin == UiFillOrigin::Right;
      // The same fractions cut the rectangle and the uvs, so the sprite is cropped rather than
      // squashed. A fill of 0.25 from the right spans 0.75 to 1 in both.
      float f0 = fromRight ? 1 - f : 0, f1 = fromRight ? 1 : f;
      Vec2 a = UvAt(uv0, uv1, f0, 0), b = UvAt(uv0, uv1, f1, 1);
      out.Quad(r.x + r.w * f0, r.y, r.x + r.w * f1, r.yMax(), a.x, a.y, b.x, b.y);
      break;
    }
    case UiFillMethod::Vertical: {
      bool fromTop = fillOrigin == UiFillOrigin::Top;
      float f0 = fromTop ? 1 - f : 0, f1 = fromTop ? 1 : f;
      Vec2 a = UvAt(uv0, uv1, 0, f0), b = UvAt(uv0, uv1, 1, f1);
      out.Quad(r.x, r.y + r.h * f0, r.xMax(), r.y + r.h * f1, a.x, a.y, b.x, b.y);
      break;
    }
    case UiFillMethod::Radial360:
      if (f >= 1) {
        out.Quad(r.x, r.y, r.xMax(), r.yMax(), uv0.x, uv0.y, uv1.x, uv1.y);
      } else {
        Radial(r, uv0, uv1, fillOrigin, fillClockwise, f, out);
      }
      break;
  }
}

}  // namespace kestrio
