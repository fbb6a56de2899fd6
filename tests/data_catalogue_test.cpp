// The start-up content check: the shipped catalogue passes, and a damaged
// copy is reported by asset and field before anything reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>

#include "data/Catalogue.h"
#include "data/CatalogueCheck.h"
#include "platform/Assets.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Damages a private copy of the shipped assets in one way at a time and checks that CheckCatalogue
// answers with a message starting with the right asset and field. AssetCopy carries the tests:
// while one exists the asset loader reads from its folder, so it must stay alive across the check.
// The table rows hold functions that do the damage through Edit, for JSON that stays well formed,
// or through WriteText and the file system for everything else. Each row gets a fresh copy, so
// damage never adds up.
json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}
// Replaces the whole file. The temporary stream closes at the end of the statement, so a check
// made right after it reads the complete text.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// The shipped assets copied to a temp folder that the asset loader reads instead.
class AssetCopy {
 public:
  AssetCopy() {
    fs::copy(KESTRIO_SOURCE_ASSETS, dir_.path(), fs::copy_options::recursive);
    // The loader is switched over only after the copy is complete.
    assets::SetRootForTests(dir_.path());
  }
  // This body runs before dir_ is destroyed, so the loader is turned away from the folder while it
  // still exists.
  ~AssetCopy() { assets::SetRootForTests(""); }
  fs::path Path(const std::string& asset) const { return fs::path(dir_.path()) / asset; }
  // The result is always well-formed JSON, so a row that uses it tests the rules on fields, not
  // the parser. ReadJson has closed the file before WriteText truncates it.
  void Edit(const std::string& asset, const std::function<void(json&)>& change) const {
    json j = ReadJson(Path(asset));
    change(j);
    WriteText(Path(asset), j.dump(2));
  }

 private:
  test::TempDir dir_;
};

TEST(DataCatalogue, ShippedContentPasses) {
  auto problem = CheckCatalogue();
  // The streamed part is evaluated only when the expectation fails, so an empty problem is never
  // dereferenced.
  EXPECT_FALSE(problem.has_value()) << *problem;
  auto catalogue = LoadCatalogue();
  ASSERT_TRUE(catalogue.has_value());
  // Lower bounds, so bikes and missions can be added without touching the test.
  EXPECT_GE(catalogue->bikeUI.size(), 8u);
  EXPECT_GE(catalogue->missionList.size(), 30u);
}

TEST(DataCatalogue, DamagedAssetsAreNamedByAssetAndField) {
  struct Case {
    const char* what;
    std::function<void(const AssetCopy&)> damage;
    const char* expected;  // start of the message
  };
  // Bikes are reported with their .json ending and missions without it, so the expected texts
  // differ in form. Where the fault covers a whole file, the field reads (file).
  const Case cases[] = {
      {"no gears", [](const AssetCopy& a) { a.Edit("Bikes/bramblet.json", [](json& j) { j.erase("gearData"); }); },
       "asset Bikes/bramblet.json: field gearData: needs at least one gear"},
      {"zero acceleration time",
       [](const AssetCopy& a) { a.Edit("Bikes/quillrun.json", [](json& j) { j["gearData"][2]["accelerationTime"] = 0; }); },
       "asset Bikes/quillrun.json: field gearData[2].accelerationTime:"},
      {"gears out of order",
       [](const AssetCopy& a) {
         // Swapped gears are reported at the second of the pair, as a gap between them is: the
         // check compares a gear's minSpeed with the gear before it.
         a.Edit("Bikes/saltglide.json", [](json& j) { std::swap(j["gearData"][0], j["gearData"][1]); });
       },
       "asset Bikes/saltglide.json: field gearData[1].minSpeed:"},
      {"gap between gears",
       [](const AssetCopy& a) { a.Edit("Bikes/saltglide.json", [](json& j) { j["gearData"][1]["minSpeed"] = 120; }); },
       "asset Bikes/saltglide.json: field gearData[1].minSpeed:"},
      {"wrong member type",
       [](const AssetCopy& a) { a.Edit("Bikes/emberlane.json", [](json& j) { j["price"] = "cheap"; }); },
       "asset Bikes/emberlane.json: field price: should be a whole number"},
      {"wrong type inside a gear",
       [](const AssetCopy& a) { a.Edit("Bikes/emberlane.json", [](json& j) { j["gearData"][1]["maxSpeed"] = true; }); },
       "asset Bikes/emberlane.json: field gearData[1].maxSpeed: should be a number"},
      {"not JSON", [](const AssetCopy& a) { WriteText(a.Path("Missions/m03.json"), "{\"type\": 2,"); },
       "asset Missions/m03: field (file): is not valid JSON"},
      {"missing mission file", [](const AssetCopy& a) { fs::remove(a.Path("Missions/m07.json")); },
       "asset Missions/m07: field (file): not found"},
      {"checkpoint mission without checkpoints",
       [](const AssetCopy& a) { a.Edit("Missions/m04.json", [](json& j) { j["targetCheckpoint"] = json::array(); }); },
       "asset Missions/m04: field targetCheckpoint:"},
      {"needed above recommended",
       [](const AssetCopy& a) {
         // Both values are set so that the row doesn't depend on what the shipped mission holds:
         // 90 needed against 80 recommended breaks the order.
         a.Edit("Missions/m10.json", [](json& j) { j["neededPower"] = 90; j["recommendedPower"] = 80; });
       },
       "asset Missions/m10: field neededPower: 90 is above recommendedPower 80"},
      {"no bike available that strong",
       [](const AssetCopy& a) {
         // recommendedPower goes up to 60 as well; otherwise 51 could be refused for exceeding the
         // recommendation instead of for being out of reach.
         a.Edit("Missions/m01.json", [](json& j) { j["neededPower"] = 51; j["recommendedPower"] = 60; });
       },
       "asset Missions/m01: field neededPower: 51 is more than the best bike available by mission 1 can reach (50)"},
      {"Endless in the career", [](const AssetCopy& a) { a.Edit("Missions/m02.json", [](json& j) { j["type"] = 5; }); },
       "asset Missions/m02: field type:"},
      {"duplicate bike name",
       [](const AssetCopy& a) { a.Edit("Bikes/quillrun.json", [](json& j) { j["name"] = "Bramblet"; }); },
       "asset Bikes/quillrun.json: field name:"},
      {"catalogue entry without display name",
       [](const AssetCopy& a) { a.Edit("catalogue.json", [](json& j) { j["bikeUI"][1].erase("dispName"); }); },
       "asset catalogue.json: field bikeUI[1].dispName:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssetCopy copy;
    c.damage(copy);
    auto problem = CheckCatalogue();
    // Stops the whole test, not just the row, because the next line dereferences problem.
    ASSERT_TRUE(problem.has_value());
    // rfind from position 0 can match only at the very start, so this is a starts-with test; the
    // rest of the message is left open.
    EXPECT_EQ(problem->rfind(c.expected, 0), 0u) << *problem;
  }
}

// Tiny hostile files that once crashed the game (deep nesting) or took
// gigabytes (declared sizes): each is refused at the content check, named
// with the limit it broke.
TEST(DataCatalogue, AssetsOverALimitAreBrokenContent) {
  // Every opening bracket has its closing one, so the text is valid JSON and only the depth limit
  // can refuse it.
  const std::string deep = std::string(90000, '[') + std::string(90000, ']');
  auto nest = [deep](const std::string& asset) {
    // The inner function keeps its own copies of both strings, because asset refers to a temporary
    // that is gone by the time the row runs.
    return [deep, asset](const AssetCopy& a) {
      std::string text;
      {
        std::ifstream in(a.Path(asset));
        // Read as raw text, since the original members are spliced back in after the first brace:
        // {"name": 1} becomes {"x": [[...]],"name": 1}. A reader that stops at the members it
        // knows would still have to get past the nesting.
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      // A deeply nested member first, the real members after it.
      WriteText(a.Path(asset), "{\"x\": " + deep + "," + text.substr(text.find('{') + 1));
    };
  };
  struct Case {
    const char* what;
    std::function<void(const AssetCopy&)> damage;
    const char* expected;
  };
  // Each row goes clearly past one limit. The padded road file holds 5 << 20 = 5242880 filler
  // bytes against 4194304 allowed. The reward of 2147483647 is the largest 32-bit int, so adding
  // it to any positive number of coins would overflow; the limit of 10000000 leaves ample room.
  const Case cases[] = {
      {"nested bike", nest("Bikes/bramblet.json"), "asset Bikes/bramblet.json: field (file): the text nests deeper than 64"},
      {"nested mission", nest("Missions/m05.json"), "asset Missions/m05: field (file): the text nests deeper than 64"},
      {"nested catalogue", nest("catalogue.json"), "asset catalogue.json: field (file): the text nests deeper than 64"},
      {"nested sound", nest("sound/engine.json"), "asset sound/engine.json: field (file): the text nests deeper than 64"},
      {"nested layout",
       [](const AssetCopy& a) {
         std::string text = R"({"widgets": [)";
         for (int i = 0; i < 100000; ++i) text += R"({"children": [)";
         // Closes each nested widget; the last "]}" added on writing closes the outer object, so
         // the text stays valid.
         for (int i = 0; i < 100000; ++i) text += "]}";
         WriteText(a.Path("hud/layout.json"), text + "]}");
       },
       "asset hud/layout.json: field (file): the text nests deeper than 64"},
      {"a layout of too many widgets",
       [](const AssetCopy& a) {
         std::string text = R"({"widgets": [)";
         // The first widget takes no comma. The widgets are empty and side by side, so it is their
         // number, 2500 against 2000, that breaks the limit, not depth or size.
         for (int i = 0; i < 2500; ++i) text += std::string(i ? "," : "") + "{}";
         WriteText(a.Path("shell/popups.json"), text + "]}");
       },
       "asset shell/popups.json: field (file): more than 2000 widgets (the limit)"},
      {"a 69-byte PNG of 60000x60000",
       [](const AssetCopy& a) {
         const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 0, 0xea, 0x60, 0, 0, 0xea, 0x60, 8, 6, 0, 0, 0};
         // Binary mode keeps the line-end bytes in the header as they are, and the explicit length
         // is needed because the data contains zero bytes.
         std::ofstream(a.Path("ui/huge.png"), std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
       },
       "asset ui/huge.png: field (file): declares 60000x60000 pixels, over the limit of 4096x4096"},
      {"a short model of repeated spheres",
       [](const AssetCopy& a) {
         std::string text;
         for (int i = 0; i < 40; ++i) text += "repeat 1000 0.1 0 0\nsphere 0 0 0 1 64 1 1 1\n";
         WriteText(a.Path("models/coin.mdl"), text);
       },
       "asset models/coin.mdl: field (file): models/coin.mdl:2: the model has more than 100000 vertices"},
      {"a file over the size limit",
       [](const AssetCopy& a) { WriteText(a.Path("world/road.json"), "{\"pad\": \"" + std::string(5u << 20, 'p') + "\"}"); },
       "asset world/road.json: field (file): is larger than the limit of 4194304 bytes"},
      {"a reward that would overflow the coins",
       [](const AssetCopy& a) { a.Edit("Missions/m02.json", [](json& j) { j["missionReward"] = 2147483647; }); },
       "asset Missions/m02: field missionReward: 2147483647 is above the limit of 10000000"},
      {"a price beyond reason",
       [](const AssetCopy& a) { a.Edit("Bikes/skyreaver.json", [](json& j) { j["price"] = 2000000000; }); },
       "asset Bikes/skyreaver.json: field price: 2000000000 is above the limit of 10000000"},
      {"a speed beyond reason",
       [](const AssetCopy& a) { a.Edit("Bikes/skyreaver.json", [](json& j) { j["speedUpgrade"] = 5000; }); },
       "asset Bikes/skyreaver.json: field speedUpgrade: 5000 is above the limit of 1000"},
      {"a density beyond reason",
       [](const AssetCopy& a) { a.Edit("Missions/m03.json", [](json& j) { j["maxDensity"] = 100000; }); },
       "asset Missions/m03: field maxDensity: 100000 is above the limit of 1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssetCopy copy;
    c.damage(copy);
    auto problem = CheckCatalogue();
    ASSERT_TRUE(problem.has_value());
    // The message is cut to 300 characters so that a failure on one of these huge inputs stays
    // readable.
    EXPECT_EQ(problem->rfind(c.expected, 0), 0u) << problem->substr(0, 300);
  }
}

TEST(DataCatalogue, UpgradedPowerCountsAsReachable) {
  AssetCopy copy;
  // The first bike reaches 50 only once upgraded.
  const json first = ReadJson(copy.Path("Bikes/bramblet.json"));
  // These two assertions pin the shipped numbers the test relies on: below 50 as bought, exactly
  // 50 once upgraded. If the bike is rebalanced, they fail here instead of letting the check below
  // pass for another reason.
  ASSERT_LT(first["ui_speed"].get<float>(), 50);
  ASSERT_EQ(first["ui_speedUpgrade"].get<float>(), 50);
  // Exactly at the limit, the counterpart of the row above where 51 is refused. Both fields get 50
  // because a need above the recommendation is an error of its own.
  copy.Edit("Missions/m01.json", [](json& j) { j["neededPower"] = 50; j["recommendedPower"] = 50; });
  auto problem = CheckCatalogue();
  EXPECT_FALSE(problem.has_value()) << *problem;
}

}  // namespace
}  // namespace kestrio
