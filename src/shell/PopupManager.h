#pragma once
// Stand-in for the loading screen and its popups: its own issue draws them
// and runs the loading routine. Until then it holds their shown flags.
#include "platform/Engine.h"

namespace kestrio {

class PopupManager : public ComponentOf<PopupManager>, public SingleInstance<PopupManager> {
 public:
  static PopupManager* instance() { return Instance(); }

  bool landingScreen = true;  // the loading screen is up
  bool adsPopup = false;      // the advert waiting overlay

  void OnCreate() override { duplicate_ = !ClaimInstance(this); }
  void OnDestroyed() override { ReleaseInstance(this); }

 private:
  bool duplicate_ = false;
};

}  // namespace kestrio
