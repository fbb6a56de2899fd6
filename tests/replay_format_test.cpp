// Replay files: what is recorded comes back bit for bit, and every file that
// is not a whole replay of this build is refused with its reason.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/Replay.h"
#include "data/ReplayStore.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

using Kind = ReplayDecisionKind;

// Steering as the button controls make it: eased towards the held side,
// so most steps differ from the one before only while a turn starts or ends.
std::vector<ReplayInput> RiddenInputs(int steps) {
  std::vector<ReplayInput> out;
  float tilt = 0;
  for (int i = 0; i < steps; ++i) {
    // A phase lasts 90 steps and the pattern repeats every 360. Step 100 is in phase 1 and steers
    // right; step 200 is in phase 2 and runs straight.
    const int phase = (i / 90) % 4;  // straight, right, straight, left: 1.8 s each
    const float target = phase == 1 ? 1.0f : phase == 3 ? -1.0f : 0.0f;
    // Each step closes 30% of the gap. A right turn from 0 gives 0.3, then 0.51, and so on.
    tilt += (target - tilt) * 0.3f;
    // The snap ends the easing. From 0 to 1 the gap after n steps is 0.7 to the power n, which
    // falls below 0.001 at the 20th step, so the remaining 70 steps of the phase repeat one exact
    // value. The size test depends on such long runs.
    if (std::fabs(target - tilt) < 1e-3f) tilt = target;
    // In every 400 steps the throttle is held for 350, nothing for 30 and the brake for the last
    // 20. As 400 is not a multiple of 360, the buttons drift against the steering and meet it in
    // different combinations.
    out.push_back({tilt, i % 400 < 350, i % 400 >= 380});
  }
  return out;
}

struct RoundTripCase {
  const char* name;
  ReplayMode mode;
  // An index from 0, used by Mission cases; the other modes leave it at 0, and only Daily cases
  // fill in the day.
  int mission;
  CivilDate day;
  std::vector<ReplayDecision> decisions;  // step and kind; recorded before that step
};

// Each case feeds inputs, frame times, poses and decisions to a ReplayRecorder, lets Finish move
// them into a Replay whose other fields are set by hand, and encodes and decodes that. The result
// is compared field by field, then stepped through with a ReplayCursor as a ride would be.
TEST(ReplayFormat, EveryRaceKindComesBackBitForBitWithItsDecisions) {
  const std::vector<RoundTripCase> cases = {
      {"mission", ReplayMode::Mission, 6, {}, {}},
      {"mission with a declined continue", ReplayMode::Mission, 0, {}, {{900, Kind::Continue, 0}}},
      {"endless with crashes and continues",
       ReplayMode::Endless,
       0,
       {},
       {{300, Kind::Continue, 1}, {300, Kind::Advert, 1}, {1200, Kind::Continue, 1}, {1200, Kind::Advert, 0},
        {1500, Kind::Continue, 0}}},
      {"daily road", ReplayMode::Daily, 0, {2028, 2, 29}, {{2000, Kind::Continue, 1}, {2000, Kind::Advert, 1}}},
      {"endless in the window: an advert closed late by hand, a failed one's popup answered",
       ReplayMode::Endless,
       0,
       {},
       {{300, Kind::Continue, 1}, {760, Kind::Advert, 1}, {760, Kind::AdvertClosed, 1}, {1200, Kind::Continue, 1},
        {1290, Kind::Advert, 0}, {1400, Kind::Popup, 1}, {1700, Kind::Continue, 1}, {1790, Kind::Advert, 0},
        {1900, Kind::Popup, 0}}},
  };
  std::vector<ReplayInput> inputs = RiddenInputs(3000);
  // Values a plain equality would merge: the sign of zero and odd fractions.
  inputs[10].steer = -0.0f;
  inputs[11].steer = 0.37f;
  // The largest float below 1: storage that rounds steering to a coarser scale would turn it into
  // 1.
  inputs[12].steer = std::nextafter(1.0f, 0.0f);
  // A window's frames: lengths that wander, a stall, a pause at scale 0 and a slowed stretch.
  std::vector<ReplayFrame> times(inputs.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    // The first 1000 frames share one length; after that seven lengths from 0.0166 to 0.0172 take
    // turns, so no two neighbours are equal and runs cannot hide a mistake.
    times[i].dt = i < 1000 ? 1.0f / 60 : 0.0166f + 0.0001f * static_cast<float>(i % 7);
    if (i == 1500) times[i].dt = 0.25f;
    if (i >= 2000 && i < 2100) times[i].scale = 0;
    if (i >= 2100 && i < 2200) times[i].scale = 0.5f;
  }
  // One pose for six steps gives 500 poses. They start at z 90000, where neighbouring floats are
  // 1/128 apart, still finer than the 1/64 allowed in the comparison below.
  std::vector<ReplayPose> track;
  for (std::size_t i = 0; i < inputs.size() / 6; ++i)
    track.push_back({std::sin(static_cast<float>(i) * 0.05f) * 5.5f, static_cast<float>(i) * 11.3f + 90000.0f});
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReplayRecorder rec;
    rec.Reserve(static_cast<uint32_t>(inputs.size()));
    std::size_t next = 0;
    for (uint32_t step = 0; step < inputs.size(); ++step) {
      // Decide is not given a step, so the order of calls carries it: a decision must be entered
      // before the Add of its own step. The inner loop takes several decisions for one step, such
      // as the Continue and the Advert at 300.
      for (; next < c.decisions.size() && c.decisions[next].step == step; ++next)
        rec.Decide(c.decisions[next].kind, c.decisions[next].value);
      rec.Add(inputs[step], times[step].dt, times[step].scale);
      // Poses are due at steps 0, 6, 12 and so on up to 2994, which uses each of the 500 entries
      // of the track once.
      if (step % 6 == 0) rec.AddPose(track[step / 6]);
    }
    Replay r;
    r.seed = 0xFEEDFACE12345678ull;
    r.bike = 3;
    r.upgraded = true;
    r.mode = c.mode;
    r.mission = c.mission;
    r.day = c.day;
    r.summary = R"({"outcome":"Failed","score":2458})";
    // Words with all bits set and with only the top bit set would show a loss to 32 bits or a
    // mistaken sign.
    r.random = {1, 0xFFFFFFFFFFFFFFFFull, 3, 0x8000000000000000ull};
    r.physicsCarry = 0.013333333;
    // The autopilot is on in every mode but Mission, while missionDone below is the other way
    // round, so both flags are read back as true and as false over the cases.
    r.autopilot = c.mode != ReplayMode::Mission;
    r.autopilotSlips = r.autopilot ? 0.25f : 0;
    r.hints = kHintSteering | kHintCombo;
    r.advertFill = 2;
    r.level = 12;
    r.missionDone = c.mode == ReplayMode::Mission;
    // Finish hands over what was recorded and empties the recorder, so the comparisons below use r
    // and the source arrays, not rec.
    rec.Finish(r);
    EXPECT_EQ(rec.steps(), 0u) << "the recorder starts over after Finish";

    const std::vector<uint8_t> bytes = EncodeReplay(r);
    const ReplayRead read = DecodeReplay(bytes);
    ASSERT_TRUE(read.replay) << read.message;
    const Replay& back = *read.replay;
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.bike, 3);
    EXPECT_TRUE(back.upgraded);
    EXPECT_EQ(back.mode, c.mode);
    EXPECT_EQ(back.mission, c.mission);
    EXPECT_EQ(back.day, c.day);
    EXPECT_EQ(back.summary, r.summary);
    EXPECT_EQ(back.decisions, c.decisions);
    EXPECT_EQ(back.steps, inputs.size());
    EXPECT_EQ(back.random, r.random);
    EXPECT_EQ(back.physicsCarry, r.physicsCarry);
    EXPECT_EQ(back.autopilot, r.autopilot);
    EXPECT_EQ(back.autopilotSlips, r.autopilotSlips);
    EXPECT_EQ(back.hints, r.hints);
    EXPECT_EQ(back.advertFill, 2);
    EXPECT_EQ(back.level, 12);
    EXPECT_EQ(back.missionDone, r.missionDone);
    // The track comes back on its grid, within a grid step of what was ridden.
    ASSERT_EQ(back.poses.size(), track.size());
    // The poses in r were already put on the grid by the recorder, so they must match exactly;
    // only the ridden track may differ, by up to 1/64.
    EXPECT_EQ(back.poses, r.poses);
    for (std::size_t i = 0; i < track.size(); ++i) {
      ASSERT_NEAR(back.poses[i].x, track[i].x, 1.0f / 64) << "pose " << i;
      ASSERT_NEAR(back.poses[i].z, track[i].z, 1.0f / 64) << "pose " << i;
    }
    // Comparing the bytes also covers fields that have no check of their own above, provided the
    // encoder writes them.
    EXPECT_EQ(EncodeReplay(back), bytes) << "what is read writes back the same";

    ReplayCursor cursor(back);
    ReplayFrame frame;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      ASSERT_TRUE(cursor.Next(frame)) << "step " << i;
      const ReplayInput& in = frame.input;
      // Bits are compared because == holds -0.0f and 0.0f equal, which would let step 10 lose its
      // sign. ASSERT stops at the first wrong step instead of reporting thousands.
      ASSERT_EQ(std::bit_cast<uint32_t>(frame.dt), std::bit_cast<uint32_t>(times[i].dt)) << "step " << i;
      ASSERT_EQ(std::bit_cast<uint32_t>(frame.scale), std::bit_cast<uint32_t>(times[i].scale)) << "step " << i;
      ASSERT_EQ(std::bit_cast<uint32_t>(in.steer), std::bit_cast<uint32_t>(inputs[i].steer)) << "step " << i;
      ASSERT_EQ(in.throttle, inputs[i].throttle) << "step " << i;
      ASSERT_EQ(in.brake, inputs[i].brake) << "step " << i;
    }
    EXPECT_FALSE(cursor.Next(frame)) << "nothing after the last recorded step";
    // The cursor is already past its end here, so the lookup has to go by step and kind and not by
    // the cursor's position.
    for (const ReplayDecision& d : c.decisions) EXPECT_EQ(cursor.DecisionAt(d.step, d.kind), d.value);
    // No decision gives an empty result, which is different from a recorded 0, such as a declined
    // continue.
    EXPECT_FALSE(cursor.DecisionAt(1, Kind::Continue));
  }
}

// For scale: 3600 steering values as plain floats would alone take 14,400 bytes, so the 8000 limit
// holds only while repeated inputs are stored as runs. The window limit of 30000 leaves about 8
// bytes a frame.
TEST(ReplayFormat, AMinuteOfRidingTakesAFewKilobytes) {
  // 60 s of 1/60 s frames with the bike's track: fixed frames cost nothing
  // beyond their one run; a window's wandering frame lengths a few bytes each.
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window frames" : "fixed frames");
    ReplayRecorder rec;
    rec.Reserve(3600);
    const std::vector<ReplayInput> inputs = RiddenInputs(3600);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      // 7919 leaves 14 when divided by 17, so the length changes on every frame and passes through
      // all 17 values, from 0.0165 to 0.01682. This is the bad case for storing frame lengths as
      // runs.
      const float dt = window ? 0.0165f + 0.00002f * static_cast<float>((i * 7919) % 17) : 1.0f / 60;
      rec.Add(inputs[i], dt);
      if (i % 6 == 0) rec.AddPose({std::sin(static_cast<float>(i) * 0.01f) * 4.0f, static_cast<float>(i) * 0.6f});
    }
    Replay r;
    rec.Finish(r);
    EXPECT_LT(EncodeReplay(r).size(), window ? 30000u : 8000u);
  }
}

TEST(ReplayFormat, ChecksumIsTheStandardCrc32) {
  const std::string check = "123456789";
  // This is the published check value of CRC-32 for these nine digits; another polynomial, bit
  // order or final inversion would give a different one.
  EXPECT_EQ(Crc32({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
}

// A valid replay of 400 steps with default frame times and no poses or decisions, so tests can set
// their own. The default mission, index 2, is the one the refusal test keeps locked.
Replay SmallReplay(ReplayMode mode = ReplayMode::Mission, int mission = 2) {
  ReplayRecorder rec;
  for (const ReplayInput& in : RiddenInputs(400)) rec.Add(in);
  Replay r;
  r.seed = 7;
  r.mode = mode;
  r.mission = mission;
  if (mode == ReplayMode::Daily) r.day = {2027, 1, 3};
  rec.Finish(r);
  return r;
}

// Rewrites the checksum, so only the change itself is what the reader sees.
std::vector<uint8_t> Resealed(std::vector<uint8_t> b) {
  // The checksum is the last four bytes and covers everything before them. The input needs at
  // least four bytes, or the subtraction wraps around.
  b.resize(b.size() - 4);
  const uint32_t crc = Crc32(b);
  // The low byte goes first: 0xCBF43926 is written as 26 39 F4 CB.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return b;
}

// Each case spoils one thing in a good file, or reads it against a profile that may not ride it,
// and expects both the problem code and a piece of the message.
TEST(ReplayFormat, FilesThatAreNotAWholeReplayOfThisBuildAreRefusedWithTheirReason) {
  const std::vector<uint8_t> good = EncodeReplay(SmallReplay());
  ReplayProfile profile;
  profile.missionCount = 5;
  profile.missionOpen = {true, true, false, false, false};  // mission 3 (index 2) still locked
  profile.bikeCount = 4;
  ReplayProfile open = profile;
  // Most cases use this profile, so that a locked mission cannot be the reason for their refusal.
  open.missionOpen[2] = true;

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const ReplayProfile* profile;
    ReplayProblem problem;
    const char* says;
  };
  // Works on a copy, so good stays intact for the other cases and for the final check.
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  // Changes that are not resealed test the checksum, the length and the magic; resealed ones get
  // past the checksum to the check of their own field. A newer format is reported even when only 8
  // bytes remain, so the version is looked at before the length. The byte offsets are fixed
  // positions in the header and must move with its layout. Messages count from 1: index 40 is
  // reported as mission 41 and bike 9 as bike 10.
  const std::vector<Case> cases = {
      {"a damaged byte", with([](auto& b) { b[b.size() / 2] ^= 0x10; }), &open, ReplayProblem::Damaged, "damaged"},
      {"cut short", with([](auto& b) { b.resize(b.size() - 9); }), &open, ReplayProblem::Truncated, "cut short"},
      {"only a header's start", with([](auto& b) { b.resize(12); }), &open, ReplayProblem::Truncated, "cut short"},
      {"empty", {}, &open, ReplayProblem::Truncated, "cut short"},
      {"bytes after the end", with([](auto& b) { b.push_back(0); }), &open, ReplayProblem::Damaged, "damaged"},
      {"another file's magic", with([](auto& b) { b[0] = 'P'; b[1] = 'K'; }), &open, ReplayProblem::Foreign,
       "not a replay"},
      {"a newer format", Resealed(with([](auto& b) { b[4] = kReplayFormatVersion + 1; })), &open,
       ReplayProblem::Newer, "newer version"},
      {"the first format", Resealed(with([](auto& b) { b[4] = 1; })), &open, ReplayProblem::Older,
       "older version"},
      {"unknown race settings", Resealed(with([](auto& b) { b[68] = 7; })), &open, ReplayProblem::Damaged,
       "unknown race settings"},
      {"more frame times than frames", Resealed(with([](auto& b) { b[74] -= 1; })), &open, ReplayProblem::Damaged,
       "damaged"},
      {"a newer format cut short", with([](auto& b) { b[4] = kReplayFormatVersion + 1; b.resize(8); }), &open,
       ReplayProblem::Newer, "newer version"},
      {"other race rules", Resealed(with([](auto& b) { b[6] = kReplayRulesVersion + 1; })), &open,
       ReplayProblem::OtherRules, "rides differently"},
      {"an unknown race kind", Resealed(with([](auto& b) { b[59] = 9; })), &open, ReplayProblem::Damaged,
       "unknown race kind"},
      {"a locked mission", good, &profile, ReplayProblem::Locked, "mission 3, which is still locked"},
      {"a mission the game lacks", Resealed(with([](auto& b) { b[60] = 40; })), &open, ReplayProblem::UnknownMission,
       "mission 41, which this game does not have"},
      {"a bike the game lacks", Resealed(with([](auto& b) { b[56] = 9; })), &open, ReplayProblem::UnknownBike,
       "bike 10"},
      {"more steps than inputs", Resealed(with([](auto& b) { b[74] += 1; })), &open, ReplayProblem::Damaged,
       "do not add up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReplayRead r = DecodeReplay(c.bytes, *c.profile);
    EXPECT_FALSE(r.replay);
    EXPECT_EQ(r.problem, c.problem);
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
  }
  // The bytes are those of the locked case, so that refusal came from the profile alone.
  EXPECT_TRUE(DecodeReplay(good, open).replay) << "the same file reads once the mission is open";
  // Endless and the daily road are open to every profile.
  EXPECT_TRUE(DecodeReplay(EncodeReplay(SmallReplay(ReplayMode::Daily, 0)), profile).replay);
}

// The decisions a player takes by hand came with format 3: a format 2 file
// still reads (and writes back as it was), but may not hold them, and no
// format holds a kind it does not know.
TEST(ReplayFormat, ThePlayersOwnDecisionsAreReadOnlyWhereTheirFormatHasThem) {
  // Sets the format and decisions after Finish, past the recorder. The encoder writes even
  // combinations that are not allowed, which leaves the refusal to the reader under test.
  auto file = [](uint16_t format, std::vector<ReplayDecision> decisions) {
    Replay r = SmallReplay(ReplayMode::Endless, 0);
    r.format = format;
    r.decisions = std::move(decisions);
    return EncodeReplay(r);
  };
  const std::vector<ReplayDecision> old = {{10, Kind::Continue, 1}, {20, Kind::Advert, 0}};
  const std::vector<uint8_t> two = file(2, old);
  // Byte 4 holds the low byte of the format number, the same byte the refusal test changes.
  EXPECT_EQ(two[4], 2);
  const ReplayRead read = DecodeReplay(two);
  ASSERT_TRUE(read.replay) << read.message;
  EXPECT_EQ(read.replay->format, 2);
  EXPECT_EQ(read.replay->decisions, old);
  EXPECT_EQ(EncodeReplay(*read.replay), two) << "a format 2 file writes back as format 2";
  EXPECT_EQ(file(kReplayFormatVersion, {})[4], kReplayFormatVersion) << "a new recording is of this format";

  struct Case {
    const char* name;
    uint16_t format;
    ReplayDecision decision;
    bool reads;
  };
  // AdvertClosed may only be 1 and Popup 0 or 1, both from format 3 on. Each refused case breaks
  // just one of these rules or uses an unknown kind.
  const std::vector<Case> cases = {
      {"a hand close in format 3", 3, {20, Kind::AdvertClosed, 1}, true},
      {"a popup failed in format 3", 3, {30, Kind::Popup, 1}, true},
      {"a popup closed in format 3", 3, {30, Kind::Popup, 0}, true},
      {"a hand close in format 2", 2, {20, Kind::AdvertClosed, 1}, false},
      {"a popup answer in format 2", 2, {30, Kind::Popup, 1}, false},
      {"a hand close that did not close", 3, {20, Kind::AdvertClosed, 0}, false},
      {"a popup answer of another value", 3, {30, Kind::Popup, 2}, false},
      {"a kind no format has", 3, {30, static_cast<Kind>(5), 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ReplayDecision> decisions = old;
    // The added decision is at step 20 or 30, after the old ones at 10 and 20, so the list stays
    // in step order and a refusal can only come from the kind, value or format.
    decisions.push_back(c.decision);
    const ReplayRead r = DecodeReplay(file(c.format, decisions));
    EXPECT_EQ(r.replay.has_value(), c.reads) << r.message;
    if (c.reads) EXPECT_EQ(r.replay->decisions, decisions);
    else EXPECT_NE(r.message.find("a decision out of place"), std::string::npos) << r.message;
  }
}

TEST(ReplayFormat, NoCutAndNoFlippedBitReadsAsAReplay) {
  Replay r = SmallReplay(ReplayMode::Endless, 0);
  r.decisions = {{100, Kind::Continue, 1}, {100, Kind::Advert, 1}};
  r.summary = "{}";
  const std::vector<uint8_t> good = EncodeReplay(r);
  // Goes from no bytes at all up to one byte short; the full length is left out because that file
  // is valid.
  for (std::size_t n = 0; n < good.size(); ++n)
    ASSERT_FALSE(DecodeReplay(std::span(good).first(n)).replay) << "cut to " << n << " bytes";
  // Every single bit is flipped in turn, those of the stored checksum included. CRC-32 detects any
  // one-bit change, so fields need no protection of their own against it. The copy is made anew
  // each time, so flips do not add up.
  for (std::size_t i = 0; i < good.size(); ++i)
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<uint8_t> b = good;
      b[i] ^= static_cast<uint8_t>(1u << bit);
      ASSERT_FALSE(DecodeReplay(b).replay) << "byte " << i << " bit " << bit;
    }
}

TEST(ReplayStore, WritesWholeFilesIntoTheReplaysFolderAndReadsThemBack) {
  test::TempDir dir;
  const ReplayStore store(dir.path());
  EXPECT_EQ(store.folder(), dir.path() + "/replays");
  const std::vector<std::string> paths = {store.LastPath(), store.MissionBestPath(0), store.MissionBestPath(19),
                                          store.EndlessBestPath()};
  // Compares each pair once. Two equal paths would let one kind of best run overwrite another, or
  // the last race.
  for (std::size_t i = 0; i < paths.size(); ++i)
    for (std::size_t j = i + 1; j < paths.size(); ++j) EXPECT_NE(paths[i], paths[j]);

  std::string error;
  Replay first = SmallReplay();
  ASSERT_TRUE(store.Write(store.LastPath(), first, &error)) << error;
  Replay second = SmallReplay(ReplayMode::Endless, 0);
  second.seed = 99;
  ASSERT_TRUE(store.Write(store.LastPath(), second, &error)) << error;  // replaced as a whole
  const ReplayRead back = ReadReplayFile(store.LastPath());
  ASSERT_TRUE(back.replay) << back.message;
  EXPECT_EQ(back.replay->seed, 99u);
  EXPECT_EQ(back.replay->mode, ReplayMode::Endless);
  // Runs after a file has been written and then replaced, so leftovers of either write would show
  // up here.
  for (const auto& entry : std::filesystem::directory_iterator(store.folder()))
    EXPECT_EQ(entry.path().extension(), ".krpl") << "no temporary file is left: " << entry.path();

  // The last race always, a best run in its own place.
  ASSERT_TRUE(store.Keep(SmallReplay(ReplayMode::Mission, 4), true, &error)) << error;
  // The second argument says whether the run is a best one. Here it is false, so mission 5
  // replaces the last race but gets no best file, and the best of mission 4 stays as it was.
  ASSERT_TRUE(store.Keep(SmallReplay(ReplayMode::Mission, 5), false, &error)) << error;
  EXPECT_EQ(ReadReplayFile(store.LastPath()).replay->mission, 5);
  EXPECT_EQ(ReadReplayFile(store.MissionBestPath(4)).replay->mission, 4);
  EXPECT_FALSE(std::filesystem::exists(store.MissionBestPath(5)));
  ASSERT_TRUE(store.Keep(SmallReplay(ReplayMode::Daily, 0), true, &error)) << error;
  EXPECT_EQ(ReadReplayFile(store.LastPath()).replay->mode, ReplayMode::Daily);
  EXPECT_FALSE(std::filesystem::exists(store.EndlessBestPath())) << "a daily ride is not the Endless best";

  // Nothing has been written to this path, as the check above confirms, so it serves as the
  // missing file. That is Unreadable, unlike an empty file, which counts as Truncated.
  const ReplayRead missing = ReadReplayFile(store.EndlessBestPath());
  EXPECT_FALSE(missing.replay);
  EXPECT_EQ(missing.problem, ReplayProblem::Unreadable);
  EXPECT_NE(missing.message.find("cannot read replay"), std::string::npos) << missing.message;

  {
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before it is read below.
    std::ofstream(store.MissionBestPath(0), std::ios::binary) << "not a replay at all";
  }
  const ReplayRead foreign = ReadReplayFile(store.MissionBestPath(0));
  EXPECT_EQ(foreign.problem, ReplayProblem::Foreign);
  // DecodeReplay sees only bytes, so the path has to be added by ReadReplayFile.
  EXPECT_NE(foreign.message.find(store.MissionBestPath(0)), std::string::npos) << "the message names the file";
}

}  // namespace
}  // namespace kestrio
