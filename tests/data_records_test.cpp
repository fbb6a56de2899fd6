// Records read and written by the JSON mapper: the catalogue asset format and
// the saved format are the same member names, so a misspelt or reordered
// member breaks old saves and shipped content.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/BikeCollection.h"
#include "data/BikeData.h"
#include "data/MissionCollection.h"
#include "data/MissionData.h"
#include "data/SettingPrefs.h"
#include "data/UX.h"
#include "data/UserStats.h"
#include "platform/Json.h"

namespace kestrio {
namespace {

// Lists the top-level member names in the order they stand in the text. It needs ordered_json,
// since the plain nlohmann::json type sorts its keys and would hide a change of order. Names
// inside nested records are not visited, and text that does not parse throws, which fails the
// test.
std::vector<std::string> MemberNames(const std::string& text) {
  std::vector<std::string> names;
  const auto parsed = nlohmann::ordered_json::parse(text);
  for (auto& [key, value] : parsed.items()) names.push_back(key);
  return names;
}

TEST(DataRecords, MemberNamesAndOrderAreTheSaveFormat) {
  // A default record is enough, because the members are written whatever their values. Adding,
  // renaming or moving a member means changing the matching list here, and a rename leaves the old
  // name in existing saves unread.
  EXPECT_EQ(MemberNames(ToJson(BikeData{})),
            (std::vector<std::string>{"name", "unlockLevel", "price", "beenOwned", "upgradePrice", "beenUpgraded",
                                      "ui_speed", "ui_speedUpgrade", "ui_brake", "ui_brakeUpgrade", "ui_starfe",
                                      "ui_starfeUpgrade", "speed", "speedUpgrade", "brake", "brakeUpgrade", "starfe",
                                      "starfeUpgrade", "width", "length", "handleRotationAngle", "gearData"}));
  // A default bike shows gearData as a single name, so the members of a gear are checked on their
  // own, as are TargetCheckpoint and KeyBindings below.
  EXPECT_EQ(MemberNames(ToJson(GearData{})), (std::vector<std::string>{"minSpeed", "maxSpeed", "accelerationTime"}));
  EXPECT_EQ(MemberNames(ToJson(MissionData{})),
            (std::vector<std::string>{"type", "state", "timeCounter", "targetDistance", "targetCombo",
                                      "targetOvertake", "targetCheckpoint", "minDensity", "maxDensity",
                                      "densityTime", "minSpawnTime", "missionReward", "neededPower",
                                      "recommendedPower"}));
  EXPECT_EQ(MemberNames(ToJson(TargetCheckpoint{})), (std::vector<std::string>{"bonusTime", "targetDistance"}));
  EXPECT_EQ(MemberNames(ToJson(UserStats{})),
            (std::vector<std::string>{"level", "reward", "highscore", "count", "time", "distance", "crash", "speed",
                                      "overtake"}));
  EXPECT_EQ(MemberNames(ToJson(SettingPrefs{})),
            (std::vector<std::string>{"sensitivity", "music", "sound", "analytics", "quality", "frameRateCap", "vsync",
                                      "fullscreen", "windowWidth", "windowHeight", "keys", "ghost"}));
  EXPECT_EQ(MemberNames(ToJson(KeyBindings{})), (std::vector<std::string>{"accelerate", "brake", "left", "right"}));
  EXPECT_EQ(MemberNames(ToJson(UX{})),
            (std::vector<std::string>{"nxt", "end", "accrt", "rtn", "upgd", "tut", "lv_5", "miss", "combo"}));
  EXPECT_EQ(MemberNames(ToJson(BikeCollection{})), (std::vector<std::string>{"lastBike", "bdata", "_unlocked"}));
  EXPECT_EQ(MemberNames(ToJson(MissionCollection{})),
            (std::vector<std::string>{"lastMission", "wasEndless", "mdata"}));
}

TEST(DataRecords, BikeAssetWithoutBodyFiguresKeepsTheirDefaults) {
  BikeData bike;
  // The text leaves out width, length and handleRotationAngle, which must keep 1.5, 2 and 15, and
  // carries one name the record lacks, which must be skipped without failing the parse.
  ASSERT_TRUE(FromJson(R"({"name": "Test", "speed": 180, "unknownMember": 3,
                           "gearData": [{"minSpeed": 0, "maxSpeed": 90, "accelerationTime": 0.03},
                                        {"minSpeed": 80, "maxSpeed": 180, "accelerationTime": 0.09}]})",
                       bike));
  EXPECT_FLOAT_EQ(bike.width, 1.5f);
  EXPECT_FLOAT_EQ(bike.length, 2.0f);
  EXPECT_FLOAT_EQ(bike.handleRotationAngle, 15.0f);
  EXPECT_FLOAT_EQ(bike.speed, 180.0f);
  // Stops the test on a wrong count, because gearData[1] is indexed next.
  ASSERT_EQ(bike.gearData.size(), 2u);
  EXPECT_FLOAT_EQ(bike.gearData[1].minSpeed, 80.0f);
  EXPECT_FLOAT_EQ(bike.gearData[1].accelerationTime, 0.09f);
  EXPECT_FALSE(bike.beenOwned);
}

TEST(DataRecords, MissionEnumsReadAndWriteAsIntegers) {
  MissionData m;
  ASSERT_TRUE(FromJson(R"({"type": 1, "targetCheckpoint": [{"bonusTime": 20, "targetDistance": 1.5}]})", m));
  EXPECT_EQ(m.type, Enums::MissionType::Checkpoint);
  // The text has no "state", so this is the value a new MissionData starts with.
  EXPECT_EQ(m.state, Enums::MissionState::Locked);
  ASSERT_EQ(m.targetCheckpoint.size(), 1u);
  EXPECT_FLOAT_EQ(m.targetCheckpoint[0].targetDistance, 1.5f);

  m.state = Enums::MissionState::Completed;
  const std::string text = ToJson(m);
  // Parsed as plain JSON and compared with a number, so writing the enum as a name such as
  // "Completed" would fail here even if the mapper could read its own text back.
  EXPECT_EQ(nlohmann::json::parse(text)["state"], 2);
  EXPECT_EQ(nlohmann::json::parse(text)["type"], 1);
  MissionData back;
  ASSERT_TRUE(FromJson(text, back));
  EXPECT_EQ(back.state, Enums::MissionState::Completed);
  EXPECT_EQ(back.type, Enums::MissionType::Checkpoint);
}

TEST(DataRecords, ProfileRoundTripsEveryFieldExactly) {
  UserStats s;
  // The fields all get different values, so two swapped members would show up, as would one that
  // was dropped in writing or reading.
  s.level = 7;
  s.reward = 12345;
  s.highscore = 98765;
  s.count = 42;
  s.time = 1234.5678f;
  // The sum needs enough digits in the text to come back as the same float; a writer that rounded
  // to a few decimals would return a neighbouring value and fail the exact comparison below.
  s.distance = 0.1f + 0.2f;  // not a short decimal in binary
  s.crash = 3;
  s.speed = 287.33334f;
  s.overtake = 911;
  UserStats back;
  ASSERT_TRUE(FromJson(ToJson(s), back));
  EXPECT_EQ(back.level, s.level);
  EXPECT_EQ(back.reward, s.reward);
  EXPECT_EQ(back.highscore, s.highscore);
  EXPECT_EQ(back.count, s.count);
  EXPECT_EQ(back.time, s.time);  // bit-exact, not approximately
  EXPECT_EQ(back.distance, s.distance);
  EXPECT_EQ(back.crash, s.crash);
  EXPECT_EQ(back.speed, s.speed);
  EXPECT_EQ(back.overtake, s.overtake);
}

TEST(DataRecords, OlderTextKeepsInMemoryValuesOfMissingFields) {
  SettingPrefs prefs;
  // 0.8 differs from the 0.5 that a first start saves, so a parse that reset the whole record
  // before reading would be caught. This rule lets a save from before a setting existed load with
  // that setting's default.
  prefs.sensitivity = 0.8f;
  ASSERT_TRUE(FromJson(R"({"music": false})", prefs));
  EXPECT_FALSE(prefs.music);
  EXPECT_TRUE(prefs.sound);
  EXPECT_FLOAT_EQ(prefs.sensitivity, 0.8f);
}

TEST(DataRecords, CollectionsKeepFlagsPerBike) {
  BikeCollection c;
  c.lastBike = 2;
  c.bdata.resize(3);
  // The middle bike alone is marked, so records shifted by one place would not pass.
  c.bdata[1].name = "B";
  c.bdata[1].beenUpgraded = true;
  // One flag per bike, matched by index, in a pattern that is not all one value. std::vector<bool>
  // hands out proxy objects, not bool references, so code that handles other lists by reference
  // does not work on it unchanged.
  c._unlocked = {true, false, true};
  BikeCollection back;
  ASSERT_TRUE(FromJson(ToJson(c), back));
  EXPECT_EQ(back.lastBike, 2);
  EXPECT_EQ(back._unlocked, (std::vector<bool>{true, false, true}));
  // The size is asserted first, as bdata[1] is read straight after.
  ASSERT_EQ(back.bdata.size(), 3u);
  EXPECT_EQ(back.bdata[1].name, "B");
  EXPECT_TRUE(back.bdata[1].beenUpgraded);
}

}  // namespace
}  // namespace kestrio
