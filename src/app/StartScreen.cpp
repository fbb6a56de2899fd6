/*
 * Holds the game at the start screen until the player consents, then loads the next scene in the
 * background. OnFirstEnable reads the stored consent and connects the widgets; each toggle change
 * is stored and starts or stops the routine made by LoadingScreen. That routine waits, locks the
 * toggle and lets the scene activate once loading has got far enough. BuildStartScreen puts the
 * screen together, and RegisterStartScreen makes it a scene the engine can build by name.
 */
#include "app/StartScreen.h"

#include <utility>

#include "data/PPConstants.h"
#include "data/PPSaveData.h"
#include "data/SettingsManager.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/ui/UiBind.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiToggle.h"
#include "app/ScreenWarmup.h"

namespace kestrio {

void StartScreen::OnFirstEnable() {
  // Made once and held: consent starts and stops this one routine.
  loading_ = LoadingScreen(kNextScene);
  // The display policy sets defaults; what the player chose in the settings stays.
  SettingsManager::SetUpDeviceKeepingChoices(engine().device());

  const bool consent = PPSaveData::getPrivacyPolicyStatus();
  ShowWarning(!consent);
  if (privacyPolicyToggle) {
    // Without notifying: the stored consent must not start the routine a second time.
    privacyPolicyToggle->SetIsOnWithoutNotify(consent);
    privacyPolicyToggle->onChanged.Add([this](bool) { togglePrivacyPolicyStatus(); });
  }
  if (termsButton) termsButton->onClick.Add([this] { buttonTermsPressed(); });
  if (privacyButton) privacyButton->onClick.Add([this] { buttonPrivacyPressed(); });
  if (consent) {
    log::Info("start screen: consent given before");
    StartRoutine(loading_);
  } else {
    log::Info("start screen: waiting for the player's consent");
  }
}

void StartScreen::ShowWarning(bool shown) {
  if (privacyPolicyWarning) privacyPolicyWarning->SetActive(shown);
}

void StartScreen::togglePrivacyPolicyStatus() {
  const bool on = privacyPolicyToggle && privacyPolicyToggle->isOn();
  ShowWarning(!on);
  waitDelay = kToggledWait;
  PPSaveData::setPrivacyPolicyStatus(on);
  log::Info(on ? "start screen: consent given" : "start screen: consent withdrawn");
  // Committed at once: a consent given just before the app is closed is not asked for again.
  if (KeyValueStore* store = engine().store()) store->Save();
  if (PPSaveData::getPrivacyPolicyStatus()) {
    // A routine that is running or has finished is not started again; switching the toggle off
    // during the wait stops it.
    if (!loading_.running() && !loading_.done()) StartRoutine(loading_);
  } else if (loading_.running()) {
    StopRoutine(loading_);
  }
}

void StartScreen::buttonTermsPressed() { engine().OpenURL(PPConstants::TermsLink); }

void StartScreen::buttonPrivacyPressed() { engine().OpenURL(PPConstants::PrivacyLink); }

// The scene name is taken by value because the coroutine goes on after its caller has returned; a
// reference could dangle by then.
Routine StartScreen::LoadingScreen(std::string scene) {
  co_await WaitSeconds{waitDelay};
  // From here consent can no longer be taken back on this screen.
  if (privacyPolicyToggle) privacyPolicyToggle->SetInteractable(false);
  ShowWarning(false);
  Engine& e = engine();
  SceneLoad& load = e.LoadSceneAsync(scene);
  // The scene is held back until progress reaches 0.9: at 0.5 the loop just waits another frame.
  // After that it keeps waiting for isDone.
  load.allowSceneActivation = false;
  async = &load;
  while (!load.isDone) {
    if (load.progress >= 0.9f) load.allowSceneActivation = true;
    co_await WaitFrame{};
  }
}

void BuildStartScreen(Engine& engine, const std::vector<std::string>& warmLayouts,
                      const std::vector<std::function<void()>>& warmSteps) {
  GameObject& object = engine.CreateObject("StartScreen");
  StartScreen& screen = object.AddComponent<StartScreen>();
  // With nothing to warm, no component is added.
  if (!warmLayouts.empty() || !warmSteps.empty()) {
    ScreenWarmup& warm = object.AddComponent<ScreenWarmup>();
    warm.layouts = warmLayouts;
    warm.steps = warmSteps;
  }
  UiLayout layout = BuildUiLayout(engine, "shell/start.json", &object);
  if (!layout) return;
  if (!layout.error.empty()) log::Warn("shell/start.json: " + layout.error);
  // A missing widget only costs a warning, since the handlers and the routine check each widget
  // pointer for null.
  for (const std::string& missing : UiBindWidgets(*layout.root, screen))
    log::Warn("shell/start.json has no widget " + missing);
}

void RegisterStartScreen(Engine& engine, std::vector<std::string> warmLayouts,
                         std::vector<std::function<void()>> warmSteps) {
  // The scene function owns the lists and only lends them to BuildStartScreen, which copies them,
  // so the scene can be built more than once.
  engine.RegisterScene(StartScreen::kSceneName, [layouts = std::move(warmLayouts), steps = std::move(warmSteps)](
                                                    Engine& e) { BuildStartScreen(e, layouts, steps); });
}

}  // namespace kestrio
