#include "scenes/WorldContent.h"

#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/Physics.h"
#include "scenes/ContentAsset.h"
#include "scenes/WorldAssets.h"
#include "sim/AIManager.h"
#include "sim/AIVehicle.h"
#include "sim/Collectable.h"
#include "sim/CollectableSpawn.h"
#include "sim/EnviromentRotator.h"
#include "sim/LevelManager.h"
#include "sim/RoadOrigin.h"

namespace kestrio {

const TrafficKind* TrafficConfig::FindKind(const std::string& n) const {
  for (const auto& k : kinds)
    if (k.name == n) return &k;
  return nullptr;
}

const Paint* TrafficConfig::FindPaint(const std::string& n) const {
  for (const auto& p : paints)
    if (p.name == n) return &p;
  return nullptr;
}

namespace {

constexpr const char* kTrafficModelPrefix = "world/traffic/";
constexpr const char* kCoinModel = "world/coin";

void BuildVehicle(GameObject& root, const TrafficKind& kind, const Color& paint) {
  root.SetTag("AI");
  AIVehicle& v = root.AddComponent<AIVehicle>();
  v.halfWidth = kind.halfWidth;
  v.halfLength = kind.halfLength;
  v.baseSpeed = kind.baseSpeed;
  v.topSpeed = kind.topSpeed;
  TriggerVolume& volume = root.AddComponent<TriggerVolume>();
  volume.detector = false;  // the bike looks for contacts, traffic does not
  volume.halfExtents = Vec3(kind.halfWidth, kind.height * 0.5f, kind.halfLength);
  volume.center = Vec3(0, kind.height * 0.5f, 0);
  root.AddComponent<MeshRenderer>(kind.model, paint);
}

void BuildCoin(GameObject& root, const CoinConfig& coin) {
  root.AddComponent<Collectable>();
  TriggerVolume& volume = root.AddComponent<TriggerVolume>();
  volume.detector = false;
  volume.halfExtents = Vec3(coin.halfWidth, coin.halfHeight, coin.halfDepth);
  volume.center = Vec3(0, coin.centerY, 0);
  root.AddComponent<MeshRenderer>(coin.model);
}

void BuildTraffic(Engine& engine, const TrafficConfig& cfg) {
  GameObject& obj = engine.CreateObject("AIManager");
  AIManager& traffic = obj.AddComponent<AIManager>();
  traffic.lanes = cfg.lanes;
  traffic.spawnTime = cfg.spawnTime;
  traffic.spawnDistance = cfg.spawnDistance;
  traffic.templates.reserve(cfg.templates.size());
  for (std::size_t i = 0; i < cfg.templates.size(); ++i) {
    const TrafficTemplate& t = cfg.templates[i];
    const TrafficKind* kind = cfg.FindKind(t.kind);
    if (!kind) {
      log::Error("traffic template " + std::to_string(i) + " names a kind the traffic does not have: " + t.kind);
      continue;
    }
    const Paint* p = cfg.FindPaint(t.paint);
    const Color paint = p ? Color(p->r, p->g, p->b) : Color();
    const std::string path = kTrafficModelPrefix + std::to_string(i) + "_" + kind->name;
    // Registering again keeps a template already built by an earlier race.
    TrafficKind k = *kind;
    engine.RegisterModel(path, [k, paint](GameObject& root) { BuildVehicle(root, k, paint); });
    if (const GameObject* templ = engine.LoadModel(path)) traffic.templates.push_back(templ);
  }
}

void BuildRoad(Engine& engine, const RoadConfig& cfg, int quality) {
  std::vector<GameObject*> segments;
  segments.reserve(cfg.segments.size());
  for (const RoadSegment& seg : cfg.segments) {
    GameObject& root = engine.CreateObject(seg.name.empty() ? "Segment" : seg.name);
    // Off the road from the start, so each scenery piece first shows its plain look.
    root.SetActive(false);
    root.transform().SetPosition(Vec3(0, 0, -300));
    GameObject& road = engine.CreateObject("Road", &root);
    road.AddComponent<MeshRenderer>(seg.road);
    // Each piece turns about the segment's centre: a half turn puts its models on the other verge.
    const float centre = seg.length * 0.5f;
    int pieceNo = 0;
    for (const SceneryPiece& piece : seg.scenery) {
      GameObject& p = engine.CreateObject("Scenery" + std::to_string(pieceNo++), &root);
      p.transform().SetLocalPosition(Vec3(0, 0, centre));
      for (const SceneryModel& m : piece.models) {
        // Left out, not hidden: a model never laid costs nothing to draw or to move.
        if (m.minQuality > quality) continue;
        // Named after the model's last path part (npos + 1 is 0: a bare name is kept whole).
        GameObject& child = engine.CreateObject(m.model.substr(m.model.rfind('/') + 1), &p);
        child.transform().SetLocalPosition(Vec3(m.x, m.y, m.z - centre));
        child.AddComponent<MeshRenderer>(m.model);
      }
      // Kept at every quality: each rotator draws from the race's random stream.
      p.AddComponent<EnviromentRotator>();
    }
    segments.push_back(&root);
  }
  GameObject& obj = engine.CreateObject("LevelManager");
  LevelManager& level = obj.AddComponent<LevelManager>();
  level.componentLength = cfg.componentLength;
  level._levelSequences = std::move(segments);
  obj.AddComponent<RoadOrigin>();
}

void BuildCoins(Engine& engine, const CoinConfig& cfg) {
  engine.RegisterModel(kCoinModel, [cfg](GameObject& root) { BuildCoin(root, cfg); });
  GameObject& obj = engine.CreateObject("CollectableSpawn");
  CollectableSpawn& spawn = obj.AddComponent<CollectableSpawn>();
  spawn.coinTemplate = engine.LoadModel(kCoinModel);
}

}  // namespace

bool LoadTrafficConfig(TrafficConfig& out, const char* path) { return LoadContentAsset(out, path, "world"); }
bool LoadRoadConfig(RoadConfig& out, const char* path) { return LoadContentAsset(out, path, "world"); }
bool LoadCoinConfig(CoinConfig& out, const char* path) { return LoadContentAsset(out, path, "world"); }

void BuildRoadWorld(Engine& engine, bool endless) {
  TrafficConfig traffic;
  LoadTrafficConfig(traffic);
  BuildTraffic(engine, traffic);

  RoadConfig road;
  LoadRoadConfig(road);
  BuildRoad(engine, road, engine.device().qualityLevel);

  // The spawner removes itself at start in any other race, so only Endless needs it.
  if (endless) {
    CoinConfig coin;
    LoadCoinConfig(coin);
    BuildCoins(engine, coin);
  }
}

}  // namespace kestrio
