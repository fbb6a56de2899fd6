#pragma once
// The road world's content records, read from assets/world/*.json: lanes and
// traffic templates, road segments with their scenery, and the Endless coin.
#include <string>
#include <vector>

namespace kestrio {

struct Paint {
  std::string name;
  float r = 1, g = 1, b = 1;
  template <class V>
  void Visit(V& v) { v("name", name); v("r", r); v("g", g); v("b", b); }
};

// One kind of vehicle: its model and the figures the traffic uses.
struct TrafficKind {
  std::string name;
  std::string model;     // model asset path
  float halfWidth = 1;
  float halfLength = 1;
  float height = 1.5f;   // of the trigger volume, from the ground
  float baseSpeed = 20;  // km/h, lowest speed after a bump
  float topSpeed = 40;   // km/h, replaced at every placement
  template <class V>
  void Visit(V& v) {
    v("name", name); v("model", model); v("halfWidth", halfWidth); v("halfLength", halfLength);
    v("height", height); v("baseSpeed", baseSpeed); v("topSpeed", topSpeed);
  }
};

// One pooled vehicle: a kind in a paint.
struct TrafficTemplate {
  std::string kind;
  std::string paint;
  template <class V>
  void Visit(V& v) { v("kind", kind); v("paint", paint); }
};

struct TrafficConfig {
  float laneWidth = 3.125f;
  std::vector<float> lanes;
  float spawnTime = 3;
  float spawnDistance = 200;
  std::vector<Paint> paints;
  std::vector<TrafficKind> kinds;
  std::vector<TrafficTemplate> templates;
  template <class V>
  void Visit(V& v) {
    v("laneWidth", laneWidth); v("lanes", lanes); v("spawnTime", spawnTime); v("spawnDistance", spawnDistance);
    v("paints", paints); v("kinds", kinds); v("templates", templates);
  }
  const TrafficKind* FindKind(const std::string& name) const;
  const Paint* FindPaint(const std::string& name) const;
};

// A model placed relative to the segment's origin (models are authored in
// segment space: z 0..60, right-hand verge at x > 0). minQuality is the lowest
// graphics quality level that lays it (0: always), so a slow machine rides
// past sparser verges.
struct SceneryModel {
  std::string model;
  float x = 0, y = 0, z = 0;
  int minQuality = 0;
  template <class V>
  void Visit(V& v) { v("model", model); v("x", x); v("y", y); v("z", z); v("minQuality", minQuality); }
};

// A piece that mirrors to either verge: its two models take the two colour schemes.
struct SceneryPiece {
  std::vector<SceneryModel> models;
  template <class V>
  void Visit(V& v) { v("models", models); }
};

struct RoadSegment {
  std::string name;
  std::string road = "models/road/road";
  float length = 60;
  std::vector<SceneryPiece> scenery;
  template <class V>
  void Visit(V& v) { v("name", name); v("road", road); v("length", length); v("scenery", scenery); }
};

struct RoadConfig {
  float componentLength = 60;
  std::vector<RoadSegment> segments;
  template <class V>
  void Visit(V& v) { v("componentLength", componentLength); v("segments", segments); }
};

struct CoinConfig {
  std::string model = "models/coin";
  float halfWidth = 0.5f, halfHeight = 0.5f, halfDepth = 0.5f;
  float centerY = 0.45f;  // of the trigger volume above the coin's origin
  template <class V>
  void Visit(V& v) {
    v("model", model); v("halfWidth", halfWidth); v("halfHeight", halfHeight); v("halfDepth", halfDepth);
    v("centerY", centerY);
  }
};

// Each reads its asset over the record; false (and a log line) when the asset
// is missing or does not read.
bool LoadTrafficConfig(TrafficConfig& out, const char* path = "world/traffic.json");
bool LoadRoadConfig(RoadConfig& out, const char* path = "world/road.json");
bool LoadCoinConfig(CoinConfig& out, const char* path = "world/coin.json");

}  // namespace kestrio
