#pragma once
// The overlays that outlive scene changes: the loading screen that covers
// every scene switch (progress bar and dots), the waiting overlay while a
// rewarded advert loads, and the quit popup with its cross-promotion link.
// It lives in the "Persistent" scene; from there every scene change goes
// through its loading routine.
#include <functional>
#include <string>

#include "platform/Engine.h"
#include "platform/Routine.h"

namespace kestrio {

class UiImage;
class UiText;
struct SceneLoad;

// A scene-set panel, shown and hidden with its object. Without an object (a
// race started on its own) it keeps the flag, so callers work the same.
class UiPanel {
 public:
  GameObject* object = nullptr;

  UiPanel& operator=(bool shown) {
    SetShown(shown);
    return *this;
  }
  explicit operator bool() const { return shown(); }
  bool shown() const { return object ? object->activeSelf() : shown_; }
  void SetShown(bool on) {
    shown_ = on;
    if (object) object->SetActive(on);
  }

 private:
  bool shown_ = false;
};

class PopupManager : public ComponentOf<PopupManager>, public SingleInstance<PopupManager> {
 public:
  static PopupManager* instance() { return Instance(); }
  static constexpr const char* kSceneName = "Persistent";
  static constexpr float kDotSeconds = 0.4f;
  static constexpr float kFillLead = 0.075f;  // the bar never starts empty and is full before the load is

  UiPanel landingScreen;   // hidden by the next scene's controller
  UiPanel loadingHolder;
  UiImage* loading = nullptr;
  UiImage* loadingFill = nullptr;
  UiText* stat = nullptr;
  UiText* text = nullptr;
  UiPanel adsPopup;
  UiPanel quitPopup;
  UiPanel container;
  // Set by the window's game: the result screen's REPLAY watches the race just ridden.
  std::function<void()> watchLastRace;
  SceneLoad* async = nullptr;
  int count = 0;
  float timer = 0;
  std::string str;

  // Scene settings.
  std::string startScene = "MainMenu";  // loaded when the manager starts in the "Persistent" scene
  std::string crossPromotionUrl;        // the quit popup's link
  float minimumShowSeconds = 0;         // activation waits this long (unscaled) so a quick load is still seen
  Transform* spinner = nullptr;         // turned while the waiting overlay is up
  int loadsStarted = 0;

  PopupManager() { landingScreen = true; }

  // The loading routine; the caller runs it on its own component:
  //   StartRoutine(PopupManager::Instance()->LoadingScreen("GameLevel"));
  Routine LoadingScreen(std::string scene);
  // The same routine run on this manager, which outlives the switch.
  void LoadScene(std::string scene);
  void QuitGame();
  void CrosPromotion(const std::string& url);

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  Routine load_;
  bool duplicate_ = false;
};

}  // namespace kestrio
