/*
 * Shows the save problem as a popup and records the player's answer. The constructor builds the
 * layout and binds its widgets; button clicks and Update's keys then write choice_, which the
 * owner polls through choice().
 */
#include "app/SaveProblemPopup.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/ui/UiBind.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiText.h"

namespace kestrio {

namespace {
struct Widgets {
  UiText* saveProblemReason = nullptr;
  UiButton* playWithoutSaving = nullptr;
  UiButton* quitGame = nullptr;
  template <class V>
  void VisitWidgets(V& v) {
    v("saveProblemReason", saveProblemReason);
    v("playWithoutSaving", playWithoutSaving);
    v("quitGame", quitGame);
  }
};
}  // namespace

SaveProblemPopup::SaveProblemPopup(Engine& engine, const std::string& reason) : engine_(&engine) {
  UiLayout layout = BuildUiLayout(engine, "shell/saveproblem.json");
  if (!layout) return;
  Widgets w;
  // One missing widget is enough to give up: the tree is destroyed while root_ is still null, so
  // ok() reports false and the code below can use the pointers unchecked.
  if (!UiBindWidgets(*layout.root, w).empty()) {
    engine.Destroy(*layout.root);
    return;
  }
  root_ = layout.root;
  root_->KeepAcrossScenes();  // asked mid-session, a scene may load behind it
  w.saveProblemReason->SetText(reason);
  w.playWithoutSaving->onClick.Add([this] { choice_ = Choice::Play; });
  w.quitGame->onClick.Add([this] { choice_ = Choice::Quit; });
}

SaveProblemPopup::~SaveProblemPopup() {
  if (!root_) return;
  root_->SetActive(false);  // no click reaches the buttons' handlers after this
  engine_->Destroy(*root_);
}

void SaveProblemPopup::Update(const Input& input) {
  // Only an unanswered popup takes the key, so Escape after a click on play does not turn it into
  // a quit.
  if (choice_ == Choice::Pending && (input.GetKeyDown(Key::Escape) || input.GetKeyDown(Key::Back)))
    choice_ = Choice::Quit;
}

}  // namespace kestrio
