/*
 * Builds the managers that live for the whole run and registers that build as a scene.
 * BuildPersistentScene makes the base manager, finds or builds the popup and advert managers,
 * ensures the other two, and last hands the collected pointers to options.services. The registered
 * builder keeps its own copy of the options, but the services pointer in it still aims at the
 * caller's object, which has to outlive the builds.
 */
#include "scenes/PersistentScene.h"

#include <cstdlib>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiText.h"
#include "scenes/KeptManager.h"
#include "scenes/PersistentObjects.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/NotificationManager.h"
#include "services/PopupManager.h"

namespace kestrio {

namespace {

// The layouts' parts are looked up by path, so a name changed in a layout asset must change here
// too. A layout that does not build leaves its fields as they were declared.
PopupManager* BuildPopupManager(Engine& engine, const PersistentSceneOptions& options) {
  GameObject& object = engine.CreateObject("PopupManager");
  PopupManager& popups = object.AddComponent<PopupManager>();
  popups.startScene = options.startScene;

  UiLayout loading = BuildUiLayout(engine, kLoadingLayout, &object);
  if (loading) {
    popups.landingScreen.object = loading.Find("LandingScreen");
    popups.loadingHolder.object = loading.Find("LandingScreen/Holder");
    popups.loading = loading.Get<UiImage>("LandingScreen/Holder/Loading");
    popups.loadingFill = loading.Get<UiImage>("LandingScreen/Holder/Bar/Fill");
    popups.stat = loading.Get<UiText>("LandingScreen/Holder/Stat");
    popups.text = loading.Get<UiText>("LandingScreen/Holder/Dots");
    // Runs with a player (or a script in its place) hold a quick load a moment
    // so the screen is seen; other headless runs never wait.
    if (engine.config().playerAnswers())
      popups.minimumShowSeconds = static_cast<float>(std::atof(loading.Setting("minimumShowSeconds", "0").c_str()));
  }

  UiLayout overlays = BuildUiLayout(engine, kPopupsLayout, &object);
  if (overlays) {
    popups.adsPopup.object = overlays.Find("AdsPopup");
    popups.quitPopup.object = overlays.Find("QuitPopup");
    popups.container.object = overlays.Find("QuitPopup/Container");
    // Checked first because the transform is taken through the pointer; the other finds are stored
    // as they come.
    if (GameObject* spinner = overlays.Find("AdsPopup/Box/Spinner")) popups.spinner = &spinner->transform();
    popups.crossPromotionUrl = overlays.Setting("crossPromotion");
    // The click handlers keep this raw pointer, so the manager must live as long as the buttons.
    PopupManager* p = &popups;
    if (auto* quit = overlays.Get<UiButton>("QuitPopup/Container/Quit")) quit->onClick.Add([p] { p->QuitGame(); });
    if (auto* stay = overlays.Get<UiButton>("QuitPopup/Container/Stay")) stay->onClick.Add([p] { p->quitPopup = false; });
    if (auto* more = overlays.Get<UiButton>("QuitPopup/Container/More"))
      more->onClick.Add([p] { p->CrosPromotion(p->crossPromotionUrl); });
  }
  return &popups;
}

AdsManager* BuildAdsManager(Engine& engine, const PersistentSceneOptions& options) {
  GameObject& object = engine.CreateObject("AdsManager");
  object.KeepAcrossScenes();  // the manager registers no survival of its own
  // Added ahead of the manager, whose OnCreate looks for the service on this object and adds one
  // only when it finds none.
  object.AddComponent<AdService>();
  AdsManager& ads = object.AddComponent<AdsManager>();
  ads.mode = options.ads;
  return &ads;
}

}  // namespace

void BuildPersistentScene(Engine& engine, const PersistentSceneOptions& options) {
  // AdsManager::OnFirstEnable fills its house adverts from the bike manager and leaves them
  // unfilled when there is none.
  CreateBaseManager(engine);
  // A second visit finds the run's managers alive; the copies would only destroy themselves.
  Services built;
  built.popups = PopupManager::Instance();
  if (!built.popups) built.popups = BuildPopupManager(engine, options);
  built.ads = AdsManager::Instance();
  if (!built.ads) built.ads = BuildAdsManager(engine, options);
  // Not EnsureServiceManagers: inside a scene build no instance is claimed yet, so it would copy ours.
  built.analytics = EnsureKeptManager<AnalyticsManager>(engine, "AnalyticsManager");
  built.notifications = EnsureKeptManager<NotificationManager>(engine, "NotificationManager");
  // Copied last, so the caller gets the four pointers together.
  if (options.services) *options.services = built;
}

void RegisterPersistentScene(Engine& engine, PersistentSceneOptions options) {
  engine.RegisterScene(PopupManager::kSceneName,
                       [options](Engine& e) { BuildPersistentScene(e, options); });
}

}  // namespace kestrio
