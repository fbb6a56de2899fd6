#pragma once
// Said in the game's own window before the start screen when the save cannot
// be used (read-only, locked, unopenable): the player chooses to play without
// saving or to quit. A system dialog is not used: desktops without a dialog
// helper show none, and the game would quit without asking.
#include <string>

namespace kestrio {

class Engine;
class GameObject;
class Input;
class UiButton;

class SaveProblemPopup {
 public:
  enum class Choice { Pending, Play, Quit };

  // Builds shell/saveproblem.json with the reason in it; ok() is false when
  // the layout is missing, and the caller then quits rather than guess.
  SaveProblemPopup(Engine& engine, const std::string& reason);
  ~SaveProblemPopup();  // takes the popup away (at the end of the next frame)
  SaveProblemPopup(const SaveProblemPopup&) = delete;
  SaveProblemPopup& operator=(const SaveProblemPopup&) = delete;

  bool ok() const { return root_ != nullptr; }
  // Escape (or the back key) is the quit button.
  void Update(const Input& input);
  Choice choice() const { return choice_; }

 private:
  Engine* engine_;
  GameObject* root_ = nullptr;
  Choice choice_ = Choice::Pending;
};

}  // namespace kestrio
