/*
 * Turns a parsed input script into key, pad and pointer events, frame by frame. BeforeFrame first
 * advances the actions already held down, then runs script steps through RunCurrent until one has
 * to wait. Keys, pads, taps and drags occupy slots in actions_, so an overlapping step can stay
 * held while later steps run; presses and expectations look widgets up through query_ instead.
 * Time is counted in frame_, which rises by one per call, so BeforeFrame must be called exactly
 * once per game frame.
 */
#include "app/ScriptedInput.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/InputFeed.h"
#include "platform/ui/UiText.h"

namespace kestrio {

void DirectInputSink::KeyChange(Key key, bool down) { FeedKey(input_, device_, key, down); }

void DirectInputSink::PadChange(PadControl control, bool down) { FeedPad(input_, device_, control, down); }

void DirectInputSink::PointerChange(int finger, PointerPhase phase, Vec2 pixels) {
  if (finger < 0) {
    // Mouse events arrive in whole pixels from the window: the same here.
    input_.MoveMouse({std::round(pixels.x), std::round(pixels.y)});
    // The button changes after the move, so a press or release lands at the new position.
    if (phase != PointerPhase::Move) input_.SetMouseButton(phase == PointerPhase::Down);
    return;
  }
  switch (phase) {
    case PointerPhase::Down: input_.TouchDown(finger, pixels); break;
    case PointerPhase::Move: input_.TouchMove(finger, pixels); break;
    case PointerPhase::Up: input_.TouchUp(finger, pixels); break;
  }
}

ScriptedInput::ScriptedInput(InputScript script) : script_(std::move(script)) { list_.reserve(64); }

bool ScriptedInput::PointerBusy(int finger) const {
  // Fingers run from -1 (the mouse) to 9, shifted by one to index the 11 entries.
  if (frame_ < pointerFree_[static_cast<std::size_t>(finger + 1)]) return true;
  if (pressDown_ && current_ && current_->finger == finger) return true;
  for (const Action& a : actions_)
    if (a.live && (a.step->kind == StepKind::Tap || a.step->kind == StepKind::Drag) && a.step->finger == finger)
      return true;
  return false;
}

Vec2 ScriptedInput::DragPoint(const ScriptStep& s, int frame) const {
  // The points are spread evenly over the drag's frames; in whole numbers so
  // a recorded drag (a point a frame) lands on its points exactly.
  const long long segments = static_cast<long long>(s.points.size()) - 1;
  // Advance asks only for 0 < frame < s.frames, so the divisor is never zero. With 3 points over 4
  // frames, frame 1 gives at = 2, which is halfway along segment 0; frame 2 gives at = 4, which is
  // exactly point 1.
  const long long at = frame * segments;
  const auto i = static_cast<std::size_t>(at / s.frames);
  if (i >= static_cast<std::size_t>(segments)) return s.points.back();
  const float f = static_cast<float>(at % s.frames) / static_cast<float>(s.frames);
  const Vec2 a = s.points[i], b = s.points[i + 1];
  return f == 0 ? a : a + (b - a) * f;
}

void ScriptedInput::Advance(Action& a, InputSink& sink) {
  const ScriptStep& s = *a.step;
  // k is the action's age in frames. A key held for 3 frames from frame 10 goes down at 10, up at
  // 13 and may go down again from 14; with 0 frames it goes down and up in the same call.
  const int k = frame_ - a.startFrame;
  switch (s.kind) {
    case StepKind::Key:
      if (k == 0) sink.KeyChange(s.key, true);
      if (k >= s.frames) {
        sink.KeyChange(s.key, false);
        keyFree_[static_cast<std::size_t>(s.key)] = frame_ + 1;
        a.live = false;
      }
      break;
    case StepKind::Pad:
      if (k == 0) sink.PadChange(s.pad, true);
      if (k >= s.frames) {
        sink.PadChange(s.pad, false);
        padFree_[static_cast<std::size_t>(s.pad)] = frame_ + 1;
        a.live = false;
      }
      break;
    case StepKind::Tap:
      if (k == 0) sink.PointerChange(s.finger, PointerPhase::Down, Pixels(s.points[0]));
      if (k >= s.frames) {
        sink.PointerChange(s.finger, PointerPhase::Up, Pixels(s.points[0]));
        pointerFree_[static_cast<std::size_t>(s.finger + 1)] = frame_ + 1;
        a.live = false;
      }
      break;
    case StepKind::Drag:
      if (k == 0) {
        sink.PointerChange(s.finger, PointerPhase::Down, Pixels(s.points[0]));
      } else if (k < s.frames) {
        sink.PointerChange(s.finger, PointerPhase::Move, Pixels(DragPoint(s, k)));
      } else {
        sink.PointerChange(s.finger, PointerPhase::Up, Pixels(s.points.back()));
        pointerFree_[static_cast<std::size_t>(s.finger + 1)] = frame_ + 1;
        a.live = false;
      }
      break;
    default:
      a.live = false;
      break;
  }
}

ScriptedInput::Action* ScriptedInput::StartAction(const ScriptStep& s, InputSink& sink) {
  // A free slot is reused; the array never moves, so the returned pointer stays valid. The first
  // Advance happens here, because BeforeFrame has already passed over the running actions. A key
  // step of 0 frames is therefore over on return.
  for (Action& a : actions_)
    if (!a.live) {
      a.step = &s;
      a.startFrame = frame_;
      a.live = true;
      Advance(a, sink);
      return &a;
    }
  return nullptr;
}

std::string ScriptedInput::ShownNames() const {
  // Reads the tree as query_ last refreshed it, so callers refresh first.
  std::vector<UiWidgetInfo> list;
  query_.ListInteractable(list);
  std::string names;
  for (const UiWidgetInfo& w : list) {
    if (!names.empty()) names += ", ";
    names += w.name;
  }
  return names.empty() ? "nothing" : names;
}

std::string ScriptedInput::Where(const ScriptStep& s) const { return script_.file + ":" + std::to_string(s.line); }

bool ScriptedInput::RunCurrent(Engine& engine, InputSink& sink) {
  const ScriptStep& s = *current_;
  switch (s.kind) {
    case StepKind::Wait:
      return frame_ - stepStart_ >= s.frames;

    case StepKind::Screenshot:
      screenshot_ = s.name;
      return true;

    case StepKind::Key:
    case StepKind::Pad:
    case StepKind::Tap:
    case StepKind::Drag:
      // currentAction_ outlives the frame, so a step that does not overlap starts once and is then
      // only watched until BeforeFrame has released it.
      if (!currentAction_) {
        const bool busy = s.kind == StepKind::Key ? KeyBusy(s.key) : s.kind == StepKind::Pad ? PadBusy(s.pad) : PointerBusy(s.finger);
        if (busy) break;  // wait for it to be free
        currentAction_ = StartAction(s, sink);
        if (!currentAction_) break;  // every slot held: wait for one
      }
      // Overlapping steps let the next one start at once.
      return s.overlap || !currentAction_->live;

    case StepKind::Press: {
      // A press takes two frames: down in the first, up in the next at the remembered point, even
      // if the widget has moved or gone by then.
      if (pressDown_) {
        sink.PointerChange(s.finger, PointerPhase::Up, pressAt_);
        pointerFree_[static_cast<std::size_t>(s.finger + 1)] = frame_ + 1;
        pressDown_ = false;
        return true;
      }
      query_.Refresh(engine);
      const int node = query_.FindShown(s.name);
      if (node >= 0 && !PointerBusy(s.finger)) {
        const UiWidgetInfo w = query_.Describe(node);
        if (w.interactable && w.onTop) {
          pressAt_ = {w.window.x + w.window.w * 0.5f, w.window.y + w.window.h * 0.5f};
          sink.PointerChange(s.finger, PointerPhase::Move, pressAt_);
          sink.PointerChange(s.finger, PointerPhase::Down, pressAt_);
          pressDown_ = true;
          return false;
        }
        // Not ready yet: the reason is kept for the failure text, and the widget is looked up
        // afresh next frame.
        why_ = !w.interactable ? "shown but not interactable" : "shown but covered at its centre";
      } else {
        why_ = node >= 0 ? "shown, the pointer is held by another step" : "not shown";
      }
      if (TimedOut())
        failure_ = Where(s) + ": cannot press \"" + s.name + "\" within 60 s (" + why_ +
                   "); interactable widgets shown: " + ShownNames();
      break;
    }

    case StepKind::Expect: {
      query_.Refresh(engine);
      if (const UiText* t = query_.ShownText(s.name)) {
        const std::string& read = t->text();
        if (s.contains ? read.find(s.text) != std::string::npos : read == s.text) return true;
        lastRead_.assign(read);  // kept in its buffer: no allocation per frame
        // Null tells the message below to quote lastRead_ instead of a reason.
        why_ = nullptr;
      } else {
        why_ = "no text widget of that name is shown";
      }
      if (TimedOut())
        failure_ = Where(s) + ": \"" + s.name + "\" did not " + (s.contains ? "contain" : "read") + " \"" + s.text +
                   "\" within 60 s (" + (why_ ? std::string(why_) : "it read \"" + lastRead_ + "\"") +
                   "); interactable widgets shown: " + ShownNames();
      break;
    }
  }
  return false;
}

ScriptedInput::Status ScriptedInput::BeforeFrame(Engine& engine, InputSink& sink, int width, int height) {
  width_ = static_cast<float>(width);
  height_ = static_cast<float>(height);
  // What is under way first: releases and moves due this frame.
  for (Action& a : actions_)
    if (a.live && a.startFrame < frame_) Advance(a, sink);

  // Several steps may happen in one frame, such as a screenshot followed by overlapping keys. The
  // loop stops at the first step that must wait or has failed, and current_ then stays set for the
  // next call.
  while (true) {
    if (!current_) {
      if (next_ >= script_.steps.size()) break;
      current_ = &script_.steps[next_++];
      currentAction_ = nullptr;
      stepStart_ = frame_;
    }
    if (!RunCurrent(engine, sink)) break;
    current_ = nullptr;
  }
  ++frame_;
  if (!failure_.empty()) return Status::Failed;

  // The last step being over is not enough: an overlapping action still held keeps the run going
  // until its release has been sent.
  bool busy = current_ != nullptr;
  for (const Action& a : actions_) busy = busy || a.live;
  return busy ? Status::Running : Status::Finished;
}

void ScriptedInput::ListWidgets(Engine& engine, std::vector<UiWidgetInfo>& out) {
  query_.Refresh(engine);
  query_.ListInteractable(out);
}

void PrintWidgets(ScriptedInput& player, Engine& engine, std::FILE* out) {
  std::vector<UiWidgetInfo> list;
  player.ListWidgets(engine, list);
  const double w = engine.device().screenWidth, h = engine.device().screenHeight;
  for (const UiWidgetInfo& i : list) {
    const std::string name(i.name);
    // The centre is a fraction of the screen, the unit a script's tap and drag points use: x 100
    // and width 200 on a 1000-pixel screen give 0.2.
    std::fprintf(out,
                 "{\"widget\":\"%s\",\"x\":%.0f,\"y\":%.0f,\"w\":%.0f,\"h\":%.0f,"
                 "\"centre\":[%.4f,%.4f],\"onTop\":%s}\n",
                 name.c_str(), i.window.x, i.window.y, i.window.w, i.window.h, (i.window.x + i.window.w * 0.5) / w,
                 (i.window.y + i.window.h * 0.5) / h, i.onTop ? "true" : "false");
  }
  std::fflush(out);
}

}  // namespace kestrio
