/*
 * Lets the player put another key on each of the four riding actions. Open builds the card on
 * first use and shows it; a click on a row sets waiting_, and Frame then gives the next usable key
 * to that action, saves and redraws. waiting_ holds the action that wants a key, with
 * RaceAction::Count for none, and each change to it while the card is shown is followed by
 * Refresh.
 */
#include "app/ControlsCard.h"

#include <string>

#include "data/SettingsManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/UiBind.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiText.h"

namespace kestrio {

namespace {
constexpr const char* kHint = "Choose a key row, then press the new key";
}  // namespace

bool ControlsCard::Build() {
  // Set before loading, so a failed build is not tried again: root stays null and later calls
  // return false.
  if (built_) return root != nullptr;
  built_ = true;
  UiLayout layout = BuildUiLayout(*engine_, "shell/controls.json");
  if (!layout) return false;
  const std::vector<std::string> missing = UiBindWidgets(*layout.root, *this);
  if (!missing.empty()) {
    log::Warn("controls card: the layout lacks " + missing.front());
    engine_->Destroy(*layout.root);
    // Must not keep pointing at the destroyed layout, since Close and later Build calls test root.
    root = nullptr;
    return false;
  }
  layout.root->KeepAcrossScenes();
  root = layout.root;
  const std::pair<UiButton*, RaceAction> rows[] = {{keysAccelerate, RaceAction::Accelerate},
                                                    {keysBrake, RaceAction::Brake},
                                                    {keysLeft, RaceAction::Left},
                                                    {keysRight, RaceAction::Right}};
  for (const auto& [button, action] : rows) button->onClick.Add([this, a = action] { WaitForKey(a); });
  controlsReset->onClick.Add([this] {
    if (KeyBindings* keys = Keys()) *keys = KeyBindings{};
    Save();
    // Also drops a wait in progress, so the next key is not caught after a reset.
    waiting_ = RaceAction::Count;
    Refresh("Back to the first keys");
  });
  controlsClose->onClick.Add([this] { Close(); });
  root->SetActive(false);
  return true;
}

void ControlsCard::Open() {
  if (!Build()) return;
  waiting_ = RaceAction::Count;
  Refresh(kHint);
  root->SetActive(true);
  open_ = true;
}

// May be called before the card was ever built, hence the test of root.
void ControlsCard::Close() {
  waiting_ = RaceAction::Count;
  open_ = false;
  if (root) root->SetActive(false);
}

KeyBindings* ControlsCard::Keys() {
  return settings_ ? &settings_->prefs.keys : nullptr;
}

void ControlsCard::Save() {
  if (settings_) settings_->Save();
}

void ControlsCard::WaitForKey(RaceAction action) {
  waiting_ = action;
  Refresh((std::string("Press a key to ") + RaceActionName(action) + " (Escape keeps it)").c_str());
}

// Redraws the four rows and the hint from the current bindings, or from the default ones when
// there are no settings. The row equal to waiting_ asks for a key; with Count, none does.
void ControlsCard::Refresh(const char* hint) {
  static const KeyBindings kDefaults;
  const KeyBindings* keys = Keys();
  if (!keys) keys = &kDefaults;
  const std::pair<UiText*, RaceAction> rows[] = {{keysAccelerateText, RaceAction::Accelerate},
                                                  {keysBrakeText, RaceAction::Brake},
                                                  {keysLeftText, RaceAction::Left},
                                                  {keysRightText, RaceAction::Right}};
  for (const auto& [text, action] : rows) text->SetText(action == waiting_ ? "press a key" : keys->Names(action));
  controlsHint->SetText(hint);
}

bool ControlsCard::Frame(const Input& in, DeviceState& device) {
  if (!open()) return false;
  const ControllerState& pad = in.controller();
  if (!waitingForKey()) {
    // The back key closes the card and nothing underneath.
    if (!device.backPressedThisFrame) return false;
    device.backPressedThisFrame = false;
    Close();
    return true;
  }
  device.backPressedThisFrame = false;
  // Tested before the key loop, so Escape and Back cancel the wait and are never offered to Bind.
  if (in.GetKeyDown(Key::Escape) || in.GetKeyDown(Key::Back) || pad.b.pressed || pad.back.pressed) {
    waiting_ = RaceAction::Count;
    Refresh(kHint);
    return true;
  }
  // If several keys go down in one frame, the lowest-numbered one is used.
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
    const Key key = static_cast<Key>(i);
    if (!in.GetKeyDown(key)) continue;
    KeyBindings* keys = Keys();
    const RaceAction action = waiting_;
    // After a refusal waiting_ is left as it is, so the player can try another key at once.
    if (!keys || !keys->Bind(action, key)) {
      Refresh((std::string(KeyName(key)) + " stays with the menus: press another key").c_str());
      return true;
    }
    Save();
    waiting_ = RaceAction::Count;
    Refresh((std::string(KeyName(key)) + " is now " + RaceActionName(action)).c_str());
    return true;
  }
  return true;  // waiting: no key reaches the focus ring or the screens
}

}  // namespace kestrio
