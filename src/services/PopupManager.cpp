#include "services/PopupManager.h"

#include "platform/Log.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace kestrio {

namespace {
constexpr const char* kMenuScene = "MainMenu";
constexpr const char* kRaceScene = "GameLevel";
constexpr float kSpinDegreesPerSecond = 300;
}  // namespace

void PopupManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void PopupManager::OnDestroyed() {
  if (!duplicate_) ReleaseInstance(this);
}

void PopupManager::OnFirstEnable() {
  if (duplicate_) return;
  gameObject().KeepAcrossScenes();
  landingScreen = true;
  adsPopup = false;
  quitPopup = false;
  loadingHolder = true;
  if (loading) loading->SetEnabled(true);
  if (stat) stat->SetEnabled(true);
  if (text) text->SetEnabled(true);
  // A manager made on the fly by a race started on its own has nothing to load.
  if (engine().activeScene() == kSceneName && !startScene.empty()) LoadScene(startScene);
}

void PopupManager::LoadScene(std::string scene) {
  if (load_.running()) StopRoutine(load_);
  load_ = LoadingScreen(std::move(scene));
  StartRoutine(load_);
}

Routine PopupManager::LoadingScreen(std::string scene) {
  Engine& e = engine();
  if (loadingFill) loadingFill->SetFillAmount(0);
  landingScreen = true;
  co_await WaitFrame{};  // the loading screen is drawn before the load starts

  if (scene == kMenuScene && !e.HasScene(scene) && e.HasScene(kRaceScene)) {
    log::Info("menu not available: starting the next race");
    scene = kRaceScene;
  }
  ++loadsStarted;
  SceneLoad& load = e.LoadSceneAsync(scene);
  load.allowSceneActivation = false;
  async = &load;
  const double started = e.time().unscaledTime;
  while (!load.isDone) {
    if (loadingFill) loadingFill->SetFillAmount(load.progress + kFillLead);
    if (load.progress >= 0.9f && e.time().unscaledTime - started + 1e-6 >= minimumShowSeconds)
      load.allowSceneActivation = true;
    co_await WaitFrame{};
  }
  if (loadingFill) loadingFill->SetFillAmount(load.progress + kFillLead);
}

void PopupManager::OnFrame() {
  if (duplicate_) return;
  // The dots run for the whole app; they are simply hidden with the loading screen.
  timer += engine().time().deltaTime;
  if (timer > kDotSeconds) {
    ++count;
    if (count % 4 == 0) str.clear();
    else str += '.';
    if (text) text->SetText(str);
    timer = 0;
  }
  if (spinner && adsPopup) {
    Vec3 e = spinner->localEulerAngles();
    e.z -= kSpinDegreesPerSecond * engine().time().unscaledDeltaTime;
    spinner->SetLocalEulerAngles(e);
  }
}

void PopupManager::QuitGame() {
  container = false;
  // The app's loop ends the process (status 0) when it sees the request; the
  // objects are not torn down here, inside the button's own click handler.
  engine().device().quitRequested = true;
  log::Info("quit requested");
}

void PopupManager::CrosPromotion(const std::string& url) {
  // The engine opens web links only.
  if (!engine().OpenURL(url)) log::Warn("failed");
}

}  // namespace kestrio
