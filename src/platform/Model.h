#pragma once
// Models are text files of primitives (assets/models/**/*.mdl), one mesh per
// file with per-vertex colour and normal. One primitive per line:
//   box      cx cy cz  sx sy sz  r g b  [rx ry rz]
//   taper    cx cy cz  sx sy sz  tx tz  r g b  [rx ry rz]   top face scaled by tx, tz
//   wedge    cx cy cz  sx sy sz  r g b  [rx ry rz]          full height at -z, none at +z
//   cylinder cx cy cz  radius length axis segments  r g b  [rx ry rz]
//   cone     cx cy cz  radius1 radius2 length axis segments  r g b  [rx ry rz]
//   sphere   cx cy cz  radius segments  r g b  [rx ry rz]
//   repeat   n  dx dy dz            the next primitive n times, each shifted by (dx, dy, dz)
//   lod      distance share         beyond distance (metres, times the instance's scale) a far mesh
//                                   is drawn: detail primitives left out, round ones with share
//                                   of their segments
//   detail                          the next primitive is small detail (left out of the far mesh)
// (cx, cy, cz) is the centre, s* are full sizes, axis is x, y or z, colours are
// 0..1, rotations are Euler degrees about the centre. '#' starts a comment.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace kestrio {

struct ModelVertex {
  Vec3 position;
  Vec3 normal;
  Vec3 color;
};

struct ModelMesh {
  std::string name;  // the file it came from
  std::vector<ModelVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside in world numbers
  Vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
  // The simpler mesh drawn beyond farDistance, when the file has a lod line.
  float farDistance = 0;
  std::shared_ptr<const ModelMesh> far;
};

// A model's vertices in total; the biggest shipped model has a few thousand.
// Building stops at the limit, so a short file of repeated spheres cannot
// take gigabytes.
constexpr std::size_t kModelMaxVertices = 100000;

// Parses model text; on failure returns nothing and sets error to "file:line: what".
std::optional<ModelMesh> ParseModel(std::string_view text, std::string_view fileName, std::string* error);

// Loads a model asset by path without extension ("models/vehicles/sedan"),
// resolved through the asset roots with ".mdl" appended.
std::optional<ModelMesh> LoadModelAsset(std::string_view path, std::string* error);

}  // namespace kestrio
