#pragma once
// The Controls card: the keys and pad buttons that ride and the menus' own,
// over the settings popup or the pause menu. Enter (or a click) on a key row
// waits for the next key and puts it on that action; the card saves the keys
// with the settings. Built once from shell/controls.json and kept across
// scenes, shown and hidden.
#include "data/KeyBindings.h"

namespace kestrio {

class Engine;
class GameObject;
class Input;
class SettingsManager;
class UiButton;
class UiText;
struct DeviceState;

class ControlsCard {
 public:
  // `settings`: where the keys are kept and saved (none: nothing to remap).
  explicit ControlsCard(Engine& engine, SettingsManager* settings = nullptr) : engine_(&engine), settings_(settings) {}

  void Open();
  void Close();
  bool open() const { return open_; }
  bool waitingForKey() const { return waiting_ != RaceAction::Count; }

  // Each frame while open, before the screens see the input. True when the
  // card used this frame's keys up (a key caught, the card closed): nothing
  // else may act on them.
  bool Frame(const Input& in, DeviceState& device);

  template <class V>
  void VisitWidgets(V& v) {
    v("controlsCard", root);
    v("keysAccelerate", keysAccelerate);
    v("keysBrake", keysBrake);
    v("keysLeft", keysLeft);
    v("keysRight", keysRight);
    v("keysAccelerateText", keysAccelerateText);
    v("keysBrakeText", keysBrakeText);
    v("keysLeftText", keysLeftText);
    v("keysRightText", keysRightText);
    v("controlsHint", controlsHint);
    v("controlsReset", controlsReset);
    v("controlsClose", controlsClose);
  }

  GameObject* root = nullptr;
  UiButton* keysAccelerate = nullptr;
  UiButton* keysBrake = nullptr;
  UiButton* keysLeft = nullptr;
  UiButton* keysRight = nullptr;
  UiText* keysAccelerateText = nullptr;
  UiText* keysBrakeText = nullptr;
  UiText* keysLeftText = nullptr;
  UiText* keysRightText = nullptr;
  UiText* controlsHint = nullptr;
  UiButton* controlsReset = nullptr;
  UiButton* controlsClose = nullptr;

 private:
  bool Build();
  void WaitForKey(RaceAction action);
  void Refresh(const char* hint);
  KeyBindings* Keys();
  void Save();

  Engine* engine_;
  SettingsManager* settings_;
  bool built_ = false;
  bool open_ = false;  // the card is up (not read off its widget)
  RaceAction waiting_ = RaceAction::Count;
};

}  // namespace kestrio
