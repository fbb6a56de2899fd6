#pragma once
// What drawable widgets share: a colour, whether touches stop on them, the
// look a button puts on them, and local geometry for the renderer.
#include <cstdint>
#include <vector>

#include "platform/GameObject.h"
#include "platform/ui/UiTypes.h"

namespace kestrio {

struct UiSprite;

struct UiLocalVertex {
  float x, y, u, v;
};

// Triangles in a widget's local units (around its pivot), one texture each.
struct UiGeometry {
  std::vector<UiLocalVertex> verts;
  std::vector<uint16_t> indices;
  int page = 0;         // sprite atlas page
  bool glyphs = false;  // samples the glyph atlas instead

  void Clear() { verts.clear(); indices.clear(); page = 0; glyphs = false; }
  // Corners lower-left and upper-right, with their uvs.
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1);
  // A fan from verts[first] over the following count - 1 points.
  void Fan(uint16_t first, uint16_t count);
  float Area() const;  // summed triangle area (tests, diagnostics)
};

class UiDrawable {
 public:
  Color color{1, 1, 1, 1};
  bool touchTarget = true;  // touches stop on it (and reach the button above it)
  // Written by a button or toggle that shows its state through this drawable.
  Color stateTint{1, 1, 1, 1};
  const UiSprite* stateSprite = nullptr;

  virtual ~UiDrawable() = default;
  virtual Component& component() = 0;
  // pixelScale: screen pixels per local unit, for texts picking a glyph size.
  virtual void BuildGeometry(const UiBox& localRect, float pixelScale, UiGeometry& out) = 0;
};

}  // namespace kestrio
