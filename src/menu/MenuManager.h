#pragma once
// The main menu: builds and wires its panels (home and garage, missions,
// popups, settings) and holds what they share: the catalogues, the
// services, the page shown. Every widget is scene content
// (assets/menu/layout.json, bound by name through each panel's
// VisitWidgets); the panels read the catalogues and write their widgets.
// The page, the popups and their slides are state held here and in
// MenuPopups, never read back off the widgets.
#include <cstdint>

#include "data/GameData.h"
#include "menu/MenuHome.h"
#include "menu/MenuMissions.h"
#include "menu/MenuPopups.h"
#include "menu/MenuSettings.h"
#include "platform/Engine.h"
#include "services/AdsManager.h"
#include "services/Services.h"

namespace kestrio {

class GameModeScroll;
class MissionManager;
class UIButtonSound;

enum class MenuPage : std::uint8_t { Home, Missions };

class MenuManager : public ComponentOf<MenuManager>, public SingleInstance<MenuManager>, public RewardOwner {
 public:
  static MenuManager* instance() { return Instance(); }

  MenuHome home;
  MenuMissions missions;
  MenuPopups popups;
  MenuSettings settings;

  BikeManager* bikeManager = nullptr;
  MissionManager* missionManager = nullptr;
  GameData game;                         // set by the menu scene
  Services services;                     // set by the menu scene
  UIButtonSound* buttonSound = nullptr;  // the interface clicks, on the main camera
  GameModeScroll* modeScroll = nullptr;  // the mode carousel, found at start
  // How many times each advert outcome reached the menu (diagnostics and tests).
  int freeCoinsCalls = 0, freeBikeCalls = 0, freeRideCalls = 0;

  // Every widget, once per panel, by its object name in the layout.
  template <class V>
  void VisitWidgets(V& v) {
    home.VisitWidgets(v);
    missions.VisitWidgets(v);
    popups.VisitWidgets(v);
    settings.VisitWidgets(v);
  }
  // The pictures and colours the layout's settings name ("sprite:<field>", "color:<field>").
  template <class V>
  void VisitSprites(V& v) {
    home.VisitSprites(v);
    missions.VisitSprites(v);
    popups.VisitSprites(v);
  }
  template <class V>
  void VisitColors(V& v) {
    missions.VisitColors(v);
  }

  MenuPage page() const { return page_; }
  bool HomeShown() const { return page_ == MenuPage::Home; }
  bool MissionPageShown() const { return page_ == MenuPage::Missions; }
  void HomePanel();
  void MissionPanel();
  // Career <-> Endless, as a swipe on the mode carousel would.
  void ToggleMode();
  // The coin balance, on the header and on the force-upgrade popup.
  void RewardStatUpdate();
  // The back key's step (the every-frame check calls it when the key was pressed).
  void BackKey();

  void RewardResult(Enums::RewardedAds kind, bool paid) override;

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void AttachPanels();

  MenuPage page_ = MenuPage::Home;
  bool duplicate_ = false;
  bool buttonsBound_ = false;
  bool scrolledOnce_ = false;
};

}  // namespace kestrio
