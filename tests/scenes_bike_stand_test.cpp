// The garage's turning stand, headless: one model per catalogue bike, the
// same model files the race spawns, one shown at a time, turning on time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "data/BikeManager.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/MeshRenderer.h"
#include "scenes/BikeStand.h"
#include "scenes/GameLevelScene.h"
#include "support/GameStart.h"

namespace kestrio {
namespace {

// The model files under an object, body first: the meshes it draws.
std::vector<std::string> MeshesOf(const GameObject& object) {
  std::vector<std::string> out;
  if (const auto* mr = object.GetComponent<MeshRenderer>()) out.push_back(mr->model);
  for (Transform* child : object.transform().children())
    for (const std::string& m : MeshesOf(child->gameObject())) out.push_back(m);
  return out;
}

class BikeStandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = KeyValueStore::Open(":memory:");
    game = std::make_unique<test::GameStart>(*store);
    bikes = BikeManager::Instance();
    ASSERT_NE(bikes, nullptr);
    ASSERT_GE(bikes->bikeUI.size(), 10u);
  }
  Engine& engine() { return game->engine(); }

  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<test::GameStart> game;
  BikeManager* bikes = nullptr;
};

TEST_F(BikeStandTest, EveryBikeStandsAsTheRaceDrawsIt) {
  RegisterBikeModels(engine(), bikes);
  BikeStand& stand = *CreateBikeStand(engine()).GetComponent<BikeStand>();
  ASSERT_EQ(stand.bikeCount(), static_cast<int>(bikes->bikeUI.size()));
  for (int i = 0; i < stand.bikeCount(); ++i) {
    SCOPED_TRACE(bikes->bikeUI[static_cast<std::size_t>(i)].dispName);
    const GameObject* race = engine().LoadModel("Bikes/" + bikes->bikeUI[static_cast<std::size_t>(i)].dispName);
    ASSERT_NE(race, nullptr);
    const Transform* raceModel = race->transform().Find("Model");
    ASSERT_NE(raceModel, nullptr);
    // The race's model carries the dash as well; the stand shows body and handlebar.
    const std::vector<std::string> raced = MeshesOf(raceModel->gameObject());
    const std::vector<std::string> shown = MeshesOf(*stand.BikeModel(i));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], raced[0]);
    EXPECT_NE(std::find(raced.begin(), raced.end(), shown[1]), raced.end()) << shown[1];
  }
  // Ten bikes, ten different bodies.
  std::set<std::string> bodies;
  for (int i = 0; i < stand.bikeCount(); ++i) bodies.insert(MeshesOf(*stand.BikeModel(i))[0]);
  EXPECT_EQ(bodies.size(), bikes->bikeUI.size());
}

TEST_F(BikeStandTest, ShowsOneBikeAtATime) {
  bikes->curBike = 2;
  BikeStand& stand = *CreateBikeStand(engine()).GetComponent<BikeStand>();
  auto onlyShown = [&](int expected) {
    for (int i = 0; i < stand.bikeCount(); ++i)
      EXPECT_EQ(stand.BikeModel(i)->activeInHierarchy(), i == expected) << "bike " << i << ", expected " << expected;
    EXPECT_EQ(stand.shown(), expected);
  };
  onlyShown(2);  // opens on the current bike
  const struct {
    int asked, shown;
  } cases[] = {{5, 5}, {0, 0}, {0, 0}, {9, 9}, {10, -1}, {-1, -1}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    stand.Show(c.asked);
    onlyShown(c.shown);
  }
  EXPECT_EQ(stand.BikeModel(-1), nullptr);
  EXPECT_EQ(stand.BikeModel(stand.bikeCount()), nullptr);
  // The plinth stays whatever is shown.
  stand.Show(-1);
  EXPECT_TRUE(stand.gameObject().transform().Find("Turntable")->gameObject().activeInHierarchy());
}

TEST_F(BikeStandTest, TurnsTwentyDegreesASecondAndFramesTheBike) {
  BikeStand& stand = *CreateBikeStand(engine()).GetComponent<BikeStand>();
  engine().Step(1.0f / 60);
  const float start = stand.angle();
  for (int i = 0; i < 60; ++i) engine().Step(1.0f / 60);
  float turned = std::fmod(stand.angle() - start + 360.0f, 360.0f);
  EXPECT_NEAR(turned, 20.0f, 0.05f);
  // The bike turns with the plinth.
  const Vec3 front = stand.BikeModel(stand.shown())->transform().rotation() * Vec3(0, 0, 1);
  const Vec3 expect = QuatEuler(0, stand.angle(), 0) * Vec3(0, 0, 1);
  EXPECT_NEAR(glm::dot(front, expect), 1.0f, 1e-4f);

  // A stopped clock stops the turn; the angle stays in [0, 360).
  engine().SetTimeScale(0);
  const float held = stand.angle();
  for (int i = 0; i < 30; ++i) engine().Step(1.0f / 60);
  EXPECT_FLOAT_EQ(stand.angle(), held);
  engine().SetTimeScale(1);
  stand.degreesPerSecond = 400;
  for (int i = 0; i < 120; ++i) engine().Step(1.0f / 60);
  EXPECT_GE(stand.angle(), 0.0f);
  EXPECT_LT(stand.angle(), 360.0f);

  // The stand's camera is the main camera and has the plinth in the middle of its view.
  ASSERT_NE(stand.camera(), nullptr);
  EXPECT_EQ(stand.camera()->tag(), "MainCamera");
  const Vec3 toStand = glm::normalize(Vec3(0, 0.6f, 0) - stand.camera()->transform().position());
  const Vec3 looking = stand.camera()->transform().rotation() * Vec3(0, 0, 1);
  EXPECT_GT(glm::dot(toStand, looking), 0.999f);
  // Moved sideways for the figures: the same view direction, the stand left of centre.
  Camera& camera = *stand.camera()->GetComponent<Camera>();
  stand.AimCamera(stand.camera()->transform(), 1.5f);
  EXPECT_NEAR(glm::dot(stand.camera()->transform().rotation() * Vec3(0, 0, 1), looking), 1.0f, 1e-5f);
  const Vec3 onScreen = camera.WorldToViewport(Vec3(0, 0.6f, 0), 16.0f / 9.0f);
  EXPECT_LT(onScreen.x, 0.4f);
  EXPECT_NEAR(onScreen.y, 0.5f, 0.01f);
}

TEST_F(BikeStandTest, FramesTheScenesOwnMainCameraWhenThereIsOne) {
  GameObject& own = engine().CreateObject("Main Camera");
  own.SetTag("MainCamera");
  own.AddComponent<Camera>();
  BikeStand& stand = *CreateBikeStand(engine()).GetComponent<BikeStand>();
  EXPECT_EQ(stand.camera(), &own);
  EXPECT_EQ(Camera::Main(engine()), own.GetComponent<Camera>());
  EXPECT_EQ(engine().FindAllWithTag("MainCamera").size(), 1u);
  const Vec3 toStand = glm::normalize(Vec3(0, 0.6f, 0) - own.transform().position());
  EXPECT_GT(glm::dot(toStand, own.transform().rotation() * Vec3(0, 0, 1)), 0.999f);
}

}  // namespace
}  // namespace kestrio
