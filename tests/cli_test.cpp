// The command line and the kestrio binary's start-up: option parsing, exit
// statuses, and what a first and a second start leave in the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/KeyValueStore.h"
#include "app/CommandLine.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

namespace fs = std::filesystem;

// Each row is parsed and its predicate then asked about the result. The row without arguments
// holds the defaults, where the seed is 1 but seedGiven is false, so a default can be told from
// the same value typed by the user.
TEST(Cli, GoodOptionsInBothForms) {
  struct Case {
    std::vector<std::string> args;
    std::function<bool(const Options&)> holds;
  };
  // The large values sit on the limits: 18446744073709551615 is 2^64 − 1, the largest 64-bit seed,
  // and 864000 seconds is ten days, which is accepted while 864000.5 is refused in the next test.
  // Some words are stored as numbers: an unlimited frame cap is 0, and low and high quality are 0
  // and 2.
  const Case cases[] = {
      {{}, [](const Options& o) { return !o.help && !o.headless && o.seed == 1 && !o.seedGiven && !o.race && !o.endless; }},
      {{"--help"}, [](const Options& o) { return o.help; }},
      {{"--version"}, [](const Options& o) { return o.version; }},
      {{"-V"}, [](const Options& o) { return o.version && !o.help; }},
      {{"--headless", "--"}, [](const Options& o) { return o.headless; }},
      {{"--headless", "--autopilot", "--trace", "--fullscreen"},
       [](const Options& o) { return o.headless && o.autopilot && o.trace && o.fullscreen; }},
      {{"--data-dir", "/tmp/k d"}, [](const Options& o) { return o.dataDir == "/tmp/k d"; }},
      {{"--data-dir=/tmp/x"}, [](const Options& o) { return o.dataDir == "/tmp/x"; }},
      {{"--seed", "42"}, [](const Options& o) { return o.seed == 42 && o.seedGiven; }},
      {{"--seed=18446744073709551615"}, [](const Options& o) { return o.seed == UINT64_MAX; }},
      {{"--race", "3", "--bike=2"}, [](const Options& o) { return o.race == 3 && o.bike == 2; }},
      {{"--endless", "--bike", "1"}, [](const Options& o) { return o.endless && o.bike == 1 && !o.race; }},
      {{"--seconds", "864000", "--at=0.25"},
       [](const Options& o) { return o.seconds == 864000.0 && o.screenshotAt == 0.25; }},
      {{"--seconds", "12.5", "--at=3"},
       [](const Options& o) { return o.seconds == 12.5 && o.screenshotAt == 3.0; }},
      {{"--continue=accept"},
       [](const Options& o) { return o.continueAnswer == ContinueAnswer::Accept && o.continueGiven; }},
      {{"--continue", "decline"},
       [](const Options& o) { return o.continueAnswer == ContinueAnswer::Decline && o.continueGiven; }},
      {{"--endless"}, [](const Options& o) { return o.continueAnswer == ContinueAnswer::Decline && !o.continueGiven; }},
      {{"--screenshot", "a.png", "--audio-out=b.wav"},
       [](const Options& o) { return o.screenshot == "a.png" && o.audioOut == "b.wav"; }},
      {{"--size", "1920x1080"}, [](const Options& o) { return o.width == 1920 && o.height == 1080; }},
      {{"--size=800x600"}, [](const Options& o) { return o.width == 800 && o.height == 600; }},
      {{"--ads=nofill"}, [](const Options& o) { return o.ads == AdsMode::NoFill; }},
      {{"--ads", "fail"}, [](const Options& o) { return o.ads == AdsMode::Fail; }},
      {{"--ads=ok"}, [](const Options& o) { return o.ads == AdsMode::Ok; }},
      {{"--quality=low", "--frame-cap", "unlimited", "--vsync=off"},
       [](const Options& o) { return o.quality == 0 && o.frameRateCap == 0 && o.vsync == false; }},
      {{"--quality", "high", "--frame-cap=30", "--vsync", "on"},
       [](const Options& o) { return o.quality == 2 && o.frameRateCap == 30 && o.vsync == true; }},
      {{"--frame-cap=60"}, [](const Options& o) { return o.frameRateCap == 60 && !o.quality && !o.vsync && !o.fps; }},
      {{"--notifications", "--fps", "--diagnostics"},
       [](const Options& o) { return o.notifications && o.fps && o.diagnostics; }},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    ParseResult r = ParseCommandLine(c.args);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(c.holds(r.options));
  }
}

// Each row gives a fragment that the error has to contain, so the wording around it may change.
// Bad values are mostly looked for in quotes, which shows that the message repeats what the user
// typed.
TEST(Cli, BadOptionsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  // A number has to fill the whole argument, so 12x, a leading space and a leading plus sign are
  // refused. An option name is not taken as a value: in --data-dir --seed 3 the folder counts as
  // missing, and no folder called --seed is used.
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "abc"}, "'abc'"},
      {{"--seed=-1"}, "'-1'"},
      {{"--seed", "12x"}, "'12x'"},
      {{"--race", "0"}, "--race"},
      {{"--race=-2"}, "'-2'"},
      {{"--bike", "two"}, "'two'"},
      {{"--race", "2", "--endless"}, "--race and --endless"},
      {{"--seconds", "-5"}, "--seconds"},
      {{"--seconds", "nan"}, "'nan'"},
      // Once 1e300 ran zero frames (undefined conversion) and 0x10 meant 16.
      {{"--seconds", "1e300"}, "'1e300'"},
      {{"--seconds", "0x10"}, "'0x10'"},
      {{"--seconds", "864000.5"}, "ten days"},
      {{"--at", "inf"}, "'inf'"},
      {{"--at", " 5"}, "' 5'"},
      {{"--at", "+5"}, "'+5'"},
      {{"--at"}, "--at needs a value"},
      {{"--continue=maybe"}, "accept or decline"},
      {{"--ads=sometimes"}, "ok, nofill or fail"},
      {{"--size", "1280"}, "WIDTHxHEIGHT"},
      {{"--size=0x0"}, "WIDTHxHEIGHT"},
      {{"--data-dir"}, "--data-dir needs a value"},
      {{"--data-dir", "--seed", "3"}, "--data-dir needs a value"},
      {{"--data-dir="}, "--data-dir"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--quality=ultra"}, "low, medium or high"},
      {{"--frame-cap", "144"}, "30, 60 or unlimited"},
      {{"--vsync=yes"}, "on or off"},
      {{"--quality"}, "--quality needs a value"},
      // "--" ends the options: what follows is an argument, and the game takes none.
      {{"--", "--help"}, "unexpected argument '--help'"},
      {{"--headless", "--", "--"}, "unexpected argument '--'"},
      {{"-v"}, "unknown option -v"},
      {{"--replay"}, "--replay needs a value"},
      {{"--replay="}, "needs a replay file"},
      {{"--replay", "a.krpl", "--race", "2"}, "rides the race the file holds"},
      {{"--replay", "a.krpl", "--seed", "2"}, "rides the race the file holds"},
      {{"--replay", "a.krpl", "--autopilot"}, "rides the race the file holds"},
      {{"--headless", "--replay", "a.krpl", "--input", "s.jsonl"}, "nobody watches"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    ParseResult r = ParseCommandLine(c.args);
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
  }
}

// The names are listed by hand, so a new option is checked here once it has been added to this
// list.
TEST(Cli, UsageListsEveryOption) {
  const std::string usage = UsageText();
  for (const char* opt : {"--help", "--version", "--headless", "--data-dir", "--seed", "--race", "--bike", "--endless",
                          "--autopilot", "--seconds", "--continue", "--trace", "--fullscreen", "--screenshot", "--at",
                          "--audio-out", "--size", "--ads", "--notifications", "--fps", "--diagnostics", "--quality",
                          "--frame-cap", "--vsync", "--replay"})
    EXPECT_NE(usage.find(opt), std::string::npos) << opt;
  // Rows added to the table are wrapped to fit an 80-column terminal.
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// ---- The binary ----

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs the binary through a command line, with the environment settings in front and the error
// output merged into the normal output. args goes in as it is, so that it can hold several words;
// a path inside it has to go through Quote, which just puts single quotes around it and so needs a
// path without any.
int RunKestrio(const std::string& args, std::string* output = nullptr, const std::string& env = "") {
  return test::RunCommand(env + " " + Quote(KESTRIO_BINARY) + " " + args + " 2>&1", output);
}

// Reads the five records of a store. A key that is not there becomes <absent>, so a lost record
// shows up in a comparison and cannot pass for an empty one.
std::map<std::string, std::string> ReadKeys(const std::string& db) {
  std::map<std::string, std::string> values;
  auto store = KeyValueStore::Open(db);
  for (const char* key : {"save", "prefs", "ux", "bike", "mission"})
    values[key] = store->GetString(key).value_or("<absent>");
  return values;
}

// Returns the content unchanged for a byte-by-byte comparison. A file that cannot be opened gives
// an empty string, so a caller that compares two results should first make sure that one of them
// is not empty.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The status tells the kinds of ending apart: 0 when the request was carried out, 2 for a command
// line that is wrong, and 1 when the start itself fails, here for want of game data.
TEST(Cli, BinaryExitStatuses) {
  std::string out;
  EXPECT_EQ(RunKestrio("--help", &out), 0);
  EXPECT_NE(out.find("Usage: kestrio"), std::string::npos);
  out.clear();
  EXPECT_EQ(RunKestrio("--version", &out), 0);
  EXPECT_EQ(out, std::string("kestrio ") + KESTRIO_VERSION + "\n" + kCopyright + "\n" + kLicence + "\n");
  EXPECT_NE(out.find("MIT"), std::string::npos) << out;
  out.clear();
  EXPECT_EQ(RunKestrio("--race 1 --endless", &out), 2);
  EXPECT_NE(out.find("--race and --endless"), std::string::npos) << out;
  EXPECT_EQ(RunKestrio("--no-such-option"), 2);
  // A data folder asked for by name must exist; the message names it.
  out.clear();
  EXPECT_EQ(RunKestrio("--headless", &out, "KESTRIO_ASSETS=/nonexistent/kestrio-data"), 1);
  EXPECT_NE(out.find("no game data folder found; looked in:\n  /nonexistent/kestrio-data"), std::string::npos) << out;
}

TEST(Cli, FirstStartWritesTheSaveAndTheSecondReadsItBack) {
  test::TempDir dir;
  std::string out;
  ASSERT_EQ(RunKestrio("--headless --data-dir " + Quote(dir.path()), &out), 0) << out;
  EXPECT_NE(out.find("level 0, coins 0"), std::string::npos) << out;
  const auto first = ReadKeys(dir.File("kestrio.db"));
  for (auto& [key, value] : first) {
    EXPECT_NE(value, "<absent>") << key;
    // accept checks the syntax and returns false where parse would throw, so a bad record fails
    // this line and the loop goes on to the next key.
    EXPECT_TRUE(nlohmann::json::accept(value)) << key;
  }
  EXPECT_TRUE(fs::exists(dir.File("kestrio.log")));

  out.clear();
  // The folder now comes from the environment and not from the option, so both ways have to lead
  // to the same store. Equal records then show that the second start kept what the first one
  // wrote.
  ASSERT_EQ(RunKestrio("--headless", &out, "KESTRIO_DATA_DIR=" + Quote(dir.path())), 0) << out;
  EXPECT_EQ(ReadKeys(dir.File("kestrio.db")), first);
}

TEST(Cli, BrokenCatalogueExitsOneAndLeavesTheSaveAlone) {
  test::TempDir data;
  // A good run first makes a save, so there is something that the failing run could damage.
  ASSERT_EQ(RunKestrio("--headless --data-dir " + Quote(data.path())), 0);
  const std::string db = data.File("kestrio.db");
  const std::string before = FileBytes(db);
  ASSERT_FALSE(before.empty());

  test::TempDir assetsDir;
  // The catalogue is copied because one of its files is about to be spoiled, and the other tests
  // start from the source assets.
  fs::copy(KESTRIO_SOURCE_ASSETS, assetsDir.path(), fs::copy_options::recursive);
  {
    std::ifstream in(assetsDir.File("Bikes/quillrun.json"));
    nlohmann::json bike = nlohmann::json::parse(in);
    // The file stays valid JSON and just one value is out of range, so the failure has to come
    // from checking the fields. The message is expected to give the full path to that field.
    bike["gearData"][0]["accelerationTime"] = -1;
    std::ofstream(assetsDir.File("Bikes/quillrun.json")) << bike.dump(2);
  }
  std::string out;
  EXPECT_EQ(RunKestrio("--headless --data-dir " + Quote(data.path()), &out, "KESTRIO_ASSETS=" + Quote(assetsDir.path())), 1);
  EXPECT_NE(out.find("asset Bikes/quillrun.json: field gearData[0].accelerationTime"), std::string::npos) << out;
  EXPECT_EQ(FileBytes(db), before);

  // A fresh folder gets no store at all.
  test::TempDir fresh;
  // The catalogue has to be checked before the store is created, or a failed first start would
  // leave a database behind.
  EXPECT_EQ(RunKestrio("--headless --data-dir " + Quote(fresh.path()), nullptr, "KESTRIO_ASSETS=" + Quote(assetsDir.path())), 1);
  EXPECT_FALSE(fs::exists(fresh.File("kestrio.db")));
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

// A profile one mission in, with 1334 coins, saved and backed up as a race end would.
void WriteProgress(const std::string& db) {
  // The records have to exist already, since value() throws on a missing one; the callers
  // therefore run the binary once first.
  auto store = KeyValueStore::Open(db);
  nlohmann::json save = nlohmann::json::parse(store->GetString("save").value());
  save["level"] = 1;
  save["reward"] = 1334;
  save["count"] = 3;
  store->SetString("save", save.dump(2));
  nlohmann::json career = nlohmann::json::parse(store->GetString("mission").value());
  // The level in the save and the states and lastMission in the career describe the same progress,
  // so change them together. The tests below look for these numbers again, as level 1, 1334 coins
  // and state 1 for the second mission.
  career["mdata"][0]["state"] = 2;
  career["mdata"][1]["state"] = 1;
  career["lastMission"] = 1;
  store->SetString("mission", career.dump(2));
  ASSERT_TRUE(store->Save());
  // The checkpoint moves the write-ahead log into the database file itself, so the side files can
  // be deleted later without losing the new rows.
  store->Checkpoint();
  ASSERT_TRUE(store->Backup());
}

// However the save was lost, the backup beside it comes back (and the log
// says so), and the quit's backup does not overwrite it with a blank profile.
TEST(Cli, BinaryRestoresALostSaveFromItsBackup) {
  // The three losses differ in what the next start finds: no file, a file of zero bytes, and a
  // working database without records. The last one can be opened without an error, so the loss has
  // to be seen from the missing records.
  const std::pair<const char*, std::function<void(const std::string&)>> losses[] = {
      {"deleted", [](const std::string& db) { fs::remove(db); }},
      {"emptied", [](const std::string& db) { std::ofstream(db, std::ios::trunc); }},
      {"rows gone",
       [](const std::string& db) {
         auto store = KeyValueStore::Open(db);
         store->DeleteAll();
         store->Save();
         store->Checkpoint();
       }},
  };
  for (const auto& [name, lose] : losses) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    const std::string db = dir.File("kestrio.db");
    ASSERT_EQ(RunKestrio("--headless --data-dir " + Quote(dir.path())), 0);
    WriteProgress(db);
    // The side files go too, so that no leftover log can bring rows back and the backup is the one
    // source of the progress.
    fs::remove(db + "-wal");
    fs::remove(db + "-shm");
    lose(db);
    // The first run has to restore the backup and say so in the log. The second one shows that the
    // restored profile was written to the main database and outlived the first run's quit.
    for (int run = 0; run < 2; ++run) {
      std::string out;
      ASSERT_EQ(RunKestrio("--headless --data-dir " + Quote(dir.path()), &out), 0) << out;
      EXPECT_NE(out.find("level 1, coins 1334"), std::string::npos) << out;
      if (run == 0) {
        EXPECT_NE(FileBytes(dir.File("kestrio.log")).find("restored the backup"), std::string::npos);
      }
    }
    auto backup = KeyValueStore::Open(db + ".backup");
    // A missing record or field turns into 0 here, so a backup overwritten by a blank profile
    // fails the comparison and does not throw.
    EXPECT_EQ(nlohmann::json::parse(backup->GetString("save").value_or("{}")).value("reward", 0), 1334);
  }
}

// One record that does not read is taken from the backup, where it reads.
TEST(Cli, BinaryTakesAnUnreadableRecordFromTheBackup) {
  test::TempDir dir;
  const std::string db = dir.File("kestrio.db");
  ASSERT_EQ(RunKestrio("--headless --data-dir " + Quote(dir.path())), 0);
  WriteProgress(db);
  {
    // The block closes the store before the binary opens the same database.
    auto store = KeyValueStore::Open(db);
    std::string career = store->GetString("mission").value();
    // Puts a control character inside the key mdata, which JSON forbids in a string. The next line
    // replaces the opening quote of the first state key with a brace, so the text cannot be parsed
    // as a whole.
    career[career.find("\"mdata\"") + 2] = '\x01';
    career[career.find("\"state\"")] = '}';
    store->SetString("mission", career);
    // Saved without a new Backup, so the copy beside it still holds the readable career.
    ASSERT_TRUE(store->Save());
  }
  std::string out;
  ASSERT_EQ(RunKestrio("--headless --data-dir " + Quote(dir.path()), &out), 0) << out;
  EXPECT_NE(out.find("mission: 2 of"), std::string::npos) << out;
  EXPECT_NE(FileBytes(dir.File("kestrio.log")).find("took \"mission\" from the backup"), std::string::npos);
  auto store = KeyValueStore::Open(db);
  // State 1 for the second mission was set by WriteProgress before the damage, so finding it in
  // the main store shows that the backup's record was written back there.
  EXPECT_EQ(nlohmann::json::parse(store->GetString("mission").value())["mdata"][1]["state"], 1);
}

}  // namespace
}  // namespace kestrio
