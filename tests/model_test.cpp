// The primitive model format and the shipped models.
#include <gtest/gtest.h>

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

ModelMesh MustParse(const std::string& text) {
  std::string err;
  auto m = ParseModel(text, "t.mdl", &err);
  EXPECT_TRUE(m) << err;
  return m ? *m : ModelMesh{};
}

// Every triangle must wind counter-clockwise around its outward normal (the
// renderer culls the other side) and the normal must point away from `inside`.
void ExpectOutwardFaces(const ModelMesh& m, const Vec3& inside) {
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const auto& a = m.vertices[m.indices[i]];
    const auto& b = m.vertices[m.indices[i + 1]];
    const auto& c = m.vertices[m.indices[i + 2]];
    Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    Vec3 mid = (a.position + b.position + c.position) / 3.0f;
    EXPECT_GT(glm::dot(n, mid - inside), 0) << "triangle " << i / 3 << " faces inward";
    EXPECT_GT(glm::dot(n, a.normal + b.normal + c.normal), 0) << "triangle " << i / 3 << " against its normals";
  }
}

TEST(Model, BoxHasCentreSizeColourAndOutwardFaces) {
  auto m = MustParse("# a comment\n\nbox 1 2 3  2 4 6  0.5 0.25 1   # trailing\n");
  EXPECT_EQ(m.vertices.size(), 24u);
  EXPECT_EQ(m.indices.size(), 36u);
  EXPECT_EQ(m.boundsMin, Vec3(0, 0, 0));
  EXPECT_EQ(m.boundsMax, Vec3(2, 4, 6));
  EXPECT_EQ(m.vertices[0].color, Vec3(0.5f, 0.25f, 1));
  ExpectOutwardFaces(m, Vec3(1, 2, 3));
}

TEST(Model, RotationTurnsAboutTheCentre) {
  // A half turn about y leaves a centred box's extents; a quarter turn swaps x and z.
  auto m = MustParse("box 0 0 10  2 1 4  1 1 1  0 90 0\n");
  EXPECT_NEAR(m.boundsMin.x, -2, 1e-5);
  EXPECT_NEAR(m.boundsMax.x, 2, 1e-5);
  EXPECT_NEAR(m.boundsMin.z, 9, 1e-5);
  EXPECT_NEAR(m.boundsMax.z, 11, 1e-5);
  ExpectOutwardFaces(m, Vec3(0, 0, 10));
}

TEST(Model, RoundShapesTaperAndWedgeFaceOutward) {
  struct Case {
    const char* line;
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
    EXPECT_FALSE(m.indices.empty());
    ExpectOutwardFaces(m, c.inside);
  }
  // A wedge is full height at -z and meets the floor at +z.
  auto w = MustParse("wedge 0 1 0  2 2 2  1 1 1");
  for (const auto& v : w.vertices) {
    if (v.position.z > 0.99f) {
      EXPECT_NEAR(v.position.y, 0, 1e-5);
    }
  }
}

TEST(Model, RepeatCopiesTheNextPrimitiveWithAStep) {
  auto m = MustParse("repeat 5 0 0 12\nbox 0 0 1.5  1 1 3  1 1 1\nbox 0 5 0  1 1 1  1 1 1\n");
  EXPECT_EQ(m.indices.size(), 36u * 6);
  EXPECT_NEAR(m.boundsMax.z, 4 * 12 + 3, 1e-4);
  EXPECT_NEAR(m.boundsMax.y, 5.5f, 1e-5);  // only the first box repeats
}

TEST(Model, BadInputNamesFileAndLine) {
  struct Case {
    std::string text;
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
  std::string root = std::string(KESTRIO_SOURCE_ASSETS) + "/models";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".mdl") continue;
    ++files;
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    std::string err;
    EXPECT_TRUE(ParseModel(ss.str(), entry.path().string(), &err)) << err;
  }
  EXPECT_GT(files, 0);
}

TEST(ShippedModels, VehiclesHaveTheirStatedSizes) {
  struct Case {
    const char* name;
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
    EXPECT_NEAR(-m.boundsMin.x, c.halfWidth, 0.12);
    EXPECT_NEAR(m.boundsMax.z, c.halfLength, 0.1);
    EXPECT_NEAR(-m.boundsMin.z, c.halfLength, 0.1);
  }
}

TEST(ShippedModels, BikesAndBarsFitTheRider) {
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
    EXPECT_GE(m.boundsMin.z, -0.01f);
    EXPECT_LE(m.boundsMax.z, 60.01f);
  }

  auto coin = Shipped("models/coin");
  EXPECT_NEAR(coin.boundsMin.y, 0, 1e-3);
  EXPECT_NEAR(coin.boundsMax.y, 0.9f, 1e-3);
  EXPECT_NEAR(coin.boundsMax.x, 0.45f, 1e-3);
  EXPECT_LT(coin.boundsMax.z - coin.boundsMin.z, 0.2f);
  auto line = Shipped("models/fx/speedline");
  EXPECT_NEAR(line.boundsMax.z - line.boundsMin.z, 1, 1e-3);
  Shipped("models/head");
}

}  // namespace
}  // namespace kestrio
