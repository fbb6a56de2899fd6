/*
 * Compares content files with the record types and limits below and returns the first problem as a
 * message; an empty optional means the check passed. CheckCatalogue reads the catalogue, then its
 * bikes, then its missions, because a mission's needed power is measured against the bikes already
 * collected, and last walks the files on disk. ReadAssetText checks types before CheckBike or
 * CheckMission checks figures. HoldToSaneRanges applies the same limits to records, but clamps a
 * figure where the checks would refuse it.
 */
#include "data/CatalogueCheck.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <set>
#include <thread>
#include <type_traits>
#include <vector>

#include "data/BikeData.h"
#include "data/Catalogue.h"
#include "data/MissionData.h"
#include "data/MissionManager.h"
#include "platform/Assets.h"
#include "platform/Json.h"
#include "platform/Model.h"
#include "platform/ui/UiLayout.h"
#include "platform/Text.h"

namespace kestrio {

namespace {

using nlohmann::json;

// Callers pass "(file)" as the field when the fault concerns the asset as a whole.
std::string Problem(const std::string& asset, const std::string& field, const std::string& what) {
  return "asset " + asset + ": field " + field + ": " + what;
}

// Walks a record's fields alongside the parsed text so a wrong type is named
// by its member path (the mapper only says that something did not read).
struct TypeCheck {
  const json& object;
  std::string prefix;
  // Shared by reference with the nested checks, so a fault found at any depth stops the outer
  // walks too.
  std::string& problem;

  template <class T>
  void operator()(const char* name, T& /*field*/) {
    if (!problem.empty()) return;
    auto it = object.find(name);
    // An absent field is not a type fault. It is left to the figure checks, such as CheckBike's
    // test for an empty name.
    if (it == object.end()) return;
    Check<T>(*it, prefix + name, problem);
  }

  template <class T>
  static void Check(const json& j, const std::string& path, std::string& problem) {
    // bool must be tested first: it also counts as an integral type, and the next branch would
    // demand a whole number for it. The bar in each message parts path from text, as in
    // "gearData[2].minSpeed|should be a number", and ReadAssetText splits there.
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) problem = path + "|should be true or false";
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
      // A value written as 3.0 is refused here, since the parser holds it as a float. The
      // floating-point branch below takes both 3 and 3.5.
      if (!j.is_number_integer()) problem = path + "|should be a whole number";
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!j.is_number()) problem = path + "|should be a number";
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) problem = path + "|should be text";
    } else if constexpr (json_detail::IsVector<T>::value) {
      if (!j.is_array()) {
        problem = path + "|should be a list";
        return;
      }
      for (std::size_t i = 0; i < j.size() && problem.empty(); ++i)
        Check<typename T::value_type>(j[i], path + "[" + std::to_string(i) + "]", problem);
    } else {
      if (!j.is_object()) {
        problem = path + "|should be an object";
        return;
      }
      // A default record is built only so that its Visit can list the field names and types. The
      // path grows with each level: element 2 of gearData hands down the prefix "gearData[2].".
      T record;
      TypeCheck inner{j, path + ".", problem};
      record.Visit(inner);
    }
  }
};

// Reads text as record T. Returns a problem message or nothing.
template <class T>
std::optional<std::string> ReadAssetText(const std::string& asset, const std::string* text, T& record) {
  if (!text) return Problem(asset, "(file)", "not found, unreadable or over the size limit");
  // Depth is tested on the raw text, so text over the depth limit is never built into a tree here.
  if (auto deep = JsonDepthProblem(*text)) return Problem(asset, "(file)", *deep);
  // With exceptions off, a syntax error gives a discarded value, which has to be tested before
  // anything else is asked of it.
  json parsed = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return Problem(asset, "(file)", "is not valid JSON");
  if (!parsed.is_object()) return Problem(asset, "(file)", "should be one JSON object");
  std::string problem;
  TypeCheck check{parsed, "", problem};
  // Serves the walk only; the caller's record stays untouched until FromJson below.
  T shape;
  shape.Visit(check);
  if (!problem.empty()) {
    auto bar = problem.find('|');
    return Problem(asset, problem.substr(0, bar), problem.substr(bar + 1));
  }
  std::string why;
  // The mapper reads the text again by itself and can still refuse it after the type walk has
  // passed.
  if (!FromJson(*text, record, &why)) return Problem(asset, "(file)", why.empty() ? "does not read" : why);
  return std::nullopt;
}

// A failed load is handed on as a null pointer, which ReadAssetText turns into the "not found"
// message, so callers need no load check of their own.
template <class T>
std::optional<std::string> ReadAsset(const std::string& asset, T& record) {
  auto text = assets::LoadText(asset);
  return ReadAssetText(asset, text ? &*text : nullptr, record);
}

std::string Num(float v) { return FormatFloat(v); }

// Sane ranges for content figures: far above anything shipped, low enough
// that sums over a long career cannot overflow a counter.
constexpr int kMaxCoins = 10'000'000;      // a price or a reward
constexpr int kMaxLevel = 1000;
constexpr int kMaxCount = 10'000;          // near misses, combo, checkpoints
// The float limits must stay float: Bounded and Hold deduce a single type from value and limit, so
// an int limit on a float field would not compile.
constexpr float kMaxSpeed = 1000;          // km/h, also the power figures
constexpr float kMaxDistance = 10'000;     // km
constexpr float kMaxSeconds = 36'000;      // clocks and timings
constexpr int kMaxDensity = 1000;           // vehicles

// Tests the upper end only, and the limit itself passes: a price of 10,000,000 is accepted and
// 10,000,001 is refused. Lower ends are tested by the callers.
template <class T>
std::optional<std::string> Bounded(const std::string& asset, const std::string& field, T value, T max) {
  if (value > max) {
    if constexpr (std::is_floating_point_v<T>) return Problem(asset, field, Num(value) + " is above the limit of " + Num(max));
    else return Problem(asset, field, std::to_string(value) + " is above the limit of " + std::to_string(max));
  }
  return std::nullopt;
}

std::optional<std::string> CheckBike(const std::string& asset, const BikeData& b) {
  if (b.name.empty()) return Problem(asset, "name", "is missing or empty");
  if (b.unlockLevel < 0) return Problem(asset, "unlockLevel", "must not be negative");
  if (b.price < 0) return Problem(asset, "price", "must not be negative");
  if (b.upgradePrice < 0) return Problem(asset, "upgradePrice", "must not be negative");
  if (b.width <= 0) return Problem(asset, "width", "must be above 0");
  if (b.brake <= 0) return Problem(asset, "brake", "must be above 0");
  if (b.brakeUpgrade <= 0) return Problem(asset, "brakeUpgrade", "must be above 0");
  if (auto p = Bounded(asset, "price", b.price, kMaxCoins)) return p;
  if (auto p = Bounded(asset, "upgradePrice", b.upgradePrice, kMaxCoins)) return p;
  if (auto p = Bounded(asset, "unlockLevel", b.unlockLevel, kMaxLevel)) return p;
  if (auto p = Bounded(asset, "speed", b.speed, kMaxSpeed)) return p;
  if (auto p = Bounded(asset, "speedUpgrade", b.speedUpgrade, kMaxSpeed)) return p;
  // Must come before the back() call below, which is undefined on an empty list.
  if (b.gearData.empty()) return Problem(asset, "gearData", "needs at least one gear");
  if (b.gearData.size() > 32) return Problem(asset, "gearData", "has more than 32 gears");
  const std::size_t n = b.gearData.size();
  for (std::size_t i = 0; i < n; ++i) {
    const GearData& g = b.gearData[i];
    const std::string at = "gearData[" + std::to_string(i) + "].";
    // Written as "not above 0" instead of "at or below 0", so that a NaN would fail as well.
    if (!(g.accelerationTime > 0)) return Problem(asset, at + "accelerationTime", "must be above 0");
    if (g.minSpeed < 0) return Problem(asset, at + "minSpeed", "must not be negative");
    if (auto p = Bounded(asset, at + "maxSpeed", g.maxSpeed, kMaxSpeed)) return p;
    if (auto p = Bounded(asset, at + "accelerationTime", g.accelerationTime, kMaxSeconds)) return p;
    // The last gear's maxSpeed is replaced by the bike's speed at race start.
    if (i + 1 < n && !(g.maxSpeed > g.minSpeed)) return Problem(asset, at + "maxSpeed", "must be above minSpeed");
    // Neighbouring gears may overlap or touch. After a gear of 0 to 40, a minSpeed of 30 or 40
    // passes, 45 leaves a gap, and 0 is not rising.
    if (i > 0) {
      const GearData& prev = b.gearData[i - 1];
      if (!(g.minSpeed > prev.minSpeed))
        return Problem(asset, at + "minSpeed", "gears must be in rising order (not above gear " + std::to_string(i - 1) + ")");
      // A gap between gears would shift up and straight back down forever.
      if (g.minSpeed > prev.maxSpeed)
        return Problem(asset, at + "minSpeed", "leaves a gap above gear " + std::to_string(i - 1) + "'s maxSpeed " + Num(prev.maxSpeed));
    }
  }
  const float lastMin = b.gearData.back().minSpeed;
  // Since the bike's speed becomes the last gear's top, it must leave that gear a range: with a
  // last minSpeed of 150, a speed of 150 fails and 151 passes. The upgraded speed has to meet the
  // same rule.
  if (!(b.speed > lastMin)) return Problem(asset, "speed", "must be above the last gear's minSpeed " + Num(lastMin));
  if (!(b.speedUpgrade > lastMin))
    return Problem(asset, "speedUpgrade", "must be above the last gear's minSpeed " + Num(lastMin));
  return std::nullopt;
}

// DistanceOvertake is left out, so its timeCounter may be 0; it must have a distance and an
// overtake target instead.
bool HasClock(Enums::MissionType t) {
  return t == Enums::MissionType::Ride || t == Enums::MissionType::Checkpoint || t == Enums::MissionType::Overtake ||
         t == Enums::MissionType::Combo;
}

std::optional<std::string> CheckMission(const std::string& asset, const MissionData& m, int index,
                                        const std::vector<BikeData>& bikes) {
  using T = Enums::MissionType;
  // The type walk only proves that the value is a whole number, so the enum may hold a number that
  // has no name. Comparing as int catches those, and also 5, Endless, which is not a career type.
  const int type = static_cast<int>(m.type);
  if (type < static_cast<int>(T::Ride) || type > static_cast<int>(T::Combo))
    return Problem(asset, "type", std::to_string(type) + " is not a career mission type (0 to 4)");
  if (HasClock(m.type) && !(m.timeCounter > 0)) return Problem(asset, "timeCounter", "must be above 0");
  if ((m.type == T::Ride || m.type == T::DistanceOvertake) && !(m.targetDistance > 0))
    return Problem(asset, "targetDistance", "must be above 0");
  if ((m.type == T::Overtake || m.type == T::DistanceOvertake) && m.targetOvertake <= 0)
    return Problem(asset, "targetOvertake", "must be above 0");
  if (m.type == T::Combo && m.targetCombo <= 0) return Problem(asset, "targetCombo", "must be above 0");
  // Only this type must have checkpoints, but the upper limits further down apply to a checkpoint
  // list on any mission.
  if (m.type == T::Checkpoint) {
    if (m.targetCheckpoint.empty()) return Problem(asset, "targetCheckpoint", "a Checkpoint mission needs at least one checkpoint");
    for (std::size_t i = 0; i < m.targetCheckpoint.size(); ++i) {
      const std::string at = "targetCheckpoint[" + std::to_string(i) + "].";
      if (!(m.targetCheckpoint[i].targetDistance > 0)) return Problem(asset, at + "targetDistance", "must be above 0");
      if (m.targetCheckpoint[i].bonusTime < 0) return Problem(asset, at + "bonusTime", "must not be negative");
    }
  }
  if (m.minDensity < 0) return Problem(asset, "minDensity", "must not be negative");
  // Equal densities pass. As minDensity cannot exceed maxDensity from here on, the limit on
  // maxDensity below covers both.
  if (m.maxDensity < m.minDensity) return Problem(asset, "maxDensity", "must not be below minDensity");
  if (!(m.densityTime > 0)) return Problem(asset, "densityTime", "must be above 0");
  if (m.minSpawnTime < 0) return Problem(asset, "minSpawnTime", "must not be negative");
  if (m.missionReward < 0) return Problem(asset, "missionReward", "must not be negative");
  if (auto p = Bounded(asset, "missionReward", m.missionReward, kMaxCoins)) return p;
  if (auto p = Bounded(asset, "maxDensity", m.maxDensity, kMaxDensity)) return p;
  if (auto p = Bounded(asset, "densityTime", m.densityTime, kMaxSeconds)) return p;
  if (auto p = Bounded(asset, "minSpawnTime", m.minSpawnTime, kMaxSeconds)) return p;
  if (auto p = Bounded(asset, "timeCounter", m.timeCounter, kMaxSeconds)) return p;
  if (auto p = Bounded(asset, "targetDistance", m.targetDistance, kMaxDistance)) return p;
  if (auto p = Bounded(asset, "targetOvertake", m.targetOvertake, kMaxCount)) return p;
  if (auto p = Bounded(asset, "targetCombo", m.targetCombo, kMaxCount)) return p;
  if (auto p = Bounded(asset, "neededPower", m.neededPower, kMaxSpeed)) return p;
  if (auto p = Bounded(asset, "recommendedPower", m.recommendedPower, kMaxSpeed)) return p;
  // The count is limited before the loop, which bounds the work done on a huge list.
  if (m.targetCheckpoint.size() > static_cast<std::size_t>(kMaxCount))
    return Problem(asset, "targetCheckpoint", "has more than " + std::to_string(kMaxCount) + " checkpoints");
  for (std::size_t i = 0; i < m.targetCheckpoint.size(); ++i) {
    const std::string at = "targetCheckpoint[" + std::to_string(i) + "].";
    if (auto p = Bounded(asset, at + "targetDistance", m.targetCheckpoint[i].targetDistance, kMaxDistance)) return p;
    if (auto p = Bounded(asset, at + "bonusTime", m.targetCheckpoint[i].bonusTime, kMaxSeconds)) return p;
  }
  if (m.neededPower > m.recommendedPower)
    return Problem(asset, "neededPower", Num(m.neededPower) + " is above recommendedPower " + Num(m.recommendedPower));
  // A player reaching mission index i has level i, so only bikes with
  // unlockLevel <= i can be bought by then; their upgraded power counts.
  if (bikes.empty()) return std::nullopt;  // a mission checked on its own
  // Starts below zero so that "no bike unlocked yet" differs from a bike with power 0. At index 4,
  // bikes with unlockLevel 0 to 4 count; if there are none, best stays -1 and even a neededPower
  // of 0 is reported.
  float best = -1;
  for (const BikeData& b : bikes)
    if (b.unlockLevel <= index) best = std::max({best, b.ui_speed, b.ui_speedUpgrade});
  if (m.neededPower > best)
    return Problem(asset, "neededPower",
                   Num(m.neededPower) + " is more than the best bike available by mission " +
                       std::to_string(index + 1) + " can reach (" +
                       (best < 0 ? std::string("no bike is available") : Num(best)) + ")");
  return std::nullopt;
}

// Holds value within [lo, hi]; counts a change.
template <class T>
void Hold(T& value, T lo, T hi, int& changed) {
  // The caller must pass lo no greater than hi, as std::clamp requires. A price of -5 held to 0
  // and 10,000,000 becomes 0 and adds one to the count.
  const T held = std::clamp(value, lo, hi);
  if (held != value) {
    value = held;
    ++changed;
  }
}

// The result is the problem, not the text: nothing returned means out was filled. Binary mode
// keeps the bytes as stored. An empty file gives empty text and no problem here.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot be read";
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return std::nullopt;
}

}  // namespace

// The path picks the check: the extension first, then for JSON the first folder, so
// "Bikes/falcon.json" is read as a bike. The size limit comes before any parsing.
std::optional<std::string> CheckAssetText(const std::string& asset, const std::string& text) {
  if (text.size() > assets::kMaxTextBytes)
    return Problem(asset, "(file)", "is larger than the limit of " + std::to_string(assets::kMaxTextBytes) + " bytes");
  const std::filesystem::path p(asset);
  if (p.extension() == ".mdl") {
    std::string why;
    if (!ParseModel(text, asset, &why)) return Problem(asset, "(file)", why);
    return std::nullopt;
  }
  // Other kinds of file have only their size checked.
  if (p.extension() != ".json") return std::nullopt;
  if (auto deep = JsonDepthProblem(text)) return Problem(asset, "(file)", *deep);
  const std::string folder = p.begin() == p.end() ? std::string() : p.begin()->string();
  if (folder == "Bikes") {
    BikeData bike;
    if (auto problem = ReadAssetText(asset, &text, bike)) return problem;
    return CheckBike(asset, bike);
  }
  if (folder == "Missions") {
    MissionData mission;
    if (auto problem = ReadAssetText(asset, &text, mission)) return problem;
    // With no bikes given, CheckMission returns before it uses the index, so the large number has
    // no effect on the result.
    return CheckMission(asset, mission, 1 << 20, {});
  }
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Problem(asset, "(file)", "is not valid JSON");
  // A layout is known by its "widgets" member, not by its folder. Other JSON only has to parse.
  if (doc.is_object() && doc.contains("widgets"))
    if (auto problem = CheckUiLayoutText(text)) return Problem(asset, "(file)", *problem);
  return std::nullopt;
}

// Holds each figure by itself and does not compare figures: the order of the gears is left as it
// was. A price of 20,000,000 becomes 10,000,000 and counts as one change.
int HoldToSaneRanges(BikeData& b) {
  int changed = 0;
  Hold(b.unlockLevel, 0, kMaxLevel, changed);
  Hold(b.price, 0, kMaxCoins, changed);
  Hold(b.upgradePrice, 0, kMaxCoins, changed);
  // Pointers let the loop write to the record's own members; a list of plain values would clamp
  // copies.
  for (float* f : {&b.speed, &b.speedUpgrade, &b.ui_speed, &b.ui_speedUpgrade}) Hold(*f, -kMaxSpeed, kMaxSpeed, changed);
  for (GearData& g : b.gearData) {
    Hold(g.minSpeed, -kMaxSpeed, kMaxSpeed, changed);
    Hold(g.maxSpeed, -kMaxSpeed, kMaxSpeed, changed);
    Hold(g.accelerationTime, -kMaxSeconds, kMaxSeconds, changed);
  }
  return changed;
}

// Both densities go through the same range, so a minimum at or below the maximum stays so: 1200
// and 1500 both become 1000.
int HoldToSaneRanges(MissionData& m) {
  int changed = 0;
  Hold(m.missionReward, 0, kMaxCoins, changed);
  Hold(m.targetOvertake, -kMaxCount, kMaxCount, changed);
  Hold(m.targetCombo, -kMaxCount, kMaxCount, changed);
  Hold(m.minDensity, 0, kMaxDensity, changed);
  Hold(m.maxDensity, 0, kMaxDensity, changed);
  for (float* f : {&m.timeCounter, &m.densityTime, &m.minSpawnTime}) Hold(*f, -kMaxSeconds, kMaxSeconds, changed);
  Hold(m.targetDistance, -kMaxDistance, kMaxDistance, changed);
  Hold(m.neededPower, -kMaxSpeed, kMaxSpeed, changed);
  Hold(m.recommendedPower, -kMaxSpeed, kMaxSpeed, changed);
  for (TargetCheckpoint& c : m.targetCheckpoint) {
    Hold(c.targetDistance, -kMaxDistance, kMaxDistance, changed);
    Hold(c.bonusTime, -kMaxSeconds, kMaxSeconds, changed);
  }
  return changed;
}

namespace {

// One file found by the walk. The list is complete before the worker threads start, and they only
// read it.
struct AssetFile {
  std::filesystem::path file;
  std::string asset;
  bool png = false;
  bool tooLarge = false;
};

std::optional<std::string> CheckAssetFile(const AssetFile& f) {
  if (f.png) {
    std::string why;
    if (!assets::CheckPng(f.file.string(), &why)) return Problem(f.asset, "(file)", why);
    return std::nullopt;
  }
  // Decided from the size found during the walk, so an oversized file is never loaded into memory.
  if (f.tooLarge)
    return Problem(f.asset, "(file)", "is larger than the limit of " + std::to_string(assets::kMaxTextBytes) + " bytes");
  std::string text;
  if (auto why = ReadFile(f.file, text)) return Problem(f.asset, "(file)", *why);
  return CheckAssetText(f.asset, text);
}

}  // namespace

std::optional<std::string> CheckAssetFiles() {
  std::vector<AssetFile> files;
  for (const std::string& root : assets::SearchRoots()) {
    // The calls that take ec report errors through it instead of throwing. A root that is not a
    // directory is skipped without a problem.
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) continue;
    std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::skip_permission_denied, ec);
    // increment sets ec afresh, so an error left by a query on one file does not end the walk.
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      AssetFile f;
      f.file = it->path();
      // The name under the root as listed (no look-ups on the disk, and a
      // link in the tree keeps its own name).
      f.asset = f.file.lexically_relative(root).generic_string();
      const std::string ext = f.file.extension().string();
      f.png = ext == ".png";
      if (!f.png && ext != ".json" && ext != ".mdl") continue;
      if (!f.png) {
        const std::uintmax_t bytes = it->file_size(ec);
        // A size that cannot be read is treated as too large.
        f.tooLarge = ec || bytes > assets::kMaxTextBytes;
      }
      files.push_back(std::move(f));
    }
  }
  // The files are read and parsed on a few threads (this is on the way to the
  // start screen); the first problem in the order above is the one reported.
  std::vector<std::optional<std::string>> problems(files.size());
  // Each fetch_add hands out an index once, so every slot in problems has a single writer and
  // needs no lock.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < files.size();) problems[i] = CheckAssetFile(files[i]);
  };
#ifdef __EMSCRIPTEN__
  const unsigned helpers = 0;  // the browser's page has one thread
#else
  // hardware_concurrency may return 0, and the max keeps the unsigned subtraction from wrapping.
  // One core gives no helpers, two give one, and eight give the cap of three.
  const unsigned helpers = std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1);
#endif
  std::vector<std::thread> pool;
  // With eight files or fewer, the calling thread does all the work.
  for (unsigned i = 0; i < helpers && files.size() > 8; ++i) pool.emplace_back(work);
  work();
  // The joins must finish before problems is read, and before the locals that the lambda refers to
  // go out of scope.
  for (std::thread& t : pool) t.join();
  for (auto& p : problems)
    if (p) return p;
  return std::nullopt;
}

std::optional<std::string> CheckCatalogue(const Catalogue& catalogue) {
  const std::string cat = Catalogue::kAsset;
  if (catalogue.bikeUI.empty()) return Problem(cat, "bikeUI", "lists no bikes");
  if (catalogue.missionList.empty()) return Problem(cat, "missionList", "lists no missions");

  // Filled completely before the first mission is checked, because any bike in the list may be the
  // one that satisfies a mission's needed power.
  std::vector<BikeData> bikes;
  std::set<std::string> names;
  for (std::size_t i = 0; i < catalogue.bikeUI.size(); ++i) {
    const BikesUI& entry = catalogue.bikeUI[i];
    const std::string at = "bikeUI[" + std::to_string(i) + "].";
    if (entry.name.empty()) return Problem(cat, at + "name", "is missing or empty");
    if (entry.dispName.empty()) return Problem(cat, at + "dispName", "is missing or empty");
    BikeData bike;
    if (auto p = ReadAsset(entry.name, bike)) return p;
    if (auto p = CheckBike(entry.name, bike)) return p;
    // The name keys the bike's free-ride mark, so two bikes must not share one.
    if (!names.insert(bike.name).second) return Problem(entry.name, "name", "\"" + bike.name + "\" is used by another bike");
    bikes.push_back(std::move(bike));
  }

  for (std::size_t i = 0; i < catalogue.missionList.size(); ++i) {
    const std::string& entry = catalogue.missionList[i];
    if (entry.empty()) return Problem(cat, "missionList[" + std::to_string(i) + "]", "is empty");
    // Mission entries are names below the mission folder, whereas a bike entry is loaded by its
    // name as it stands.
    const std::string asset = MissionManager::kAssetFolder + entry;
    MissionData mission;
    if (auto p = ReadAsset(asset, mission)) return p;
    // The list position is passed as the level reached, so moving a mission earlier can make its
    // needed power fail.
    if (auto p = CheckMission(asset, mission, static_cast<int>(i), bikes)) return p;
  }
  return std::nullopt;
}

std::optional<std::string> CheckCatalogue() {
  Catalogue catalogue;
  if (auto p = ReadAsset(Catalogue::kAsset, catalogue)) return p;
  if (auto p = CheckCatalogue(catalogue)) return p;
  // Runs last, so a fault in the catalogue or in a record it names is reported ahead of faults in
  // other files.
  return CheckAssetFiles();
}

}  // namespace kestrio
