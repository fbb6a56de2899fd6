#pragma once
// The first-time tutorial: the highlight over the first races, the near miss
// and combo hints with the banner, and the guides to the pedals, the
// steering and the clock, worded for the device used last.
#include <string>

#include "platform/GameObject.h"
#include "platform/Routine.h"

namespace kestrio {

class HUDManager;
class UiImage;
class UiText;

class Tutorial {
 public:
  explicit Tutorial(HUDManager& hud) : hud_(&hud) {}
  Tutorial(const Tutorial&) = delete;
  Tutorial& operator=(const Tutorial&) = delete;

  // The steering guide's words for the keyboard and the controller (the
  // on-screen arrows' words come from the layout).
  static constexpr const char* kSteerKeysText = "Press \u2190 \u2192 to steer";
  static constexpr const char* kSteerStickText = "Push the left stick to steer";
  static constexpr const char* kAccKeysText = "Hold Up or W to accelerate";
  static constexpr const char* kAccPadText = "Hold the right trigger to accelerate";
  static constexpr const char* kBrkKeysText = "Hold Down or S to brake";
  static constexpr const char* kBrkPadText = "Hold the left trigger to brake";
  GameObject* highlight = nullptr;
  UiImage* highlightImage = nullptr;  // looked up at start
  GameObject* hint = nullptr;
  UiText* hintText = nullptr;  // looked up at start
  GameObject* accTG = nullptr;
  GameObject* tilt = nullptr;
  GameObject* brkTG = nullptr;
  GameObject* clkTG = nullptr;
  bool hintShown = false;  // a first-time explanation came with the banner

  template <class V>
  void VisitWidgets(V& v) {
    v("highlight", highlight);
    v("hint", hint);
    v("accTG", accTG);
    v("tilt", tilt);
    v("brkTG", brkTG);
    v("clkTG", clkTG);
  }

  void Reset();
  void LookUp();  // the highlight's image and the hint's text
  void SetUp();   // with the banner
  void AfterBanner();
  // A first race ridden without a control tutorial of its own starts the pedal guide.
  void StartLeadIn();
  void StartFTUE();

 private:
  void HighlightGone();
  void SteeringHint();
  void PedalHints();  // the pedal guides, worded for the device used last
  Routine LeadIn();
  Routine ControlTutorial();

  HUDManager* hud_;
  std::string steerTouchText_;               // the steering guide's words for the on-screen arrows
  std::string accTouchText_, brkTouchText_;  // and the pedal guides' for the pedals
  Routine leadInRoutine_, tutorialRoutine_;
};

}  // namespace kestrio
