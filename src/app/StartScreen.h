#pragma once
// The first scene of every launch: sets the display policy, asks for the
// player's consent (the toggle, the warning while it is missing, the terms and
// privacy links) and, once it is given, loads "Persistent", whose loading
// screen then loads the next scene. Without consent the app stays here.
#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Routine.h"

namespace kestrio {

class UiButton;
class UiToggle;
struct SceneLoad;

class StartScreen : public ComponentOf<StartScreen> {
 public:
  static constexpr const char* kSceneName = "StartScreen";
  static constexpr const char* kNextScene = "Persistent";
  static constexpr float kFirstWait = 0.4f;   // a stored consent goes on after this
  static constexpr float kToggledWait = 1;    // after the toggle was used: time to take it back

  SceneLoad* async = nullptr;
  GameObject* privacyPolicyWarning = nullptr;
  UiToggle* privacyPolicyToggle = nullptr;
  UiButton* termsButton = nullptr;
  UiButton* privacyButton = nullptr;
  float waitDelay = kFirstWait;

  template <class V>
  void VisitWidgets(V& v) {
    v("privacyPolicyWarning", privacyPolicyWarning);
    v("privacyPolicyToggle", privacyPolicyToggle);
    v("termsButton", termsButton);
    v("privacyButton", privacyButton);
  }

  void togglePrivacyPolicyStatus();
  void buttonTermsPressed();
  void buttonPrivacyPressed();
  Routine LoadingScreen(std::string scene);

  bool loadingRunning() const { return loading_.running(); }

  void OnFirstEnable() override;

 private:
  void ShowWarning(bool shown);
  Routine loading_;
};

// Builds the screen from assets/shell/start.json into the current scene;
// `warmLayouts` are the layouts of the screens that follow, built out of sight
// while this one is up, and `warmSteps` what else they need made ready (see
// ScreenWarmup).
void BuildStartScreen(Engine& engine, const std::vector<std::string>& warmLayouts = {},
                      const std::vector<std::function<void()>>& warmSteps = {});
void RegisterStartScreen(Engine& engine, std::vector<std::string> warmLayouts = {},
                         std::vector<std::function<void()>> warmSteps = {});

}  // namespace kestrio
