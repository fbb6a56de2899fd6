/*
 * Reads an input script, one JSON object per line, into a list of steps with times already turned
 * into frames. ParseInputScript splits the text and hands each line to ParseStep, whose small
 * readers check one field each and throw a Fault at the first thing wrong. The parser catches it,
 * adds the line number and gives up, and LoadInputScript puts the file path in front. A bad script
 * thus reaches callers as false and a message.
 */
#include "app/InputScript.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>


namespace kestrio {

namespace {

using nlohmann::json;

// The bound also keeps frame counts well inside an int: 86400 * 60 is 5184000.
constexpr double kLongestSeconds = 24 * 3600;  // a day of game time: anything longer is a typo

// Thrown by the readers below without a line number, which only ParseInputScript knows.
struct Fault {
  std::string what;
};

double Seconds(const json& v, const char* field) {
  if (!v.is_number()) throw Fault{std::string("\"") + field + "\" needs a number of seconds"};
  const double s = v.get<double>();
  if (!std::isfinite(s) || s < 0 || s > kLongestSeconds)
    throw Fault{std::string("\"") + field + "\" needs seconds from 0 to 86400"};
  return s;
}

Vec2 Point(const json& v, const char* field) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    throw Fault{std::string("\"") + field + "\" needs points as [x, y]"};
  const double x = v[0].get<double>(), y = v[1].get<double>();
  // Both edges count as inside the window. The test is negated so that NaN would be refused as
  // well.
  if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1))
    throw Fault{std::string("\"") + field + "\" points are fractions of the window, 0 to 1"};
  return {static_cast<float>(x), static_cast<float>(y)};
}

std::string Name(const json& v, const char* field) {
  if (!v.is_string() || v.get<std::string>().empty()) throw Fault{std::string("\"") + field + "\" needs a name"};
  return v.get<std::string>();
}

// Every member must be one the step knows: a typo must not pass silently.
void OnlyFields(const json& o, std::initializer_list<const char*> allowed) {
  for (auto it = o.begin(); it != o.end(); ++it) {
    bool known = false;
    for (const char* a : allowed) known = known || it.key() == a;
    if (!known) throw Fault{"unknown field \"" + it.key() + "\""};
  }
}

// The flags say which of the two fields this kind of step takes. A field left out keeps the
// default in ScriptStep.
void Common(const json& o, ScriptStep& s, bool finger, bool overlap) {
  if (finger && o.contains("finger")) {
    const json& f = o["finger"];
    // The type is tested before the value is read, so 1.0 is refused as well as 10.
    if (!f.is_number_integer() || f.get<long long>() < 0 || f.get<long long>() > 9)
      throw Fault{"\"finger\" needs a whole number from 0 to 9"};
    s.finger = static_cast<int>(f.get<long long>());
  }
  if (overlap && o.contains("overlap")) {
    if (!o["overlap"].is_boolean()) throw Fault{"\"overlap\" needs true or false"};
    s.overlap = o["overlap"].get<bool>();
  }
}

ScriptStep ParseStep(const json& o) {
  if (!o.is_object()) throw Fault{"a step is one JSON object, such as {\"wait\": 1}"};
  ScriptStep s;
  int actions = 0;
  // Each name present adds one, so a line with both tap and key counts 2 and one with just hold
  // counts 0. Both are refused, which lets the chain below take the first match.
  for (const char* a : {"wait", "press", "key", "pad", "tap", "drag", "expect", "screenshot"}) actions += o.contains(a);
  if (actions != 1)
    throw Fault{actions == 0 ? "no step: use one of wait, press, key, pad, tap, drag, expect, screenshot"
                             : "more than one step on the line"};
  if (o.contains("wait")) {
    OnlyFields(o, {"wait"});
    s.kind = StepKind::Wait;
    s.frames = SecondsToFrames(Seconds(o["wait"], "wait"));
  } else if (o.contains("press")) {
    OnlyFields(o, {"press", "finger"});
    s.kind = StepKind::Press;
    s.name = Name(o["press"], "press");
    Common(o, s, true, false);
  } else if (o.contains("key")) {
    OnlyFields(o, {"key", "hold", "overlap"});
    s.kind = StepKind::Key;
    const std::string name = Name(o["key"], "key");
    if (!KeyFromName(name, s.key)) throw Fault{"unknown key \"" + name + "\" (SDL key names: Escape, Left, Return, A, ...)"};
    // 0 frames when hold is absent; a tap below defaults to 1 instead.
    s.frames = o.contains("hold") ? SecondsToFrames(Seconds(o["hold"], "hold")) : 0;
    Common(o, s, false, true);
  } else if (o.contains("pad")) {
    OnlyFields(o, {"pad", "hold", "overlap"});
    s.kind = StepKind::Pad;
    const std::string name = Name(o["pad"], "pad");
    if (!PadControlFromName(name, s.pad))
      throw Fault{"unknown pad control \"" + name +
                  "\" (A, B, Start, Back, LeftTrigger, RightTrigger, StickLeft, StickRight, StickUp, StickDown)"};
    s.frames = o.contains("hold") ? SecondsToFrames(Seconds(o["hold"], "hold")) : 0;
    Common(o, s, false, true);
  } else if (o.contains("tap")) {
    OnlyFields(o, {"tap", "hold", "finger", "overlap"});
    s.kind = StepKind::Tap;
    s.points.push_back(Point(o["tap"], "tap"));
    s.frames = o.contains("hold") ? SecondsToFrames(Seconds(o["hold"], "hold")) : 1;
    Common(o, s, true, true);
  } else if (o.contains("drag")) {
    OnlyFields(o, {"drag", "seconds", "finger", "overlap"});
    s.kind = StepKind::Drag;
    const json& d = o["drag"];
    if (!d.is_array() || d.size() < 2) throw Fault{"\"drag\" needs two or more points [[x, y], [x, y], ...]"};
    for (const json& p : d) s.points.push_back(Point(p, "drag"));
    // The default of 0.3 seconds is 18 frames. A given time under half a frame, such as 0.008
    // (0.48 frames), rounds to 0 and is refused.
    s.frames = SecondsToFrames(o.contains("seconds") ? Seconds(o["seconds"], "seconds") : 0.3);
    if (s.frames < 1) throw Fault{"a drag takes at least one frame (\"seconds\" of 1/60 or more)"};
    Common(o, s, true, true);
  } else if (o.contains("expect")) {
    OnlyFields(o, {"expect", "text", "contains"});
    s.kind = StepKind::Expect;
    s.name = Name(o["expect"], "expect");
    const bool exact = o.contains("text"), part = o.contains("contains");
    if (exact == part) throw Fault{"\"expect\" needs one of \"text\" or \"contains\""};
    const json& t = o[exact ? "text" : "contains"];
    if (!t.is_string()) throw Fault{std::string("\"") + (exact ? "text" : "contains") + "\" needs a string"};
    s.text = t.get<std::string>();
    s.contains = part;
  } else {
    OnlyFields(o, {"screenshot"});
    s.kind = StepKind::Screenshot;
    s.name = Name(o["screenshot"], "screenshot");
  }
  return s;
}

}  // namespace

// Rounds to the nearest frame, so shortened decimals still land on the frame they stand for:
// 0.3333 seconds is 19.998 frames and gives 20, where cutting off would give 19.
int SecondsToFrames(double seconds) {
  return static_cast<int>(std::llround(seconds * kScriptFramesPerSecond));
}

// Stops at the first fault. out.steps then still holds the steps read before it, so use them only
// when this returns true.
bool ParseInputScript(std::string_view text, InputScript& out, std::string& error) {
  out.steps.clear();
  int lineNo = 0;
  std::size_t at = 0;
  // An empty text gives one blank line and no steps, which counts as a valid script.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    // Skipped lines are counted already, so the numbers in messages match an editor's.
    if (first == std::string_view::npos || line[first] == '#') continue;
    try {
      const json o = json::parse(line);
      ScriptStep s = ParseStep(o);
      s.line = lineNo;
      out.steps.push_back(std::move(s));
    } catch (const json::parse_error&) {
      // parse_error derives from json::exception, so its handler has to come first. The quoted
      // line is cut to 80 bytes.
      error = std::to_string(lineNo) + ": not a JSON object: " + std::string(line.substr(0, 80));
      return false;
    } catch (const json::exception&) {
      // The reader refuses a number no double holds (1e999) with an error of its own.
      error = std::to_string(lineNo) + ": a number out of range: " + std::string(line.substr(0, 80));
      return false;
    } catch (const Fault& f) {
      error = std::to_string(lineNo) + ": " + f.what;
      return false;
    }
    if (end == text.size()) break;
  }
  return true;
}

bool LoadInputScript(const std::string& path, InputScript& out, std::string& error) {
  out.file = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the input script";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseInputScript(text.str(), out, error)) {
    // Joins to a form such as path:3: message, as the error already starts with the line number.
    error = path + ":" + error;
    return false;
  }
  return true;
}

// Runs the full load and throws the steps away, so it accepts exactly what LoadInputScript
// accepts.
bool CheckInputScript(const std::string& path, std::string& error) {
  InputScript script;
  return LoadInputScript(path, script, error);
}

}  // namespace kestrio
