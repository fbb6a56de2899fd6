/*
 * Turns live input into a script that replays it. While the game runs, Frame picks out what
 * changed in keys, pad controls and pointers and stores it stamped with a frame number. Script
 * later pairs presses with releases, makes one step of each pair, sorts the steps by start and
 * puts waits between them. It leaves the recorded state as it was, and whatever is still held is
 * closed at the current frame count.
 */
#include "app/InputRecorder.h"

#include <algorithm>
#include <cstdio>

#include "platform/InputFeed.h"
#include "platform/Log.h"
#include "app/CommandLine.h"
#include "app/InputScript.h"

namespace kestrio {

namespace {

// Four decimals are enough to get the frame back: one frame is written 0.0167, and 0.0167 * 60 =
// 1.002 rounds to 1 when the script is read. Trailing zeros go, then a bare point: 90 frames give
// 1.5 and 600 give 10, whose own zero is kept because the point stops the trimming.
std::string Seconds(int frames) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(frames) / kScriptFramesPerSecond);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string PointText(Vec2 p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "[%.6f, %.6f]", static_cast<double>(p.x), static_cast<double>(p.y));
  return buf;
}

// One step of the written script, placed at the frame it starts.
struct Written {
  int start = 0;
  int order = 0;
  std::string text;
};

}  // namespace

InputRecorder::InputRecorder() { events_.reserve(kCapacity); }

// The buffer never grows past the space reserved in the constructor: once full, changes are
// dropped, with one warning for the whole run. The frame count goes on, so the script keeps its
// full length.
void InputRecorder::Add(Kind kind, int code, Vec2 at) {
  if (events_.size() >= kCapacity) {
    if (!full_) log::Warn("input recording: the buffer is full, later input is not recorded");
    full_ = true;
    return;
  }
  events_.push_back({frames_, kind, static_cast<uint8_t>(code), at.x, at.y});
}

void InputRecorder::Frame(const Input& input, int width, int height) {
  // A size of zero keeps the last good one, so the divisions below never divide by zero.
  if (width > 0 && height > 0) {
    width_ = static_cast<float>(width);
    height_ = static_cast<float>(height);
  }
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    const Key key = static_cast<Key>(k);
    const bool pressed = input.GetKeyDown(key), released = input.GetKeyUp(key), held = input.GetKey(key);
    if (pressed && released && !held) Add(Kind::KeyTap, k, {});
    else if (pressed) Add(Kind::KeyDown, k, {});
    else if (released) Add(Kind::KeyUp, k, {});
  }
  // The controller as the race reads it: buttons, and the triggers and the
  // stick past their thresholds.
  const ControllerState& pad = input.controller();
  // Indexed by c below, so this order has to match the first four PadControl values.
  const ButtonState* buttons[] = {&pad.a, &pad.b, &pad.start, &pad.back};
  for (int c = 0; c < static_cast<int>(PadControl::Count); ++c) {
    const auto control = static_cast<PadControl>(c);
    // A pad that disconnects counts as letting go, so a trigger or stick held at that moment still
    // gets its PadUp.
    const bool held = pad.connected && PadControlHeld(pad, control);
    bool& was = padHeld_[static_cast<std::size_t>(c)];
    if (c < 4) {
      const ButtonState& b = *buttons[c];
      if (b.pressed && b.released && !b.held) Add(Kind::PadTap, c, {});
      else if (b.pressed) Add(Kind::PadDown, c, {});
      else if (b.released) Add(Kind::PadUp, c, {});
    } else if (held != was) {
      Add(held ? Kind::PadDown : Kind::PadUp, c, {});
    }
    was = held;
  }
  const auto& pointers = input.pointers();
  for (std::size_t i = 0; i < pointers.size(); ++i) {
    const Pointer& p = pointers[i];
    if (!p.active) continue;
    const Vec2 at{p.position.x / width_, p.position.y / height_};
    const int slot = static_cast<int>(i);
    if (p.pressed && p.released && !p.down) {
      Add(Kind::PointerTap, slot, at);
    } else if (p.pressed && p.released) {
      // Let go and down again within one frame: the replay presses again a frame later.
      Add(Kind::PointerUp, slot, at);
      Add(Kind::PointerDown, slot, at);
    } else if (p.pressed) {
      Add(Kind::PointerDown, slot, at);
    } else if (p.released) {
      Add(Kind::PointerUp, slot, at);
    } else if (p.down && (at.x != last_[i].x || at.y != last_[i].y)) {
      Add(Kind::PointerMove, slot, at);
    }
    last_[i] = at;
  }
  // Counted last, so the first frame's events carry 0 and frames_ is one past the latest event.
  ++frames_;
}

std::string InputRecorder::Script(const std::string& header) const {
  std::vector<Written> steps;
  const int end = frames_;  // keys and pointers still held are let go here
  auto add = [&steps](int start, std::string text) {
    steps.push_back({start, static_cast<int>(steps.size()), std::move(text)});
  };
  // Slot 0 is the mouse and gets no finger field; slot 1 becomes finger 0.
  auto finger = [](int slot) { return slot == 0 ? std::string() : ", \"finger\": " + std::to_string(slot - 1); };

  // Keys: down to up is one held key step, running alongside what follows.
  std::array<int, static_cast<int>(Key::Count)> keyDown;
  keyDown.fill(-1);
  auto keyStep = [&](int k, int from, int to) {
    std::string text = "{\"key\": \"" + std::string(KeyScriptName(static_cast<Key>(k))) + "\"";
    if (to > from) text += ", \"hold\": " + Seconds(to - from) + ", \"overlap\": true";
    add(from, text + "}");
  };
  std::array<int, static_cast<int>(PadControl::Count)> padDown;
  padDown.fill(-1);
  auto padStep = [&](int c, int from, int to) {
    std::string text = "{\"pad\": \"" + std::string(PadControlName(static_cast<PadControl>(c))) + "\"";
    if (to > from) text += ", \"hold\": " + Seconds(to - from) + ", \"overlap\": true";
    add(from, text + "}");
  };
  // Pointers: a press that stays put is a tap, one that moves a drag with a point per frame.
  struct Session {
    int start = -1;
    std::vector<Vec2> points;  // one a frame from the start
  };
  std::array<Session, Input::kMaxPointers> sessions;
  // points[i] is the position at frame start + i, so frames without a recorded move repeat the
  // last known point. Down at 10, moved at 12 and up at 15 gives three points by the move, two
  // repeats, then the release point: six points across five frames.
  auto pointerStep = [&](int slot, int upFrame, Vec2 upAt) {
    Session& s = sessions[static_cast<std::size_t>(slot)];
    while (static_cast<int>(s.points.size()) < upFrame - s.start) s.points.push_back(s.points.back());
    s.points.push_back(upAt);
    const bool still = std::all_of(s.points.begin(), s.points.end(),
                                   [&](Vec2 p) { return p.x == s.points[0].x && p.y == s.points[0].y; });
    std::string text;
    if (still) {
      text = "{\"tap\": " + PointText(s.points[0]) + ", \"hold\": " + Seconds(upFrame - s.start) + finger(slot) +
             ", \"overlap\": true}";
    } else {
      text = "{\"drag\": [";
      for (std::size_t i = 0; i < s.points.size(); ++i) text += (i ? ", " : "") + PointText(s.points[i]);
      text += "], \"seconds\": " + Seconds(upFrame - s.start) + finger(slot) + ", \"overlap\": true}";
    }
    add(s.start, text);
    s = Session{};
  };

  for (const Event& e : events_) {
    const Vec2 at{e.x, e.y};
    switch (e.kind) {
      case Kind::KeyTap: keyStep(e.code, e.frame, e.frame); break;
      case Kind::KeyDown: keyDown[e.code] = e.frame; break;
      case Kind::KeyUp:
        if (keyDown[e.code] >= 0) keyStep(e.code, keyDown[e.code], e.frame);
        keyDown[e.code] = -1;
        break;
      case Kind::PadTap: padStep(e.code, e.frame, e.frame); break;
      case Kind::PadDown: padDown[e.code] = e.frame; break;
      case Kind::PadUp:
        if (padDown[e.code] >= 0) padStep(e.code, padDown[e.code], e.frame);
        padDown[e.code] = -1;
        break;
      case Kind::PointerTap:
        // The 0 is written out because a tap without hold is read as one frame.
        add(e.frame, "{\"tap\": " + PointText(at) + ", \"hold\": 0" + finger(e.code) + "}");
        break;
      case Kind::PointerDown: {
        Session& s = sessions[e.code];
        s.start = e.frame;
        s.points.assign(1, at);
        break;
      }
      case Kind::PointerMove: {
        Session& s = sessions[e.code];
        // No press was recorded, as when the pointer was already down at the first frame.
        if (s.start < 0) break;
        while (static_cast<int>(s.points.size()) < e.frame - s.start) s.points.push_back(s.points.back());
        s.points.push_back(at);
        break;
      }
      case Kind::PointerUp:
        if (sessions[e.code].start >= 0) pointerStep(e.code, e.frame, at);
        break;
    }
  }
  // Closed at end, one frame past the last recorded, so even a press on the last frame holds for
  // one frame.
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    if (keyDown[static_cast<std::size_t>(k)] >= 0) keyStep(k, keyDown[static_cast<std::size_t>(k)], end);
  for (int c = 0; c < static_cast<int>(PadControl::Count); ++c)
    if (padDown[static_cast<std::size_t>(c)] >= 0) padStep(c, padDown[static_cast<std::size_t>(c)], end);
  for (std::size_t i = 0; i < sessions.size(); ++i)
    if (sessions[i].start >= 0) pointerStep(static_cast<int>(i), end, sessions[i].points.back());

  // Steps were added as they ended: a key held from frame 5 to 50 comes after a tap at 20 but has
  // to be written before it.
  std::stable_sort(steps.begin(), steps.end(), [](const Written& a, const Written& b) {
    return a.start != b.start ? a.start < b.start : a.order < b.order;
  });
  std::string out = header;
  int cursor = 0;
  for (const Written& w : steps) {
    // cursor follows the waits alone. Starts at 30 and 90 give waits of 0.5 and 1 second, and
    // steps sharing a start get none between them.
    if (w.start > cursor) out += "{\"wait\": " + Seconds(w.start - cursor) + "}\n";
    cursor = std::max(cursor, w.start);
    out += w.text + "\n";
  }
  // The replay ends with the last recorded frame.
  if (end - 1 > cursor) out += "{\"wait\": " + Seconds(end - 1 - cursor) + "}\n";
  return out;
}

bool InputRecorder::Write(const std::string& path, const std::string& header, std::string& error) const {
  const std::string text = Script(header);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose runs whether or not the write was whole, and its own failure counts, since buffered
  // bytes may be written out only then.
  if (std::fclose(f) != 0 || !ok) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// Both lines start with #, so the script reader skips them.
std::string RecordingHeader(const Options& opts, const InputRecorder& recorder) {
  return "# kestrio " KESTRIO_VERSION " input recording: " + std::to_string(recorder.frames()) +
         " frames of 1/60 s.\n# Replay it on the same starting save with: kestrio --input FILE --seed " +
         std::to_string(opts.seed) + " --size " + std::to_string(recorder.width()) + "x" +
         std::to_string(recorder.height()) + (opts.autopilot ? " --autopilot" : "") + " [--headless]\n";
}

}  // namespace kestrio
