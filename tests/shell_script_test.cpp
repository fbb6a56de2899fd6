// Input scripts: the format's parser and its faults, the options, and the
// recorder and the player agreeing frame for frame (a recorded session,
// played back, gives the game the same input on the same frames).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/InputFeed.h"
#include "app/CommandLine.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/ScriptedInput.h"

namespace kestrio {
namespace {

// One script holds every step kind, and the parsed steps are checked one by one. Seconds come back
// as frames at 60 a second: a wait of 1.5 is 90 frames, a hold of 0.8 is 48, a drag of 0.3 is 18
// and a pad hold of 2 is 120.
TEST(InputScript, ReadsEveryStepKind) {
  const char* text =
      "# a comment, then a blank line\n"
      "\n"
      "{\"wait\": 1.5}\n"
      "{\"press\": \"loadLevelButton\"}\n"
      "{\"key\": \"Escape\"}\n"
      "{\"key\": \"left\", \"hold\": 0.8, \"overlap\": true}\r\n"
      "{\"tap\": [0.5, 0.9]}\n"
      "{\"drag\": [[0.7, 0.5], [0.3, 0.5]], \"seconds\": 0.3, \"finger\": 2}\n"
      "{\"expect\": \"playerBalance\", \"text\": \"328\"}\n"
      "{\"expect\": \"playerBalance\", \"contains\": \"32\"}\n"
      "{\"screenshot\": \"end.png\"}\n"
      "{\"pad\": \"RightTrigger\", \"hold\": 2, \"overlap\": true}\n"
      "{\"key\": \"Return\"}";  // no newline at the end
  InputScript s;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text, s, error)) << error;
  ASSERT_EQ(s.steps.size(), 11u);
  const auto& st = s.steps;
  EXPECT_EQ(st[0].kind, StepKind::Wait);
  EXPECT_EQ(st[0].frames, 90);
  EXPECT_EQ(st[0].line, 3);
  EXPECT_EQ(st[1].kind, StepKind::Press);
  EXPECT_EQ(st[1].name, "loadLevelButton");
  // No finger was named on this line; -1 stands for that, as 0 and up could be real finger
  // numbers.
  EXPECT_EQ(st[1].finger, -1);
  EXPECT_EQ(st[2].key, Key::Escape);
  // A key without a hold gets 0 frames, meaning down and up within one frame, unlike the tap
  // below.
  EXPECT_EQ(st[2].frames, 0);
  EXPECT_EQ(st[3].key, Key::Left);  // SDL names are case-insensitive
  EXPECT_EQ(st[3].frames, 48);
  // This step's line ends in a carriage return and newline, so the last field before such an
  // ending must still be read.
  EXPECT_TRUE(st[3].overlap);
  EXPECT_EQ(st[4].kind, StepKind::Tap);
  EXPECT_EQ(st[4].frames, 1);  // a tap is held for one frame unless it says otherwise
  EXPECT_FLOAT_EQ(st[4].points[0].y, 0.9f);
  EXPECT_EQ(st[5].kind, StepKind::Drag);
  EXPECT_EQ(st[5].points.size(), 2u);
  EXPECT_EQ(st[5].frames, 18);
  EXPECT_EQ(st[5].finger, 2);
  // The flag keeps which of the two fields an expect step used: false for "text", true for
  // "contains".
  EXPECT_FALSE(st[6].contains);
  EXPECT_EQ(st[6].text, "328");
  EXPECT_TRUE(st[7].contains);
  EXPECT_EQ(st[8].kind, StepKind::Screenshot);
  EXPECT_EQ(st[8].name, "end.png");
  EXPECT_EQ(st[9].kind, StepKind::Pad);
  EXPECT_EQ(st[9].pad, PadControl::RightTrigger);
  EXPECT_EQ(st[9].frames, 120);
  EXPECT_EQ(st[10].key, Key::Enter);
  EXPECT_EQ(st[10].line, 13);
}

// Each bad line must be refused with its line number and a message that names the fault, so a
// script's writer can find it.
TEST(InputScript, MalformedLinesNameTheLineAndTheFault) {
  struct Case {
    const char* line;
    const char* fault;
  };
  // Which fields are allowed depends on the step: "hold" suits a key but not a press, "finger"
  // suits a tap but not a pad. The last rows are about numbers: 1e999 and -1e400 do not fit a
  // double, and JSON forbids the leading zero in 01.
  const Case cases[] = {
      {"{\"wait\": 1", "not a JSON object"},
      {"wait 1", "not a JSON object"},
      {"[1, 2]", "one JSON object"},
      {"{}", "no step"},
      {"{\"wait\": 1, \"press\": \"x\"}", "more than one step"},
      {"{\"wait\": -1}", "seconds from 0"},
      {"{\"wait\": \"soon\"}", "needs a number of seconds"},
      {"{\"press\": \"\"}", "needs a name"},
      {"{\"press\": \"x\", \"hold\": 1}", "unknown field \"hold\""},
      {"{\"key\": \"NoSuchKey\"}", "unknown key \"NoSuchKey\""},
      {"{\"key\": \"Up\", \"hlod\": 1}", "unknown field \"hlod\""},
      {"{\"pad\": \"Z\"}", "unknown pad control \"Z\""},
      {"{\"pad\": \"A\", \"finger\": 1}", "unknown field \"finger\""},
      {"{\"tap\": [1.5, 0.5]}", "fractions of the window"},
      {"{\"tap\": [0.5]}", "points as [x, y]"},
      {"{\"tap\": [0.5, 0.5], \"finger\": 12}", "finger"},
      {"{\"drag\": [[0.5, 0.5]]}", "two or more points"},
      {"{\"drag\": [[0, 0], [1, 1]], \"seconds\": 0}", "at least one frame"},
      {"{\"expect\": \"reward\"}", "one of \"text\" or \"contains\""},
      {"{\"expect\": \"reward\", \"text\": \"1\", \"contains\": \"1\"}", "one of \"text\" or \"contains\""},
      {"{\"expect\": \"reward\", \"text\": 328}", "needs a string"},
      {"{\"tap\": [0.5, 0.5], \"overlap\": 1}", "true or false"},
      {"{\"wait\": 1e999}", "a number out of range"},
      {"{\"tap\": [-1e400, 0.5]}", "a number out of range"},
      {"{\"wait\": 01}", "not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InputScript s;
    std::string error;
    // The bad line sits third, between good ones, so a parser that always blamed the first or the
    // last line would be caught.
    const std::string text = std::string("# first\n{\"wait\": 1}\n") + c.line + "\n{\"wait\": 1}\n";
    EXPECT_FALSE(ParseInputScript(text, s, error));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(error.rfind("3: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  InputScript s;
  std::string error;
  // A file that cannot be opened has no line to blame; the error must carry its path instead.
  EXPECT_FALSE(LoadInputScript("/nonexistent/script.jsonl", s, error));
  EXPECT_NE(error.find("/nonexistent/script.jsonl"), std::string::npos);
}

// Scripts store keys by name, so a name that is unknown to the parser or shared by two keys would
// replay as the wrong input. Walking up to Key::Count covers a newly added key without a change
// here.
TEST(InputScript, KeyNamesReadBackAsTheSameKey) {
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    const Key key = static_cast<Key>(k);
    // Count is no real key: a lookup that reports success without setting the result fails the
    // comparison below.
    Key back = Key::Count;
    ASSERT_TRUE(KeyFromName(KeyScriptName(key), back)) << KeyScriptName(key);
    EXPECT_EQ(back, key) << KeyScriptName(key);
  }
}

TEST(InputScript, BackToBackStepsLetGoAFrameBeforePressingAgain) {
  // Pressed again in the frame it was let go, a key or pointer would merge
  // with its release: the game would see one press, a recording one step.
  Engine engine;
  InputScript script;
  std::string error;
  ASSERT_TRUE(ParseInputScript("{\"key\": \"P\"}\n{\"key\": \"P\"}\n{\"key\": \"Q\"}\n"
                               "{\"tap\": [0.5, 0.5], \"hold\": 0}\n{\"tap\": [0.5, 0.5], \"hold\": 0}\n"
                               "{\"pad\": \"Start\"}\n{\"pad\": \"Start\"}\n",
                               script, error))
      << error;
  ScriptedInput player(std::move(script));
  Input in;
  DirectInputSink sink(in, engine.device());
  std::vector<std::string> frames;
  // Ten frames are a cap in case the player never finishes. BeginFrame comes first, so the presses
  // read afterwards are those the player made in this frame.
  for (int f = 0; f < 10; ++f) {
    in.BeginFrame();
    const auto status = player.BeforeFrame(engine, sink, 100, 100);
    std::string seen;
    if (in.GetKeyDown(Key::P)) seen += "P";
    if (in.GetKeyDown(Key::Q)) seen += "Q";
    if (in.mouse().pressed) seen += "tap";
    if (in.controller().start.pressed) seen += "start";
    // Stored before the check for the end, because the finishing frame can carry input too. A
    // frame with no press adds an empty string, so a needless pause also fails the test.
    frames.push_back(seen);
    if (status == ScriptedInput::Status::Finished) break;
  }
  // Only a repeat of the same control waits. Frame 0 has the first P; frame 1 the second P, with Q
  // and the first tap beside it; frame 2 the second tap and the first Start; frame 3 the second
  // Start.
  const std::vector<std::string> expected = {"P", "PQtap", "tapstart", "start"};
  EXPECT_EQ(frames, expected);
}

TEST(InputScript, Options) {
  ParseResult r = ParseCommandLine({"--headless", "--input", "a.jsonl", "--list-widgets"});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.options.input, "a.jsonl");
  EXPECT_TRUE(r.options.listWidgets);
  r = ParseCommandLine({"--input=a.jsonl", "--record-input=b.jsonl"});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.options.recordInput, "b.jsonl");
  // Each row is a set of arguments and a part of the error it must give. A missing value and an
  // empty one are told apart, and playing and recording the same file is refused because the
  // recording would replace the script.
  const std::pair<std::vector<std::string>, const char*> bad[] = {
      {{"--input"}, "needs a value"},
      {{"--input="}, "needs a file name"},
      {{"--list-widgets"}, "--list-widgets needs --input"},
      {{"--list-widgets=yes", "--input", "a"}, "takes no value"},
      {{"--headless", "--record-input", "r.jsonl"}, "in the window"},
      {{"--input", "a", "--record-input", "a"}, "cannot overwrite"},
  };
  for (const auto& [args, message] : bad) {
    SCOPED_TRACE(message);
    EXPECT_NE(ParseCommandLine(args).error.find(message), std::string::npos) << ParseCommandLine(args).error;
  }
}

// What a frame's input looks like to the game: keys held and their edges,
// pointers down and where.
struct FrameInput {
  // The pad list mixes two things: the indexes of the held controls, then always four edge codes.
  // The lists "down" and "at" run in parallel, one entry for each pointer.
  std::vector<int> held, pressed, released, pad;
  std::vector<int> down;
  std::vector<Vec2> at;
  bool operator==(const FrameInput&) const = default;
};

FrameInput Snapshot(const Input& in) {
  FrameInput f;
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    if (in.GetKey(static_cast<Key>(k))) f.held.push_back(k);
    if (in.GetKeyDown(static_cast<Key>(k))) f.pressed.push_back(k);
    if (in.GetKeyUp(static_cast<Key>(k))) f.released.push_back(k);
  }
  const ControllerState& c = in.controller();
  for (int k = 0; k < static_cast<int>(PadControl::Count); ++k)
    if (c.connected && PadControlHeld(c, static_cast<PadControl>(k))) f.pad.push_back(k);
  // The edges are added as 1 for pressed plus 2 for released, in a fixed order. A button tapped
  // within one frame gives 3, though it is no longer held when the frame is read.
  for (const ButtonState* b : {&c.a, &c.b, &c.start, &c.back}) f.pad.push_back(b->pressed + 2 * b->released);
  for (const Pointer& p : in.pointers()) {
    // A finger is kept through the frame it lifts in, then dropped; the mouse stays while active
    // even with no button down, so its resting position is compared as well.
    if (!p.active || (!p.down && !p.released && p.id != Pointer::kMouse)) continue;
    // Three bits: 1 down, 2 pressed, 4 released. A click's first frame is 3, a held one 1, its
    // release 4, and a click that begins and ends in one frame 6.
    f.down.push_back(p.down + 2 * p.pressed + 4 * p.released);
    f.at.push_back(p.position);
  }
  return f;
}

// Snapshots are compared as this text, so a failure shows both sides. The stream's default of six
// significant digits also absorbs the tiny rounding of positions that went through window
// fractions.
std::string Describe(const FrameInput& f) {
  std::ostringstream s;
  s << "held";
  for (int k : f.held) s << ' ' << KeyName(static_cast<Key>(k));
  s << " pressed";
  for (int k : f.pressed) s << ' ' << KeyName(static_cast<Key>(k));
  s << " released";
  for (int k : f.released) s << ' ' << KeyName(static_cast<Key>(k));
  s << " pad";
  for (int k : f.pad) s << ' ' << k;
  s << " pointers";
  for (std::size_t i = 0; i < f.down.size(); ++i) s << ' ' << f.down[i] << '@' << f.at[i].x << ',' << f.at[i].y;
  return s.str();
}

TEST(InputScript, ARecordedSessionReplaysFrameForFrame) {
  constexpr int kW = 1280, kH = 720, kFrames = 200;
  Engine engine;
  DeviceState& device = engine.device();
  // A session: keys held across each other, a key tapped within one frame,
  // a mouse click, a mouse drag, a finger held while the mouse moves, a pad.
  Input original;
  std::vector<FrameInput> played;
  InputRecorder recorder;
  // Each frame applies its events first, then hands the same finished input to the recorder and to
  // Snapshot; recording earlier would miss that frame's events.
  for (int f = 0; f < kFrames; ++f) {
    original.BeginFrame();
    if (f == 3) original.SetKey(Key::Up, true);
    if (f == 20) original.SetKey(Key::Left, true);
    if (f == 31) original.SetKey(Key::Left, false);
    if (f == 40) { original.SetKey(Key::P, true); original.SetKey(Key::P, false); }
    if (f == 50) { original.MoveMouse({640, 360}); original.SetMouseButton(true); }
    if (f == 52) original.SetMouseButton(false);
    if (f == 60) { original.MoveMouse({100, 600}); original.SetMouseButton(true); }
    // The drag moves on every frame, from 137,597 at frame 61 to 618,558 at frame 74, so the
    // replay must match the whole path and not just its ends.
    if (f > 60 && f < 75) original.MoveMouse({100.0f + 37 * (f - 60), 600.0f - 3 * (f - 60)});
    if (f == 75) original.SetMouseButton(false);
    if (f == 80) original.TouchDown(7, {1200.5f, 650.25f});
    if (f == 90) { original.MoveMouse({10, 10}); original.SetMouseButton(true); original.SetMouseButton(false); }
    if (f == 120) original.TouchUp(7, {1200.5f, 650.25f});
    if (f == 150) original.SetKey(Key::Up, false);
    // A controller: a held button, a trigger part-way in, a button tapped within one frame.
    ControllerState& pad = original.mutableController();
    if (f == 10) pad.connected = true;
    if (f == 12) original.SetControllerButton(pad.a, true);
    if (f == 33) original.SetControllerButton(pad.a, false);
    // Snapshot notes only whether a control counts as held, so the replay has to match when the
    // trigger goes in and out, not the value 0.6.
    if (f == 100) pad.rightTrigger = 0.6f;
    if (f == 130) pad.rightTrigger = 0.1f;
    if (f == 140) { original.SetControllerButton(pad.start, true); original.SetControllerButton(pad.start, false); }
    recorder.Frame(original, kW, kH);
    played.push_back(Snapshot(original));
  }
  const std::string text = recorder.Script("# test\n");
  InputScript script;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text, script, error)) << error << "\n" << text;

  Input replay;
  DirectInputSink sink(replay, device);
  ScriptedInput player(std::move(script));
  int frame = 0;
  // Five spare frames let a replay that runs late show up as a wrong count below; they have no
  // recorded frame to compare with.
  for (; frame < kFrames + 5; ++frame) {
    replay.BeginFrame();
    // The window size must be the one given to the recorder, since scripts hold positions as
    // fractions: 640,360 is 0.5,0.5 here.
    const ScriptedInput::Status status = player.BeforeFrame(engine, sink, kW, kH);
    ASSERT_NE(status, ScriptedInput::Status::Failed) << player.failure();
    if (frame < kFrames) {
      // Fingers take the script's number: compare where and how they are held.
      EXPECT_EQ(Describe(Snapshot(replay)), Describe(played[static_cast<std::size_t>(frame)])) << "frame " << frame << "\n"
                                                                                              << text;
    }
    if (status == ScriptedInput::Status::Finished) break;
  }
  // The last event is at frame 150, so the script must also carry the idle frames up to 199. A
  // player that never finishes leaves the count at 205.
  EXPECT_EQ(frame, kFrames - 1) << "the replay ends with the last recorded frame\n" << text;
}

}  // namespace
}  // namespace kestrio
