// The shipped world assets and the road world they build in a real race scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "data/MissionData.h"
#include "platform/Assets.h"
#include "platform/Json.h"
#include "platform/MeshRenderer.h"
#include "platform/Physics.h"
#include "scenes/WorldAssets.h"
#include "support/RaceFixture.h"
#include "sim/AIManager.h"
#include "sim/AIVehicle.h"
#include "sim/Collectable.h"
#include "sim/CollectableSpawn.h"
#include "sim/EnviromentRotator.h"
#include "sim/LevelManager.h"

namespace kestrio {
namespace {

// The first tests check the shipped traffic, road and coin configs on their own; the later ones
// start real races and compare the running world with those same configs. StartRace has to come
// before any look at the traffic, level or coin objects, because it loads the scene that holds
// them. Its endless flag decides whether a coin pool exists. SceneryModelsPerSegment builds a
// separate race for each quality level with one fixed seed, so that both the scenery counts and
// the distance ridden can be compared.
TEST(WorldAssets, TrafficHasFourLanesAndEnoughTemplatesOfEveryKind) {
  TrafficConfig t;
  ASSERT_TRUE(LoadTrafficConfig(t));
  EXPECT_FLOAT_EQ(t.laneWidth, 3.125f);
  // Lane centres lie evenly about zero: 0.5 and 1.5 times 3.125 give 1.5625 and 4.6875. These
  // values are exact in binary, so plain equality works.
  EXPECT_EQ(t.lanes, (std::vector<float>{-4.6875f, -1.5625f, 1.5625f, 4.6875f}));
  EXPECT_GT(t.spawnDistance, 0);
  EXPECT_GT(t.spawnTime, 0);

  struct Kind {
    const char* name;
    float halfWidth, halfLength, height;
  };
  const std::vector<Kind> kinds{{"sedan", 0.95f, 2.3f, 1.45f}, {"hatchback", 0.9f, 2.0f, 1.45f},
                                {"van", 1.0f, 2.6f, 2.2f},     {"pickup", 1.0f, 2.7f, 1.8f},
                                {"bus", 1.3f, 6.0f, 3.2f},     {"lorry", 1.3f, 7.0f, 3.6f},
                                {"suv", 1.0f, 2.4f, 1.8f},     {"taxi", 0.95f, 2.3f, 1.5f}};
  for (const Kind& k : kinds) {
    const TrafficKind* found = t.FindKind(k.name);
    ASSERT_NE(found, nullptr) << k.name;
    EXPECT_EQ(found->model, std::string("models/vehicles/") + k.name);
    EXPECT_FLOAT_EQ(found->halfWidth, k.halfWidth) << k.name;
    EXPECT_FLOAT_EQ(found->halfLength, k.halfLength) << k.name;
    EXPECT_FLOAT_EQ(found->height, k.height) << k.name;
    EXPECT_GT(found->baseSpeed, 0) << k.name;
    // A vehicle must fit inside its lane with room for the bike to pass beside it.
    EXPECT_LT(found->halfWidth * 2, t.laneWidth - 0.5f) << k.name;
  }

  std::set<std::string> used;
  for (const TrafficTemplate& tt : t.templates) {
    EXPECT_NE(t.FindKind(tt.kind), nullptr) << tt.kind;
    EXPECT_NE(t.FindPaint(tt.paint), nullptr) << tt.paint;
    used.insert(tt.kind);
  }
  // Only the counts are compared, so a ninth kind used by a template must also be added to the
  // kinds list above.
  EXPECT_EQ(used.size(), kinds.size());  // every kind is on the road

  // The pool is one vehicle per template and caps the traffic: it must cover the busiest mission.
  int busiest = 15;  // the Endless record
  auto catalogue = assets::LoadText("catalogue.json");
  // Missing mission files are skipped below, so this makes sure that the assets can be read at
  // all; otherwise the result would rest on the starting 15 alone.
  ASSERT_TRUE(catalogue.has_value());
  for (int i = 1; i <= 99; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Missions/m%02d.json", i);
    auto text = assets::LoadText(name);
    if (!text) continue;
    MissionData m;
    ASSERT_TRUE(FromJson(*text, m)) << name;
    busiest = std::max(busiest, m.maxDensity);
  }
  // A mission with a maxDensity of 20 would raise the number of templates needed to 20.
  EXPECT_GE(t.templates.size(), static_cast<std::size_t>(std::max(8, busiest)));
}

TEST(WorldAssets, RoadHasSixtyLongSegmentsWithTwoModelScenery) {
  RoadConfig r;
  ASSERT_TRUE(LoadRoadConfig(r));
  EXPECT_FLOAT_EQ(r.componentLength, 60);
  ASSERT_GE(r.segments.size(), 6u);
  const std::set<std::string> scenery{"trees", "pines", "house", "tower", "warehouse",
                                      "lamps", "billboard", "hill", "turbine", "barn"};
  std::set<std::string> names, models;
  for (const RoadSegment& s : r.segments) {
    EXPECT_FLOAT_EQ(s.length, r.componentLength) << s.name;
    EXPECT_EQ(s.road, "models/road/road") << s.name;
    // insert reports false in second when the name is already in the set.
    EXPECT_TRUE(names.insert(s.name).second) << "duplicate " << s.name;
    ASSERT_FALSE(s.scenery.empty()) << s.name;
    for (const SceneryPiece& p : s.scenery) {
      EXPECT_EQ(p.models.size(), 2u) << s.name;  // the rotator gives its two children the two schemes
      for (const SceneryModel& m : p.models) {
        const std::string prefix = "models/scenery/";
        // This must stop the test on a mismatch, because substr throws if the path is shorter than
        // the prefix. "models/scenery/barn" leaves "barn" to look up.
        ASSERT_EQ(m.model.rfind(prefix, 0), 0u) << m.model;
        EXPECT_EQ(scenery.count(m.model.substr(prefix.size())), 1u) << m.model;
        models.insert(m.model);
      }
    }
  }
  // Each model was checked against the scenery set above, so equal sizes mean that none of the ten
  // names is left out.
  EXPECT_EQ(models.size(), scenery.size());  // every scenery model is used somewhere
}

TEST(WorldAssets, CoinAndEveryNamedModelShip) {
  CoinConfig c;
  ASSERT_TRUE(LoadCoinConfig(c));
  EXPECT_EQ(c.model, "models/coin");
  EXPECT_GT(c.halfWidth, 0);

  std::vector<std::string> paths{c.model};
  TrafficConfig t;
  ASSERT_TRUE(LoadTrafficConfig(t));
  for (const TrafficKind& k : t.kinds) paths.push_back(k.model);
  RoadConfig r;
  ASSERT_TRUE(LoadRoadConfig(r));
  for (const RoadSegment& s : r.segments) {
    paths.push_back(s.road);
    for (const SceneryPiece& p : s.scenery)
      for (const SceneryModel& m : p.models) paths.push_back(m.model);
  }
  // The coin stands for the whole set of model files: without it the file check is skipped, with
  // it every path collected above must resolve. The config checks have already run either way.
  if (!assets::Resolve("models/coin.mdl")) GTEST_SKIP() << "the model files are not in this tree yet";
  for (const std::string& p : paths) EXPECT_TRUE(assets::Resolve(p + ".mdl").has_value()) << p;
}

// The race scene with the shipped world, driven by the autopilot.
class WorldInRace : public ::testing::Test {
 protected:
  // Three bikes, six missions and seed 7. GoogleTest makes a new fixture for each test, so no race
  // carries over into the next.
  test::RaceFixture race{3, 6, 7};
  static GameLevelOptions WithWorld() {
    GameLevelOptions o;
    o.autopilot = true;
    return o;
  }
};

TEST_F(WorldInRace, BuildsPoolsAndRoadFromTheAssetsAndCreatesNothingWhileRacing) {
  race.StartRace(0, false, WithWorld());
  TrafficConfig cfg;
  ASSERT_TRUE(LoadTrafficConfig(cfg));
  AIManager* traffic = AIManager::Instance();
  ASSERT_NE(traffic, nullptr);
  EXPECT_EQ(traffic->lanes, cfg.lanes);
  // The pool holds one vehicle per template, so its size follows the config and not the mission's
  // density.
  ASSERT_EQ(traffic->vehicles.size(), cfg.templates.size());
  for (std::size_t i = 0; i < traffic->vehicles.size(); ++i) {
    const AIVehicle& v = *traffic->vehicles[i];
    const GameObject& o = v.gameObject();
    EXPECT_EQ(v.index, static_cast<int>(i));
    EXPECT_EQ(o.tag(), "AI");
    EXPECT_EQ(o.transform().parent(), nullptr);
    const TriggerVolume* volume = o.GetComponent<TriggerVolume>();
    ASSERT_NE(volume, nullptr);
    EXPECT_FALSE(volume->detector);
    EXPECT_FLOAT_EQ(volume->halfExtents.x, v.halfWidth);
    EXPECT_FLOAT_EQ(volume->halfExtents.z, v.halfLength);
    const MeshRenderer* mesh = o.GetComponent<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->model.rfind("models/vehicles/", 0), 0u);
  }
  LevelManager* level = race.engine().FindComponent<LevelManager>();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->activeComponent.size(), 4u);
  EXPECT_GE(level->_levelSequences.size(), 6u);
  // A career race has no coins: the spawner is not part of it.
  EXPECT_EQ(CollectableSpawn::Instance(), nullptr);

  // Taken after StartRace has run its two frames, when the pools are already built. The same count
  // after 40 seconds shows that traffic and road reuse their objects.
  const std::size_t objects = race.engine().objects().size();
  float lastTrigger = level->conditionLength;
  int maxOnRoad = 0;
  for (int s = 0; s < 40; ++s) {
    race.Seconds(1);
    maxOnRoad = std::max(maxOnRoad, traffic->curVehicles);
    int live = 0;
    for (const AIVehicle* v : traffic->vehicles) live += v->isActive ? 1 : 0;
    // curVehicles is kept apart from the isActive flags, so the two are compared every second; a
    // spawn or removal that updates only one of them shows up here.
    ASSERT_EQ(traffic->curVehicles, live) << "second " << s;
    for (const AIVehicle* v : traffic->vehicles)
      if (!v->isActive) {
        // A vehicle out of play must have its object switched off too, not just its flag cleared.
        ASSERT_FALSE(v->gameObject().activeSelf());
      }
  }
  EXPECT_GT(maxOnRoad, 3);
  EXPECT_GT(level->conditionLength, lastTrigger);  // the road kept extending
  EXPECT_EQ(race.engine().objects().size(), objects);
}

TEST_F(WorldInRace, EndlessBuildsTheCoinPoolAndLaysRows) {
  race.StartRace(0, true, WithWorld());
  CollectableSpawn* coins = CollectableSpawn::Instance();
  ASSERT_NE(coins, nullptr);
  ASSERT_EQ(coins->coins.size(), 100u);
  for (const Collectable* c : coins->coins) {
    const GameObject& o = c->gameObject();
    EXPECT_NE(o.GetComponent<TriggerVolume>(), nullptr);
    ASSERT_NE(o.GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(o.GetComponent<MeshRenderer>()->model, "models/coin");
  }
  // The race starts from career index 0 but must take the Endless densities. The 15 is the same
  // figure that busiest starts from in the traffic test.
  EXPECT_EQ(AIManager::Instance()->minDensity, 7);
  EXPECT_EQ(AIManager::Instance()->maxDensity, 15);
  const std::size_t objects = race.engine().objects().size();
  race.Seconds(12);
  // Coins the bike has already picked up are added, so a good run by the autopilot cannot hide the
  // rows that were laid.
  EXPECT_GT(coins->curCount + race.bike().collectable, 0);
  EXPECT_EQ(race.engine().objects().size(), objects);
}

// Scenery models laid on each segment of a race at one quality level, in the
// order the road config lists the segments.
std::vector<int> SceneryModelsPerSegment(int quality, double* roadZAfter = nullptr) {
  test::RaceFixture race{3, 6, 7};
  // Set before StartRace, since the scenery is laid while the scene is being built.
  race.engine().device().qualityLevel = quality;
  GameLevelOptions o;
  o.autopilot = true;
  race.StartRace(0, true, o);
  std::vector<int> counts;
  for (const GameObject* seg : race.engine().FindComponent<LevelManager>()->_levelSequences) {
    int n = 0;
    for (const Transform* piece : seg->transform().children())
      if (piece->gameObject().GetComponent<EnviromentRotator>())
        for (const Transform* model : piece->children())
          n += model->gameObject().GetComponent<MeshRenderer>() ? 1 : 0;
    counts.push_back(n);
  }
  // The counts are complete by now, so the 20-second ride is run only for callers that want the
  // distance.
  if (roadZAfter) {
    race.Seconds(20);
    *roadZAfter = race.bike().RoadZ();
  }
  return counts;
}

TEST(SceneryDensity, LowQualityLaysFewerModelsOnEverySegmentAndTheRaceRidesTheSame) {
  RoadConfig cfg;
  ASSERT_TRUE(LoadRoadConfig(cfg));
  std::vector<int> all, always;
  for (const RoadSegment& s : cfg.segments) {
    int a = 0, b = 0;
    for (const SceneryPiece& p : s.scenery)
      for (const SceneryModel& m : p.models) {
        ++a;
        // Models with minQuality 0 or less are the ones expected at the lowest level, quality 0.
        b += m.minQuality <= 0 ? 1 : 0;
      }
    all.push_back(a);
    always.push_back(b);
  }
  double lowZ = 0, mediumZ = 0;
  const std::vector<int> low = SceneryModelsPerSegment(0, &lowZ);
  const std::vector<int> medium = SceneryModelsPerSegment(1, &mediumZ);
  // Medium lays every model the config lists, as before quality levels; high does too.
  EXPECT_EQ(medium, all);
  EXPECT_EQ(SceneryModelsPerSegment(2), all);
  EXPECT_EQ(low, always);
  // The loop below indexes both lists together, so a difference in length has to stop the test
  // here.
  ASSERT_EQ(low.size(), medium.size());
  for (std::size_t i = 0; i < low.size(); ++i) {
    EXPECT_GE(low[i], 1) << cfg.segments[i].name;  // no bare verge
    // Together with the check above, each segment needs at least one model for every level and at
    // least one kept for higher levels. With six models, two of them at minQuality 0, low lays 2
    // and medium 6.
    EXPECT_LT(low[i], medium[i]) << cfg.segments[i].name;
  }
  // Scenery is only looks: the same seed rides the same race at either level.
  EXPECT_GT(mediumZ, 100);
  // Exact equality is meant: both rides use the same seed and frame step, so scenery that
  // disturbed the race in the slightest would show. The 100 above rules out two bikes that merely
  // stood still.
  EXPECT_EQ(lowZ, mediumZ);
}

}  // namespace
}  // namespace kestrio
