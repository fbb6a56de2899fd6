// The primitive model format and the shipped models.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <glm/geometric.hpp>

#include "platform/Assets.h"
#include "platform/Model.h"
#include "scenes/BikeModels.h"

namespace kestrio {
namespace {

// Reports a parse failure with the parser's own message but lets the test go on with an empty
// mesh, so one bad text does not hide the checks after it.
ModelMesh MustParse(const std::string& text) {
  std::string err;
  auto m = ParseModel(text, "t.mdl", &err);
  EXPECT_TRUE(m) << err;
  return m ? *m : ModelMesh{};
}

// Every triangle must wind counter-clockwise around its outward normal (the
// renderer culls the other side) and the normal must point away from `inside`.
void ExpectOutwardFaces(const ModelMesh& m, const Vec3& inside) {
  // The assert ends only this helper, not the calling test; it keeps the i + 1 and i + 2 reads
  // below inside the index list.
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const auto& a = m.vertices[m.indices[i]];
    const auto& b = m.vertices[m.indices[i + 1]];
    const auto& c = m.vertices[m.indices[i + 2]];
    // Left unnormalised because only its sign matters. A triangle with no area gives a zero vector
    // and fails both checks.
    Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    // The direction from the inside point to the triangle's middle stands in for "outward". That
    // holds for convex shapes, provided the point is strictly inside.
    Vec3 mid = (a.position + b.position + c.position) / 3.0f;
    EXPECT_GT(glm::dot(n, mid - inside), 0) << "triangle " << i / 3 << " faces inward";
    // Summing the three corner normals lets the check also work on round shapes, where each corner
    // may have its own normal.
    EXPECT_GT(glm::dot(n, a.normal + b.normal + c.normal), 0) << "triangle " << i / 3 << " against its normals";
  }
}

TEST(Model, BoxHasCentreSizeColourAndOutwardFaces) {
  auto m = MustParse("# a comment\n\nbox 1 2 3  2 4 6  0.5 0.25 1   # trailing\n");
  // Four vertices for each of the six faces, because corners cannot be shared between faces with
  // different normals; two triangles a face make 6 * 2 * 3 = 36 indices.
  EXPECT_EQ(m.vertices.size(), 24u);
  EXPECT_EQ(m.indices.size(), 36u);
  // Bounds are the centre plus and minus half the size: along z, 3 - 3 = 0 and 3 + 3 = 6.
  EXPECT_EQ(m.boundsMin, Vec3(0, 0, 0));
  EXPECT_EQ(m.boundsMax, Vec3(2, 4, 6));
  EXPECT_EQ(m.vertices[0].color, Vec3(0.5f, 0.25f, 1));
  ExpectOutwardFaces(m, Vec3(1, 2, 3));
}

TEST(Model, RotationTurnsAboutTheCentre) {
  // A half turn about y leaves a centred box's extents; a quarter turn swaps x and z.
  auto m = MustParse("box 0 0 10  2 1 4  1 1 1  0 90 0\n");
  // The x extent now comes from the old depth, 4 / 2 = 2. Turning about the origin instead would
  // have carried the box from z = 10 out along x.
  EXPECT_NEAR(m.boundsMin.x, -2, 1e-5);
  EXPECT_NEAR(m.boundsMax.x, 2, 1e-5);
  // The old width gives z = 10 - 1 = 9 to 10 + 1 = 11.
  EXPECT_NEAR(m.boundsMin.z, 9, 1e-5);
  EXPECT_NEAR(m.boundsMax.z, 11, 1e-5);
  ExpectOutwardFaces(m, Vec3(0, 0, 10));
}

TEST(Model, RoundShapesTaperAndWedgeFaceOutward) {
  struct Case {
    const char* line;
    // A point strictly inside the solid. The wedge cannot use its centre (0, 1, 0), which lies on
    // the slope; at z = -0.3 the slope is 1.3 high, so y = 0.5 is well below it.
    Vec3 inside;
  };
  const Case cases[] = {
      {"cylinder 0 1 0  0.5 2 x 12  1 1 1", {0, 1, 0}},
      {"cylinder 0 1 0  0.5 2 z 12  1 1 1", {0, 1, 0}},
      {"cone 0 1 0  1 0 2 y 10  1 1 1", {0, 0.8f, 0}},
      {"sphere 0 1 0  1 12  1 1 1", {0, 1, 0}},
      {"taper 0 1 0  2 2 2  0.5 0.5  1 1 1", {0, 1, 0}},
      {"wedge 0 1 0  2 2 2  1 1 1", {0, 0.5f, -0.3f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto m = MustParse(c.line);
    // An empty mesh would pass the face check without testing a single triangle.
    EXPECT_FALSE(m.indices.empty());
    ExpectOutwardFaces(m, c.inside);
  }
  // A wedge is full height at -z and meets the floor at +z.
  auto w = MustParse("wedge 0 1 0  2 2 2  1 1 1");
  // The wedge spans z = -1 to 1, so this picks out the vertices of its thin edge.
  for (const auto& v : w.vertices) {
    if (v.position.z > 0.99f) {
      EXPECT_NEAR(v.position.y, 0, 1e-5);
    }
  }
}

TEST(Model, RepeatCopiesTheNextPrimitiveWithAStep) {
  auto m = MustParse("repeat 5 0 0 12\nbox 0 0 1.5  1 1 3  1 1 1\nbox 0 5 0  1 1 1  1 1 1\n");
  // Five copies of the first box and one of the second, at 36 indices each; a repeat that carried
  // over would give ten boxes.
  EXPECT_EQ(m.indices.size(), 36u * 6);
  // The fifth copy has moved four steps: 4 * 12 = 48, plus the box's own far end at 3, is 51.
  EXPECT_NEAR(m.boundsMax.z, 4 * 12 + 3, 1e-4);
  EXPECT_NEAR(m.boundsMax.y, 5.5f, 1e-5);  // only the first box repeats
}

TEST(Model, OpenLeavesOutTheNamedFacesOfTheNextPrimitiveOnly) {
  // A box without its underside and back, then a whole one.
  auto m = MustParse("open -y +z\nbox 0 0 0  2 2 2  1 1 1\nbox 0 5 0  1 1 1  1 1 1\n");
  // The first box keeps four faces, or 8 triangles, and the second has all 12.
  EXPECT_EQ(m.indices.size(), 3u * (8 + 12));
  ExpectOutwardFaces(MustParse("open -y +z\nbox 0 0 0  2 2 2  1 1 1\n"), Vec3(0, 0, 0));
  // The first 24 indices are the 8 triangles of the first box. The loop must stop there, since the
  // second box rightly has the faces that were left out of the first.
  for (std::size_t i = 0; i < 24; ++i) {
    const Vec3 n = m.vertices[m.indices[i]].normal;
    EXPECT_FALSE(n.y < -0.5f || n.z > 0.5f) << "an open face was built";
  }
  // On a cylinder or cone only the caps on its axis can be left out.
  EXPECT_EQ(MustParse("open +z\ncylinder 0 0 0 1 1 z 8 1 1 1\n").indices.size(), 3u * 8 * 3);
  // A face name off the axis is accepted and has no effect: 8 sides give 16 side triangles and 8
  // for each cap, 32 in all.
  EXPECT_EQ(MustParse("open +x\ncylinder 0 0 0 1 1 z 8 1 1 1\n").indices.size(), 3u * 8 * 4);
}

TEST(Model, SubdivideSplitsLongFacesIntoAGridUntilTurnedOff) {
  // 60 long and 3 wide: along z into 8 pieces of 7.5, across once.
  auto m = MustParse("subdivide 7.5\nopen -x +x -y -z +z\nbox 0 0 30  3 1 60  1 1 1\nsubdivide 0\nbox 0 5 0  1 1 60  1 1 1\n");
  // Only the top is left of the first box, so its grid is 8 quads of two triangles. The second is
  // just as long but keeps its plain 12, because subdivide 0 comes before it.
  EXPECT_EQ(m.indices.size(), 3u * (2 * 8 + 12));
  ExpectOutwardFaces(MustParse("subdivide 7.5\nbox 0 0 30  3 1 60  1 1 1\n"), Vec3(0, 0, 30));
  // Covers the 16 triangles of the first box; the modulo closes each triangle by pairing its last
  // corner with its first.
  for (std::size_t i = 0; i < 48; i += 3)
    for (int k = 0; k < 3; ++k) {
      const Vec3 a = m.vertices[m.indices[i + k]].position, b = m.vertices[m.indices[i + (k + 1) % 3]].position;
      // Compares the reach along z, not the edge length: the diagonal of a 7.5 by 3 piece is about
      // 8.1 long and still correct.
      EXPECT_LE(std::fabs(a.z - b.z), 7.5f + 1e-4f);
    }
  EXPECT_NEAR(m.boundsMax.z, 60, 1e-4);
}

TEST(Model, LodBuildsAFarMeshWithoutDetailAndWithFewerSides) {
  const std::string text =
      "lod 50 0.5\n"
      "box 0 0.5 0  2 1 4  0.8 0.8 0.8\n"              // 12 triangles in both
      "detail\n"
      "repeat 3 0 0 1\n"
      "box 1.1 0.5 0  0.1 0.1 0.1  1 0 0\n"           // 36, near only
      "cylinder 0 0.3 1  0.3 0.2 x 12  0.1 0.1 0.1\n"  // 48 near, 24 far
      "sphere 0 2 0  0.5 8  0.2 0.6 0.2\n"             // 48 near, 8 far (the fewest sides a sphere keeps)
      "cone 0 3 0  0.2 0 0.5 y 3  0.3 0.3 0.3\n";      // 6 in both: three sides are the floor
  auto m = MustParse(text);
  // The near mesh holds everything, 150 triangles. The detail mark passes through the repeat line
  // to the box, and covers all three of its copies.
  EXPECT_EQ(m.indices.size() / 3, 12u + 36 + 48 + 48 + 6);
  // Must stop the test here, because the far mesh is dereferenced below.
  ASSERT_TRUE(m.far);
  EXPECT_EQ(m.farDistance, 50);
  const ModelMesh& far = *m.far;
  // Halving 12 sides leaves a cylinder of 6, at four triangles a side. The detail mark ended with
  // the red box, so the cylinder after it is still present.
  EXPECT_EQ(far.indices.size() / 3, 12u + 24 + 8 + 6);
  // Red is used by the detail box alone, which makes the colour a marker for it.
  for (const auto& v : far.vertices) EXPECT_NE(v.color, Vec3(1, 0, 0)) << "a detail primitive reached the far mesh";
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(far.boundsMin[k], m.boundsMin[k] - 1e-5f);
    EXPECT_LE(far.boundsMax[k], m.boundsMax[k] + 1e-5f);
  }
  // Without a lod line there is one mesh, and detail changes nothing in it.
  auto plain = MustParse("detail\nbox 0 0 0 1 1 1 1 1 1\nbox 3 0 0 1 1 1 1 1 1\n");
  EXPECT_FALSE(plain.far);
  EXPECT_EQ(plain.indices.size(), 72u);
}

TEST(Model, BadInputNamesFileAndLine) {
  struct Case {
    std::string text;
    // Counted from 1, with blank lines included. A modifier with nothing after it is reported on
    // its own line, and a model made only of detail on its lod line.
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"box 0 0 0 1 1 1 1 1 1\nblob 1 2 3\n", 2, "unknown primitive 'blob'"},
      {"\n\nbox 0 0 0 1 1 1 1 1\n", 3, "box needs 9 values"},
      {"box 0 0 0 1 x 1 1 1 1\n", 1, "bad number 'x'"},
      {"cylinder 0 0 0 1 2 w 8 1 1 1\n", 1, "axis must be x, y or z"},
      {"box 0 0 0 1 1 1 1 2 1\n", 1, "colour values"},
      {"box 0 0 0 1 -1 1 1 1 1\n", 1, "must not be negative"},
      {"sphere 0 0 0 1 2 1 1 1\n", 1, "segments"},
      {"cylinder 0 0 0 1 2 x 8.5 1 1 1\n", 1, "segments"},
      {"box 0 0 0 1 1 1 1 1 1 nan 0 0\n", 1, "bad number 'nan'"},
      {"box 0 0 0 1 1 1 1 1 1\nrepeat 3 0 0 1\n", 2, "repeat must be followed"},
      {"repeat 0 0 0 1\nbox 0 0 0 1 1 1 1 1 1\n", 1, "repeat count"},
      {"# nothing here\n", 1, "no primitives"},
      {"open -q\nbox 0 0 0 1 1 1 1 1 1\n", 1, "open faces are"},
      {"box 0 0 0 1 1 1 1 1 1\nopen -x\n", 2, "open must be followed"},
      {"subdivide -1\nbox 0 0 0 1 1 1 1 1 1\n", 1, "subdivide needs"},
      {"lod 0 0.5\nbox 0 0 0 1 1 1 1 1 1\n", 1, "lod needs"},
      {"lod 40 1.5\nbox 0 0 0 1 1 1 1 1 1\n", 1, "lod needs"},
      {"lod 40\nbox 0 0 0 1 1 1 1 1 1\n", 1, "lod needs"},
      {"lod 40 0.5\nbox 0 0 0 1 1 1 1 1 1\nlod 60 0.5\n", 3, "lod given twice"},
      {"detail 1\nbox 0 0 0 1 1 1 1 1 1\n", 1, "detail takes no values"},
      {"box 0 0 0 1 1 1 1 1 1\ndetail\n", 2, "detail must be followed"},
      {"lod 40 0.5\ndetail\nbox 0 0 0 1 1 1 1 1 1\n", 1, "every primitive is detail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string err;
    EXPECT_FALSE(ParseModel(c.text, "models/bad.mdl", &err));
    EXPECT_NE(err.find("models/bad.mdl:" + std::to_string(c.line) + ":"), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

TEST(Model, MissingAssetIsReported) {
  std::string err;
  EXPECT_FALSE(LoadModelAsset("models/no_such_model", &err));
  // The caller gives the path without an extension, and the message must name the file with .mdl
  // added.
  EXPECT_NE(err.find("models/no_such_model.mdl"), std::string::npos) << err;
}

// The content contract other code relies on: paths, ground-level origins,
// sizes, and scenery on the right-hand side.
ModelMesh Shipped(const std::string& path) {
  std::string err;
  auto m = LoadModelAsset(path, &err);
  EXPECT_TRUE(m) << err;
  return m ? *m : ModelMesh{};
}

TEST(ShippedModels, EveryModelFileParses) {
  // Walks the source folder and its subfolders directly, so a model that no other test names is
  // still parsed.
  std::string root = std::string(KESTRIO_SOURCE_ASSETS) + "/models";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".mdl") continue;
    ++files;
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    std::string err;
    auto m = ParseModel(ss.str(), entry.path().string(), &err);
    EXPECT_TRUE(m) << err;
    if (m && m->far) {
      // The far mesh is the same thing with less: never bigger, never fuller.
      SCOPED_TRACE(entry.path().string());
      // Strictly fewer: a lod line that removes nothing from the model fails.
      EXPECT_LT(m->far->indices.size(), m->indices.size());
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(m->far->boundsMin[k], m->boundsMin[k] - 1e-4f);
        EXPECT_LE(m->far->boundsMax[k], m->boundsMax[k] + 1e-4f);
      }
    }
  }
  // Without this, a folder holding no models would pass.
  EXPECT_GT(files, 0);
}

TEST(ShippedModels, VehiclesHaveTheirStatedSizes) {
  struct Case {
    const char* name;
    // Width and length are halves measured from the origin, height is the full value: the sedan is
    // 1.9 wide, 4.6 long and 1.45 high.
    float halfWidth, halfLength, height;
  };
  const Case cases[] = {
      {"sedan", 0.95f, 2.3f, 1.45f}, {"hatchback", 0.9f, 2.0f, 1.45f}, {"van", 1.0f, 2.6f, 2.2f},
      {"pickup", 1.0f, 2.7f, 1.8f},  {"bus", 1.3f, 6.0f, 3.2f},        {"lorry", 1.3f, 7.0f, 3.6f},
      {"suv", 1.0f, 2.4f, 1.8f},     {"taxi", 0.95f, 2.3f, 1.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Shipped(std::string("models/vehicles/") + c.name);
    EXPECT_NEAR(m.boundsMin.y, 0, 0.02);
    EXPECT_NEAR(m.boundsMax.y, c.height, 0.08);
    // Mirrors may stick out a little; the body sets the width.
    EXPECT_NEAR(m.boundsMax.x, c.halfWidth, 0.12);
    // Each side is checked on its own, so a model of the right width that sits off centre fails
    // too.
    EXPECT_NEAR(-m.boundsMin.x, c.halfWidth, 0.12);
    EXPECT_NEAR(m.boundsMax.z, c.halfLength, 0.1);
    EXPECT_NEAR(-m.boundsMin.z, c.halfLength, 0.1);
  }
}

TEST(ShippedModels, BikesAndBarsFitTheRider) {
  // Files are numbered from 1 up to and including the count, so raising kBikeModelCount needs a
  // new body and a new bar.
  for (int n = 1; n <= kBikeModelCount; ++n) {
    SCOPED_TRACE(n);
    auto body = Shipped("models/bikes/bike_" + std::to_string(n) + "_body");
    EXPECT_NEAR(body.boundsMin.y, 0, 0.02);
    EXPECT_GT(body.boundsMax.y, 1.15f);
    EXPECT_LT(body.boundsMax.y, 1.6f);
    EXPECT_LT(body.boundsMax.x - body.boundsMin.x, 1.0f);
    EXPECT_NEAR(body.boundsMax.z - body.boundsMin.z, 2.0f, 0.25f);
    auto bar = Shipped("models/bikes/bike_" + std::to_string(n) + "_bar");
    // Turns about its own origin: it must sit around it.
    EXPECT_LT(glm::length((bar.boundsMin + bar.boundsMax) * 0.5f), 0.2f);
    EXPECT_LT(bar.boundsMax.x - bar.boundsMin.x, 1.0f);
  }
}

TEST(ShippedModels, RoadSceneryAndSmallPieces) {
  auto road = Shipped("models/road/road");
  // The piece starts at its origin and runs forward to 60; it is not centred along z as it is
  // along x.
  EXPECT_NEAR(road.boundsMin.z, 0, 1e-3);
  EXPECT_NEAR(road.boundsMax.z, 60, 1e-3);
  EXPECT_NEAR(road.boundsMax.x, 40, 0.01);
  EXPECT_NEAR(road.boundsMin.x, -40, 0.01);
  EXPECT_NEAR(road.boundsMax.y, 0.8f, 0.05);  // the rail posts

  for (const char* name : {"trees", "pines", "house", "tower", "warehouse", "lamps", "billboard", "hill", "turbine", "barn"}) {
    SCOPED_TRACE(name);
    auto m = Shipped(std::string("models/scenery/") + name);
    EXPECT_GT(m.boundsMin.x, 5.0f) << "clear of the lanes and rail";
    EXPECT_LT(m.boundsMax.x, 40.0f);
    // Scenery has to stay within the same 0 to 60 stretch as the road piece.
    EXPECT_GE(m.boundsMin.z, -0.01f);
    EXPECT_LE(m.boundsMax.z, 60.01f);
  }

  auto coin = Shipped("models/coin");
  EXPECT_NEAR(coin.boundsMin.y, 0, 1e-3);
  EXPECT_NEAR(coin.boundsMax.y, 0.9f, 1e-3);
  // Half the 0.9 height, so the coin is as wide as it is tall.
  EXPECT_NEAR(coin.boundsMax.x, 0.45f, 1e-3);
  EXPECT_LT(coin.boundsMax.z - coin.boundsMin.z, 0.2f);
  auto line = Shipped("models/fx/speedline");
  // At unit length, a scale along z is directly the length of the streak.
  EXPECT_NEAR(line.boundsMax.z - line.boundsMin.z, 1, 1e-3);
  // The result is dropped on purpose; the load check inside Shipped is the whole test.
  Shipped("models/head");
}

}  // namespace
}  // namespace kestrio
