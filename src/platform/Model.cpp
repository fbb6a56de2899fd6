/*
 * Turns model text into a coloured triangle mesh, and into a second, simpler one when the text has
 * a lod line. Parse walks the lines once, keeps modifiers such as repeat and open until a
 * primitive uses them up, and gives each copy of a primitive to a Builder that appends to the
 * shared mesh. ParseModel runs Parse a second time for the far mesh, with the settings the first
 * run stored in FarSettings. The shapes don't track winding themselves: they pass an outward hint
 * and Builder::Triangle orders the corners to match.
 */
#include "platform/Model.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Assets.h"

namespace kestrio {

namespace {

// Face bits of a box (and the two caps of a cylinder or cone on its axis).
enum FaceBit : unsigned { kNegX = 1, kPosX = 2, kNegY = 4, kPosY = 8, kNegZ = 16, kPosZ = 32 };

// Lives for one copy of one primitive and appends to a mesh it doesn't own. Shapes are computed
// around the local origin; Vertex rotates and then moves them into place, so positions and normals
// read back from the mesh are already in model space.
struct Builder {
  ModelMesh& mesh;
  Vec3 centre;
  glm::quat rotation;
  Vec3 color;
  unsigned open = 0;     // faces left out (never seen from where the model is looked at)
  float maxEdge = 0;     // >0: flat faces are split so no edge is longer (lighting is per vertex)

  Vec3 Place(const Vec3& local) const { return centre + rotation * local; }

  // Returns the index of the new vertex, counted over the whole mesh and not just this primitive.
  // A zero normal can't be normalised, so it becomes straight up instead of NaN.
  uint32_t Vertex(const Vec3& localPos, const Vec3& localNormal) {
    ModelVertex v;
    v.position = Place(localPos);
    Vec3 n = rotation * localNormal;
    float len = glm::length(n);
    v.normal = len > 0 ? n / len : Vec3(0, 1, 0);
    v.color = color;
    mesh.vertices.push_back(v);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
  }

  // Keeps the winding so that the face normal points along the hint.
  void Triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& worldHint) {
    // A reference into the vertex vector is fine here because nothing is appended to it before the
    // last use.
    const Vec3& pa = mesh.vertices[a].position;
    Vec3 n = glm::cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa);
    if (glm::dot(n, n) < 1e-14f) return;  // collapsed corner (a wedge's nose)
    // Exchanging two corners reverses the normal, so callers may pass the corners in either
    // direction as long as the hint points outward.
    if (glm::dot(n, worldHint) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  }

  // Flat quad in local space; skipped when it has no area (a wedge's nose).
  void Quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& solidCentre) {
    // The cross product of the diagonals still gives a normal when two neighbouring corners
    // coincide, as on the sides of a wedge, where a product of two edges could be zero.
    Vec3 n = glm::cross(p2 - p0, p3 - p1);
    float len = glm::length(n);
    if (len < 1e-7f) return;
    n /= len;
    Vec3 mid = (p0 + p1 + p2 + p3) * 0.25f;
    // The corner order says nothing about which side is outside, so the normal is turned away from
    // the centre of the solid. This relies on the solid being convex.
    if (glm::dot(n, mid - solidCentre) < 0) n = -n;
    Vec3 hint = rotation * n;
    // Number of parts an edge is cut into. With maxEdge 1, a length of 2.5 gives 3; the small
    // subtraction keeps a length of 2 that rounding made slightly larger at 2 instead of 3. Past
    // 64 parts the edges do become longer than maxEdge, which bounds the vertices one face can
    // add.
    auto pieces = [this](float length) {
      return maxEdge > 0 ? std::clamp(static_cast<int>(std::ceil(length / maxEdge - 1e-4f)), 1, 64) : 1;
    };
    // Opposite edges can differ in length, as on a tapered side, so the longer one decides the
    // count for both.
    const int nu = pieces(std::max(glm::length(p1 - p0), glm::length(p2 - p3)));
    const int nv = pieces(std::max(glm::length(p3 - p0), glm::length(p2 - p1)));
    if (nu == 1 && nv == 1) {
      uint32_t i0 = Vertex(p0, n), i1 = Vertex(p1, n), i2 = Vertex(p2, n), i3 = Vertex(p3, n);
      Triangle(i0, i1, i2, hint);
      Triangle(i0, i2, i3, hint);
      return;
    }
    // A grid over the quad, corners shared.
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    // Rows of nu + 1 vertices, laid out so that the lambda below can find them: with nu = 2, the
    // vertex at i = 1, j = 1 is base + 4.
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i <= nu; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(nu), v = static_cast<float>(j) / static_cast<float>(nv);
        Vertex(glm::mix(glm::mix(p0, p1, u), glm::mix(p3, p2, u), v), n);
      }
    auto at = [&](int i, int j) { return base + static_cast<uint32_t>(j * (nu + 1) + i); };
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), hint);
        Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), hint);
      }
  }

  // Eight corners c[x + 2y + 4z] (each 0 = min side, 1 = max side).
  void Hexahedron(const Vec3 (&c)[8]) {
    // Quad needs a point inside the solid to tell outward from inward, and the mean of the corners
    // is one. Each face lists its corners going round the edge, such as 0, 2, 6, 4; in plain index
    // order the quad would cross itself.
    Vec3 mid(0, 0, 0);
    for (auto& p : c) mid += p;
    mid /= 8.0f;
    if (!(open & kNegX)) Quad(c[0], c[2], c[6], c[4], mid);
    if (!(open & kPosX)) Quad(c[1], c[3], c[7], c[5], mid);
    if (!(open & kNegY)) Quad(c[0], c[1], c[5], c[4], mid);
    if (!(open & kPosY)) Quad(c[2], c[3], c[7], c[6], mid);
    if (!(open & kNegZ)) Quad(c[0], c[1], c[3], c[2], mid);
    if (!(open & kPosZ)) Quad(c[4], c[5], c[7], c[6], mid);
  }

  // The bits of i choose the side on each axis: i = 5 is binary 101, so max x, min y, max z. For a
  // wedge, corners 6 and 7 land on 4 and 5, which leaves the +z face without area and turns the
  // two x faces into triangles. The top scales touch only the corners with max y.
  void Box(Vec3 size, float topX, float topZ, bool wedge) {
    Vec3 h = size * 0.5f;
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) {
      int x = i & 1, y = (i >> 1) & 1, z = (i >> 2) & 1;
      float sx = y ? topX : 1.0f, sz = y ? topZ : 1.0f;
      Vec3 p((x ? h.x : -h.x) * sx, y ? h.y : -h.y, (z ? h.z : -h.z) * sz);
      if (wedge && y && z) p.y = -h.y;  // the front top edge drops to the floor
      c[i] = p;
    }
    Hexahedron(c);
  }

  // Makes cylinders too, with r1 equal to r2. r1 is the radius at the negative end of the axis and
  // r2 at the positive end; a radius of 0 gives a point there, with no cap. The ring lies in the
  // plane of the other two axes, taken in cyclic order, so axis 1 uses z and x.
  void Cone(float r1, float r2, float length, int axis, int segments) {
    Vec3 ax(0, 0, 0), e1, e2;
    ax[axis] = 1;
    e1 = Vec3(0, 0, 0);
    e2 = Vec3(0, 0, 0);
    e1[(axis + 1) % 3] = 1;
    e2[(axis + 2) % 3] = 1;
    float h = length * 0.5f;
    // How far the side normal leans along the axis: radii 2 and 1 over length 2 give 0.5, tilted
    // towards the narrower end. A length of 0 divides by 1 instead.
    float slope = (r1 - r2) / (length > 0 ? length : 1.0f);
    auto ring = [&](int i) {
      float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
      return e1 * std::cos(a) + e2 * std::sin(a);
    };
    for (int i = 0; i < segments; ++i) {
      Vec3 d0 = ring(i), d1 = ring(i + 1);
      Vec3 n0 = glm::normalize(d0 + ax * slope), n1 = glm::normalize(d1 + ax * slope);
      Vec3 a = -ax * h + d0 * r1, b = -ax * h + d1 * r1, c = ax * h + d1 * r2, d = ax * h + d0 * r2;
      // Neighbouring segments don't share vertices, but they compute equal normals along their
      // common edge, so the side still shades smoothly.
      uint32_t ia = Vertex(a, n0), ib = Vertex(b, n1), ic = Vertex(c, n1), id = Vertex(d, n0);
      Vec3 hint = rotation * glm::normalize(n0 + n1);
      // With r1 at 0 the corners a and b are the same point and this triangle would have no area;
      // the next line does the same for r2.
      if (r1 > 0) Triangle(ia, ib, ic, hint);
      if (r2 > 0) Triangle(ia, ic, id, hint);
      // Caps as fans.
      const unsigned negCap = 1u << (2 * axis), posCap = 2u << (2 * axis);
      if (r1 > 0 && !(open & negCap)) {
        // Caps need their own vertices because their normal runs along the axis, while the side
        // vertices at the same points have slanted or radial normals.
        uint32_t c0 = Vertex(-ax * h, -ax), c1 = Vertex(a, -ax), c2 = Vertex(b, -ax);
        Triangle(c0, c1, c2, rotation * -ax);
      }
      if (r2 > 0 && !(open & posCap)) {
        uint32_t c0 = Vertex(ax * h, ax), c1 = Vertex(d, ax), c2 = Vertex(c, ax);
        Triangle(c0, c1, c2, rotation * ax);
      }
    }
  }

  // A grid of rings from the +y pole down to the -y pole: 8 segments give 4 rings and 5 * 9 = 45
  // vertices. The open faces and maxEdge have no effect here.
  void Sphere(float radius, int segments) {
    int rings = std::max(2, segments / 2);
    uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    for (int r = 0; r <= rings; ++r) {
      float phi = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
      // The last column repeats the first at a full turn, so the index arithmetic needs no
      // wrap-around.
      for (int s = 0; s <= segments; ++s) {
        float th = 2.0f * 3.14159265f * static_cast<float>(s) / static_cast<float>(segments);
        Vec3 n(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
        Vertex(n * radius, n);
      }
    }
    auto at = [&](int r, int s) { return base + static_cast<uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
      for (int s = 0; s < segments; ++s) {
        uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
        // The stored normals are already rotated, so their sum works as a hint without another
        // rotation.
        Vec3 hint = mesh.vertices[a].normal + mesh.vertices[c].normal;
        // In the top row a and b both sit on the pole, and in the bottom row c and d do, so each
        // of these rows gets one triangle per segment instead of two.
        if (r > 0) Triangle(a, b, c, hint);
        if (r < rings - 1) Triangle(a, c, d, hint);
      }
  }
};

glm::quat EulerQuat(const Vec3& deg) {
  // Roll about z first, then pitch about x, then yaw about y.
  glm::quat qx = glm::angleAxis(glm::radians(deg.x), Vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(glm::radians(deg.y), Vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(glm::radians(deg.z), Vec3(0, 0, 1));
  // The rightmost factor is applied first, so reordering this product would change how every
  // rotated model looks.
  return qy * qx * qz;
}

// Describes the fields after the name, which lets one loop in Parse read every primitive. The
// colour starts at index numbers, and an optional rotation follows it.
struct Shape {
  const char* name;
  int numbers;  // numeric fields before the colour, the axis letter counted as one
  int axisField;  // index of the axis letter among them, or -1
};

// The first three fields are the centre, so a cylinder's radius and length are 3 and 4, its axis 5
// and its segments 6. A new shape also needs its own branch where Parse calls the Builder.
constexpr Shape kShapes[] = {
    {"box", 6, -1}, {"taper", 8, -1}, {"wedge", 6, -1},
    {"cylinder", 7, 5}, {"cone", 8, 6}, {"sphere", 5, -1},
};

// Accepts a token only when all of it is one finite number, so "1.5m", "inf" and "nan" fail.
// from_chars takes no leading plus, hence the removal first.
bool ParseFloat(std::string_view s, float& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

// The pieces are views into the caller's text and are valid only as long as it is. Runs of blanks
// give no empty pieces, and a carriage return counts as blank, so files with Windows line ends
// parse the same.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The far mesh is the same text built again: primitives marked detail are
// left out and round ones get fewer segments.
struct FarSettings {
  bool build = false;     // this pass builds the far mesh
  float distance = 0;     // from the lod line; 0: the model has none
  float rounds = 1;       // the share of segments round primitives keep
};

// One pass over the text. far is both input and output: build and rounds steer this pass, while a
// lod line fills in distance and rounds for the next one. An error ends the pass at once and drops
// the partly built mesh.
std::optional<ModelMesh> Parse(std::string_view text, std::string_view fileName, std::string* error, FarSettings& far) {
  ModelMesh mesh;
  mesh.name = std::string(fileName);
  int lineNo = 0;
  int lodLine = 0;
  bool detail = false;  // for the next primitive only, like open
  int detailLine = 0;
  int repeatCount = 1;
  Vec3 repeatStep(0, 0, 0);
  int repeatLine = 0;
  unsigned open = 0;  // for the next primitive only, like repeat
  int openLine = 0;
  float maxEdge = 0;  // from a subdivide line on
  auto fail = [&](const std::string& what) -> std::optional<ModelMesh> {
    if (error) *error = std::string(fileName) + ":" + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };

  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // A last line without a newline runs to the end of the text; pos then moves past the end and
    // stops the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto f = Split(line);
    if (f.empty()) continue;

    if (f[0] == "repeat") {
      // repeatLine is nonzero while a repeat waits for its primitive, so a second repeat before it
      // is an error and doesn't multiply the first.
      if (repeatLine) return fail("repeat must be followed by a primitive");
      if (f.size() != 5) return fail("repeat needs: n dx dy dz");
      float n;
      if (!ParseFloat(f[1], n) || n < 1 || n > 1000 || n != std::floor(n))
        return fail("repeat count must be a whole number from 1 to 1000");
      for (int k = 0; k < 3; ++k)
        if (!ParseFloat(f[2 + k], repeatStep[k])) return fail("bad number '" + std::string(f[2 + k]) + "'");
      repeatCount = static_cast<int>(n);
      repeatLine = lineNo;
      continue;
    }

    if (f[0] == "subdivide") {
      if (f.size() != 2 || !ParseFloat(f[1], maxEdge) || maxEdge < 0)
        return fail("subdivide needs one length (0 turns it off)");
      continue;
    }
    if (f[0] == "lod") {
      if (lodLine) return fail("lod given twice (first on line " + std::to_string(lodLine) + ")");
      float distance = 0, rounds = 0;
      if (f.size() != 3 || !ParseFloat(f[1], distance) || !ParseFloat(f[2], rounds) || distance <= 0 || rounds <= 0 ||
          rounds > 1)
        return fail("lod needs a distance above 0 and the share of round segments kept (above 0, at most 1)");
      lodLine = lineNo;
      // In the far pass rounds is already known from the first pass, so it also applies to
      // primitives written above the lod line.
      far.distance = distance;
      far.rounds = rounds;
      continue;
    }
    if (f[0] == "detail") {
      if (f.size() != 1) return fail("detail takes no values");
      detail = true;
      detailLine = lineNo;
      continue;
    }
    if (f[0] == "open") {
      if (f.size() < 2) return fail("open needs faces: -x +x -y +y -z +z");
      // Starting from 0 means a second open line before the primitive replaces the first and
      // doesn't add to it.
      open = 0;
      for (std::size_t i = 1; i < f.size(); ++i) {
        constexpr const char* kNames[6] = {"-x", "+x", "-y", "+y", "-z", "+z"};
        int bit = -1;
        for (int k = 0; k < 6; ++k)
          if (f[i] == kNames[k]) bit = k;
        if (bit < 0) return fail("open faces are -x +x -y +y -z +z, got '" + std::string(f[i]) + "'");
        // kNames must stay in FaceBit order: "+y" is at index 3, and 1 << 3 is kPosY.
        open |= 1u << bit;
      }
      openLine = lineNo;
      continue;
    }

    const Shape* shape = nullptr;
    for (auto& s : kShapes)
      if (f[0] == s.name) shape = &s;
    if (!shape) return fail("unknown primitive '" + std::string(f[0]) + "'");
    // A box has 1 + 6 + 3 = 10 tokens, or 13 with a rotation; nothing in between is accepted.
    const std::size_t want = 1 + static_cast<std::size_t>(shape->numbers) + 3;  // name, fields, colour
    if (f.size() != want && f.size() != want + 3)
      return fail(std::string(shape->name) + " needs " + std::to_string(want - 1) + " values (or " +
                  std::to_string(want + 2) + " with a rotation), got " + std::to_string(f.size() - 1));

    // The longest line, a cone with a rotation, fills 8 + 3 + 3 = 14 of these. The axis letter's
    // slot stays 0 so the other indices still match the field order.
    float v[16] = {};
    int axis = 1;
    for (std::size_t i = 1; i < f.size(); ++i) {
      int fi = static_cast<int>(i) - 1;
      if (fi == shape->axisField) {
        if (f[i] == "x") axis = 0;
        else if (f[i] == "y") axis = 1;
        else if (f[i] == "z") axis = 2;
        else return fail("axis must be x, y or z, got '" + std::string(f[i]) + "'");
        continue;
      }
      if (!ParseFloat(f[i], v[fi])) return fail("bad number '" + std::string(f[i]) + "'");
    }
    const int colourAt = shape->numbers;
    Vec3 colour(v[colourAt], v[colourAt + 1], v[colourAt + 2]);
    for (int k = 0; k < 3; ++k)
      if (colour[k] < 0 || colour[k] > 1) return fail("colour values must be within 0..1");
    Vec3 rot = f.size() == want + 3 ? Vec3(v[colourAt + 3], v[colourAt + 4], v[colourAt + 5]) : Vec3(0, 0, 0);
    // Starts at 3 because the centre before it may be negative.
    for (int k = 3; k < shape->numbers; ++k)
      if (k != shape->axisField && v[k] < 0) return fail("sizes must not be negative");

    int segments = 0;
    if (shape->axisField >= 0 || f[0] == "sphere") {
      // The segment count is the last field before the colour in all the round shapes.
      float s = v[shape->numbers - 1];
      if (s < 3 || s > 64 || s != std::floor(s)) return fail("segments must be a whole number from 3 to 64");
      segments = static_cast<int>(s);
      if (far.build) {
        const int fewest = f[0] == "sphere" ? 4 : 3;
        // The reduction stops at a floor but doesn't raise a count that was already lower. With a
        // share of 0.25, a sphere of 24 segments gets 6, one of 8 gets 4 instead of 2, and one of
        // 3 keeps 3.
        segments = std::max(std::min(segments, fewest), static_cast<int>(std::lround(static_cast<float>(segments) * far.rounds)));
      }
    }

    // In the far pass a detail primitive is still read and checked in full and just built zero
    // times, so it uses up its modifiers as in the first pass.
    const int copies = far.build && detail ? 0 : repeatCount;
    for (int r = 0; r < copies; ++r) {
      // The first copy isn't shifted. The step is added to the centre, so the primitive's own
      // rotation doesn't turn it.
      Builder b{mesh, Vec3(v[0], v[1], v[2]) + repeatStep * static_cast<float>(r), EulerQuat(rot), colour, open, maxEdge};
      if (f[0] == "box") b.Box({v[3], v[4], v[5]}, 1, 1, false);
      else if (f[0] == "taper") b.Box({v[3], v[4], v[5]}, v[6], v[7], false);
      else if (f[0] == "wedge") b.Box({v[3], v[4], v[5]}, 1, 1, true);
      else if (f[0] == "cylinder") b.Cone(v[3], v[3], v[4], axis, segments);
      else if (f[0] == "cone") b.Cone(v[3], v[4], v[5], axis, segments);
      else b.Sphere(v[3], segments);
      // Checked after each copy, so the mesh can exceed the limit by at most one primitive before
      // the parse fails.
      if (mesh.vertices.size() > kModelMaxVertices)
        return fail("the model has more than " + std::to_string(kModelMaxVertices) + " vertices");
    }
    // These modifiers hold for one primitive; maxEdge is left alone because subdivide lasts until
    // the next such line.
    repeatCount = 1;
    repeatStep = Vec3(0, 0, 0);
    repeatLine = 0;
    open = 0;
    openLine = 0;
    detail = false;
    detailLine = 0;
  }
  if (repeatLine || openLine || detailLine) {
    // fail reports lineNo, so it is pointed back at the modifier left waiting instead of the end
    // of the file.
    lineNo = repeatLine ? repeatLine : openLine ? openLine : detailLine;
    return fail(std::string(repeatLine ? "repeat" : openLine ? "open" : "detail") + " must be followed by a primitive");
  }
  if (mesh.vertices.empty()) {
    lineNo = std::max(lineNo, 1);
    if (far.build) {
      lineNo = lodLine;
      return fail("every primitive is detail, so nothing is left to draw beyond the lod distance");
    }
    return fail("no primitives");
  }

  // Starting from a real vertex matters: from zero, the bounds of a model away from the origin
  // would stretch to include it.
  mesh.boundsMin = mesh.boundsMax = mesh.vertices[0].position;
  for (auto& vert : mesh.vertices) {
    mesh.boundsMin = glm::min(mesh.boundsMin, vert.position);
    mesh.boundsMax = glm::max(mesh.boundsMax, vert.position);
  }
  return mesh;
}

}  // namespace

// The first pass finds out whether there is a lod line at all, and without one its mesh is
// returned as it is. Otherwise both passes must succeed. The far mesh gets no far mesh of its own,
// so there is one level of simplification.
std::optional<ModelMesh> ParseModel(std::string_view text, std::string_view fileName, std::string* error) {
  FarSettings far;
  auto mesh = Parse(text, fileName, error, far);
  if (!mesh || far.distance <= 0) return mesh;
  far.build = true;
  auto farMesh = Parse(text, fileName, error, far);
  if (!farMesh) return std::nullopt;  // a model of detail only: nothing left to draw far away
  mesh->farDistance = far.distance;
  mesh->far = std::make_shared<const ModelMesh>(std::move(*farMesh));
  return mesh;
}

// Errors, including those from parsing, name the path with its extension as it was looked up.
std::optional<ModelMesh> LoadModelAsset(std::string_view path, std::string* error) {
  std::string file = std::string(path) + ".mdl";
  auto text = assets::LoadText(file);
  if (!text) {
    if (error) *error = file + ": model not found or not readable";
    return std::nullopt;
  }
  return ParseModel(*text, file, error);
}

}  // namespace kestrio
