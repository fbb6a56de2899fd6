#pragma once
// Plays an input script into the game, one call before each frame: keys,
// taps and drags go to an input sink (headless: straight into the engine's
// input; a window: into its event queue, so they take the player's path),
// and presses and expectations wait for the widgets they name, reading the
// widget trees as the previous frame left them. A step that cannot happen
// within 60 s of game time fails the run, naming the line and what was shown.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/InputFeed.h"
#include "platform/ui/UiQuery.h"
#include "app/InputScript.h"

namespace kestrio {

class Engine;

class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void KeyChange(Key key, bool down) = 0;
  virtual void PadChange(PadControl control, bool down) = 0;
  // finger -1 is the mouse; positions in window pixels, origin top left.
  virtual void PointerChange(int finger, PointerPhase phase, Vec2 pixels) = 0;
};

// Straight into an Input (and the device's back press): headless runs.
class DirectInputSink : public InputSink {
 public:
  DirectInputSink(Input& input, DeviceState& device) : input_(input), device_(device) {}
  void KeyChange(Key key, bool down) override;
  void PadChange(PadControl control, bool down) override;
  void PointerChange(int finger, PointerPhase phase, Vec2 pixels) override;

 private:
  Input& input_;
  DeviceState& device_;
};

class ScriptedInput {
 public:
  static constexpr int kStepLimitFrames = 60 * kScriptFramesPerSecond;

  enum class Status { Running, Finished, Failed };

  explicit ScriptedInput(InputScript script);

  // Feeds this frame's input. Finished: the script is over once this frame
  // has run; Failed: failure() says why (the run ends without this frame).
  Status BeforeFrame(Engine& engine, InputSink& sink, int width, int height);
  const std::string& failure() const { return failure_; }
  // A screenshot the script asked for this frame (empty when none): save
  // it after the frame is drawn, then call ScreenshotTaken.
  const std::string& screenshotDue() const { return screenshot_; }
  void ScreenshotTaken() { screenshot_.clear(); }
  // The widgets shown after the last frame (for --list-widgets).
  void ListWidgets(Engine& engine, std::vector<UiWidgetInfo>& out);

 private:
  // A key, tap or drag under way (its pointer or key is held).
  struct Action {
    const ScriptStep* step = nullptr;
    int startFrame = 0;
    bool live = false;
  };
  static constexpr int kMaxActions = 32;

  // One frame of the current step; true once it has happened.
  bool RunCurrent(Engine& engine, InputSink& sink);
  void Advance(Action& a, InputSink& sink);  // this frame's key change or pointer move of an action
  // A pointer or key let go this frame is free again the next: pressed at
  // once it would merge with its release, for the game and for a recording.
  bool PointerBusy(int finger) const;
  bool KeyBusy(Key key) const { return frame_ < keyFree_[static_cast<std::size_t>(key)]; }
  bool PadBusy(PadControl c) const { return frame_ < padFree_[static_cast<std::size_t>(c)]; }
  Action* StartAction(const ScriptStep& s, InputSink& sink);
  bool TimedOut() const { return frame_ - stepStart_ >= kStepLimitFrames; }
  Vec2 Pixels(Vec2 normalized) const { return {normalized.x * width_, normalized.y * height_}; }
  Vec2 DragPoint(const ScriptStep& s, int frame) const;
  std::string ShownNames() const;
  std::string Where(const ScriptStep& s) const;

  InputScript script_;
  std::size_t next_ = 0;
  const ScriptStep* current_ = nullptr;  // the step under way
  Action* currentAction_ = nullptr;      // its key, tap or drag once started
  bool pressDown_ = false;               // its press went down last frame
  int frame_ = 0;
  int stepStart_ = 0;                    // frame the current step began
  std::array<Action, kMaxActions> actions_{};
  Vec2 pressAt_{0, 0};
  std::array<int, 11> pointerFree_{};  // by finger + 1 (0: the mouse): first frame it may go down again
  std::array<int, static_cast<std::size_t>(Key::Count)> keyFree_{};
  std::array<int, static_cast<std::size_t>(PadControl::Count)> padFree_{};
  float width_ = 1280, height_ = 720;
  UiQuery query_;
  std::vector<UiWidgetInfo> list_;
  const char* why_ = nullptr;  // why the current step has not happened yet
  std::string lastRead_;       // what its text widget read
  std::string screenshot_;
  std::string failure_;
};

// --list-widgets: one JSON line per interactable widget shown (name, window
// rectangle in pixels and as fractions, whether a press at its centre reaches it).
void PrintWidgets(ScriptedInput& player, Engine& engine, std::FILE* out);

}  // namespace kestrio
