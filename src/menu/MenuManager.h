#pragma once
// The main menu's controller: the header with the coin balance, the garage
// (home page), the mission page, the first-time guidance and the popups
// (stats, settings, no-internet, done, force-upgrade, reward). Every widget is
// scene content (assets/menu/layout.json, bound by name through
// VisitWidgets); the controller reads the catalogues and writes its widgets.
// The work is split by page: MenuManager.cpp (start-up, home page, back key,
// switches), MenuManagerGarage.cpp, MenuManagerMissions.cpp and
// MenuManagerPopups.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "data/BikeManager.h"
#include "data/GameData.h"
#include "platform/Callback.h"
#include "platform/Engine.h"
#include "platform/Math.h"
#include "services/AdsManager.h"
#include "services/Services.h"

namespace kestrio {

struct SettingPrefs;

class BikeTumbnail;
class GameModeScroll;
class MenuMusic;
class UIButtonSound;
class MissionManager;
class MissionTumbnail;
class ThumbnailScroll;
class UiButton;
class UiImage;
class UiLayer;
class UiRect;
class UiText;
class UiToggle;
class UiNameIndex;
struct UiSprite;

// The components of one kind on the children of a named container, in
// child order: the scene makes one thumbnail per catalogue entry there.
template <class T>
class MenuList {
 public:
  std::vector<T*> items;
  bool Bind(GameObject* container, const UiNameIndex&, std::string_view) {
    items.clear();
    if (!container) return false;
    for (Transform* child : container->transform().children())
      if (T* item = child->gameObject().template GetComponent<T>()) items.push_back(item);
    return true;
  }
  int size() const { return static_cast<int>(items.size()); }
  T* operator[](int i) const { return i >= 0 && i < size() ? items[static_cast<std::size_t>(i)] : nullptr; }
};

class MenuManager : public ComponentOf<MenuManager>, public SingleInstance<MenuManager>, public RewardOwner {
 public:
  static MenuManager* instance() { return Instance(); }
  // Decodes and packs every bike's garage pictures ahead of the menu (the start screen's wait).
  static void WarmBikePictures(const BikeManager& bikes);

  // Draw orders of the home page's layer: normal, and while the free upgrade is offered.
  static constexpr int kHomeOrder = 1;
  static constexpr int kOfferOrder = 50;
  static constexpr float kKnobOn = 170, kKnobOff = 60;  // the knob's x on its switch's track
  static constexpr float kKnobSeconds = 0.4f;
  static constexpr int kFreeCoins = 50;

  // ---- Header, pages and popups ----
  GameObject* headerPanel = nullptr;
  GameObject* homePanel = nullptr;  // carries a layer with its own draw order
  GameObject* missionPanel = nullptr;
  UiRect* settingPanel = nullptr;
  UiRect* statPanel = nullptr;
  GameObject* bikeHolder = nullptr;
  UiRect* noInternet = nullptr;
  UiRect* owned = nullptr;
  UiRect* forceUpgrade = nullptr;
  UiRect* rewardPopup = nullptr;
  UiLayer* canvasSetting = nullptr;
  UiLayer* canvasStat = nullptr;
  UiLayer* canvasInternet = nullptr;
  UiLayer* canvasOwned = nullptr;
  UiLayer* canvasUpgrade = nullptr;
  UiLayer* canvasReward = nullptr;
  GameObject* thumbnailHolder = nullptr;
  GameObject* playBG = nullptr;
  GameObject* playTG = nullptr;
  GameObject* upgBG = nullptr;
  GameObject* upgTG = nullptr;
  GameObject* nextBG = nullptr;
  UiButton* actionBtn = nullptr;
  UiButton* homeButton = nullptr;
  UiButton* statButton = nullptr;
  UiButton* settingButton = nullptr;
  UiButton* missionPanelButton = nullptr;
  UiButton* loadLevelButton = nullptr;
  UiImage* playerIcon = nullptr;
  UiText* playerName = nullptr;
  UiText* playerLevel = nullptr;
  UiText* playerBalance = nullptr;
  UiButton* upgradeBtn = nullptr;
  UiToggle* sound = nullptr;
  UiToggle* music = nullptr;
  UiToggle* analytics = nullptr;  // keep race starts and results in the local analytics log
  // Graphics: each press steps to the next choice.
  UiButton* qualityButton = nullptr;
  UiText* qualityText = nullptr;
  UiButton* frameRateButton = nullptr;
  UiText* frameRateText = nullptr;
  UiButton* vsyncButton = nullptr;
  UiButton* controlsButton = nullptr;  // opens the Controls card
  UiText* vsyncText = nullptr;
  UiText* currentBalance = nullptr;
  MenuList<BikeTumbnail> bikeTumbnail;
  MenuList<MissionTumbnail> missionTumbnail;
  BikeManager* bikeManager = nullptr;
  MissionManager* missionManager = nullptr;
  GameData game;      // set by the menu scene
  Services services;  // set by the menu scene
  ThumbnailScroll* thumbnailScroll = nullptr;
  GameModeScroll* modeScroll = nullptr;  // the mode carousel, found at start
  GameObject* GOUpgradeButton = nullptr;
  GameObject* GOBuyButton = nullptr;
  // Close controls inside the popups, and the header's quit button (desktop).
  UiButton* statClose = nullptr;
  UiButton* settingClose = nullptr;
  UiButton* internetClose = nullptr;
  UiButton* ownedClose = nullptr;
  UiButton* rewardClose = nullptr;
  UiButton* upgradeClose = nullptr;
  UiButton* quitButton = nullptr;

  // ---- Garage ----
  const UiSprite* spriteLock = nullptr;
  const UiSprite* spriteUnlock = nullptr;
  const UiSprite* thumbLock = nullptr;
  const UiSprite* thumbUnlock = nullptr;
  UiText* bikeName = nullptr;
  UiText* curSpeed = nullptr;
  UiText* upgSpeed = nullptr;
  UiText* curStarfe = nullptr;
  UiText* upgStarfe = nullptr;
  UiText* curBrake = nullptr;
  UiText* upgBrake = nullptr;
  UiText* actionCost = nullptr;
  UiText* actionText = nullptr;
  UiText* actionHint = nullptr;
  UiImage* bikeSprite = nullptr;
  UiImage* status = nullptr;
  UiImage* speedFill = nullptr;
  UiImage* speedUpgFill = nullptr;
  UiImage* starfeFill = nullptr;
  UiImage* starfeUpgFill = nullptr;
  UiImage* brakeFill = nullptr;
  UiImage* brakeUpgFill = nullptr;
  UiButton* actionButton = nullptr;
  GameObject* costHolder = nullptr;
  UiButton* prevButton = nullptr;
  UiButton* nextButton = nullptr;
  UiButton* freeUnlock = nullptr;
  UiButton* freeRide = nullptr;
  UiButton* buyBikeButton = nullptr;
  UiText* buyBikeCost = nullptr;
  UiText* curBikeName = nullptr;
  UiText* curBikePower = nullptr;
  UiImage* curBikeSprite = nullptr;
  UiImage* _curBikeSprite = nullptr;
  UiText* popBikeName = nullptr;
  UiText* popUpgrade = nullptr;
  UiImage* popBikeSprite = nullptr;
  UiButton* popForceUpgrade = nullptr;
  UiButton* popNewBike = nullptr;
  const BikeData* bikeData = nullptr;
  int _bikeIndex = 0;
  bool _isActive = false;
  bool _isRented = false;
  GameObject* _freeUnlock = nullptr;
  GameObject* _freeRent = nullptr;

  // ---- Mission page ----
  const UiSprite* normal = nullptr;
  const UiSprite* warning = nullptr;
  const UiSprite* disable = nullptr;
  const UiSprite* missionLocked = nullptr;
  const UiSprite* missionUnlocked = nullptr;
  const UiSprite* missionCompleted = nullptr;
  const UiSprite* current = nullptr;
  const UiSprite* recommended = nullptr;
  const UiSprite* needed = nullptr;
  Color missionLockedColor{0.45f, 0.48f, 0.53f, 1};
  Color missionUnlockedColor{1, 0.78f, 0.2f, 1};
  Color missionCompletedColor{0.35f, 0.85f, 1, 1};
  UiText* _mission = nullptr;
  UiText* missionObjective = nullptr;
  UiText* missionReward = nullptr;
  UiText* curBikeNeeded = nullptr;
  UiText* powerText = nullptr;
  UiImage* currentPowerBG = nullptr;
  UiText* _EndlessScore = nullptr;

  // ---- Stats, settings and reward popups ----
  UiText* statLevel = nullptr;
  UiText* statHighscore = nullptr;
  UiText* statGameCount = nullptr;
  UiText* statTime = nullptr;
  UiText* statDistance = nullptr;
  UiText* statCrash = nullptr;
  UiText* statSpeed = nullptr;
  UiText* statOvertake = nullptr;
  // Each finished mission's best time and score, and the daily road's last
  // 30 days, as columns of one list each.
  UiText* statRecords = nullptr;
  UiText* statRecords2 = nullptr;
  UiText* statDaily = nullptr;
  UiText* statDaily2 = nullptr;
  UiText* statDaily3 = nullptr;
  UiText* statDaily4 = nullptr;
  UiButton* terms = nullptr;
  UiButton* policy = nullptr;
  UiButton* freeReward = nullptr;
  UiText* popRewardHeading = nullptr;
  UiText* popRewardValue = nullptr;
  UiImage* popHolder = nullptr;
  const UiSprite* _50 = nullptr;

  // The menu's music (on the main camera); Music() sets its volume.
  MenuMusic* menuMusic = nullptr;
  UIButtonSound* buttonSound = nullptr;  // the interface clicks, on the main camera
  // The links the settings popup opens (settings of the build; the scene may replace them).
  std::string termsLink, privacyLink;
  // The garage's 3D stand, shown with bikeHolder (scene content; may be absent).
  GameObject* stand = nullptr;
  // Told the bike shown after every selection (the garage's turning stand).
  Callback<void(int), 32> onBikeShown;
  // How many times each outcome reached the menu (diagnostics and tests).
  int freeCoinsCalls = 0, freeBikeCalls = 0, freeRideCalls = 0;

  MenuManager();

  // Every widget field, once, by its object name in the layout.
  template <class V>
  void VisitWidgets(V& v) {
    v("headerPanel", headerPanel);
    v("homePanel", homePanel);
    v("missionPanel", missionPanel);
    v("settingPanel", settingPanel);
    v("statPanel", statPanel);
    v("bikeHolder", bikeHolder);
    v("noInternet", noInternet);
    v("owned", owned);
    v("forceUpgrade", forceUpgrade);
    v("rewardPopup", rewardPopup);
    v("canvasSetting", canvasSetting);
    v("canvasStat", canvasStat);
    v("canvasInternet", canvasInternet);
    v("canvasOwned", canvasOwned);
    v("canvasUpgrade", canvasUpgrade);
    v("canvasReward", canvasReward);
    v("thumbnailHolder", thumbnailHolder);
    v("playBG", playBG);
    v("playTG", playTG);
    v("upgBG", upgBG);
    v("upgTG", upgTG);
    v("nextBG", nextBG);
    v("actionBtn", actionBtn);
    v("homeButton", homeButton);
    v("statButton", statButton);
    v("settingButton", settingButton);
    v("missionPanelButton", missionPanelButton);
    v("loadLevelButton", loadLevelButton);
    v("playerIcon", playerIcon);
    v("playerName", playerName);
    v("playerLevel", playerLevel);
    v("playerBalance", playerBalance);
    v("upgradeBtn", upgradeBtn);
    v("sound", sound);
    v("music", music);
    v("analytics", analytics);
    v("qualityButton", qualityButton);
    v("qualityText", qualityText);
    v("frameRateButton", frameRateButton);
    v("frameRateText", frameRateText);
    v("vsyncButton", vsyncButton);
    v("controlsButton", controlsButton);
    v("vsyncText", vsyncText);
    v("currentBalance", currentBalance);
    v("bikeTumbnail", bikeTumbnail);
    v("missionTumbnail", missionTumbnail);
    v("statClose", statClose);
    v("settingClose", settingClose);
    v("internetClose", internetClose);
    v("ownedClose", ownedClose);
    v("rewardClose", rewardClose);
    v("upgradeClose", upgradeClose);
    v("quitButton", quitButton);
    v("bikeName", bikeName);
    v("curSpeed", curSpeed);
    v("upgSpeed", upgSpeed);
    v("curStarfe", curStarfe);
    v("upgStarfe", upgStarfe);
    v("curBrake", curBrake);
    v("upgBrake", upgBrake);
    v("actionCost", actionCost);
    v("actionText", actionText);
    v("actionHint", actionHint);
    v("bikeSprite", bikeSprite);
    v("status", status);
    v("speedFill", speedFill);
    v("speedUpgFill", speedUpgFill);
    v("starfeFill", starfeFill);
    v("starfeUpgFill", starfeUpgFill);
    v("brakeFill", brakeFill);
    v("brakeUpgFill", brakeUpgFill);
    v("actionButton", actionButton);
    v("costHolder", costHolder);
    v("prevButton", prevButton);
    v("nextButton", nextButton);
    v("freeUnlock", freeUnlock);
    v("freeRide", freeRide);
    v("buyBikeButton", buyBikeButton);
    v("buyBikeCost", buyBikeCost);
    v("curBikeName", curBikeName);
    v("curBikePower", curBikePower);
    v("curBikeSprite", curBikeSprite);
    v("_curBikeSprite", _curBikeSprite);
    v("popBikeName", popBikeName);
    v("popUpgrade", popUpgrade);
    v("popBikeSprite", popBikeSprite);
    v("popForceUpgrade", popForceUpgrade);
    v("popNewBike", popNewBike);
    v("_freeUnlock", _freeUnlock);
    v("_freeRent", _freeRent);
    v("_mission", _mission);
    v("missionObjective", missionObjective);
    v("missionReward", missionReward);
    v("curBikeNeeded", curBikeNeeded);
    v("powerText", powerText);
    v("currentPowerBG", currentPowerBG);
    v("_EndlessScore", _EndlessScore);
    v("statLevel", statLevel);
    v("statHighscore", statHighscore);
    v("statGameCount", statGameCount);
    v("statTime", statTime);
    v("statDistance", statDistance);
    v("statCrash", statCrash);
    v("statSpeed", statSpeed);
    v("statOvertake", statOvertake);
    v("statRecords", statRecords);
    v("statRecords2", statRecords2);
    v("statDaily", statDaily);
    v("statDaily2", statDaily2);
    v("statDaily3", statDaily3);
    v("statDaily4", statDaily4);
    v("terms", terms);
    v("policy", policy);
    v("freeReward", freeReward);
    v("popRewardHeading", popRewardHeading);
    v("popRewardValue", popRewardValue);
    v("popHolder", popHolder);
  }
  // The pictures and colours the layout's settings name ("sprite:<field>", "color:<field>").
  template <class V>
  void VisitSprites(V& v) {
    v("spriteLock", spriteLock);
    v("spriteUnlock", spriteUnlock);
    v("thumbLock", thumbLock);
    v("thumbUnlock", thumbUnlock);
    v("normal", normal);
    v("warning", warning);
    v("disable", disable);
    v("missionLocked", missionLocked);
    v("missionUnlocked", missionUnlocked);
    v("missionCompleted", missionCompleted);
    v("current", current);
    v("recommended", recommended);
    v("needed", needed);
    v("_50", _50);
  }
  template <class V>
  void VisitColors(V& v) {
    v("missionLockedColor", missionLockedColor);
    v("missionUnlockedColor", missionUnlockedColor);
    v("missionCompletedColor", missionCompletedColor);
  }

  // ---- Home page, race start, balance, switches ----
  void HomePanel();
  void LoadGame();
  void RewardStatUpdate();
  void Sound(bool on);
  void Music(bool on);
  void Analytics(bool on);
  // Low, medium, high: the scenery from the next race, multisampling from the next start.
  void NextQuality();
  // Automatic, 30, 60, unlimited frames a second (at once).
  void NextFrameRate();
  // Waiting for the display's refresh, on or off (at once).
  void ToggleVsync();
  void GraphicsStatUpdate();
  // Popups: true puts it up, false takes it down.
  void Stats(bool stat);
  void Settings(bool stat);
  void Internet(bool stat);
  void Purchase(bool stat);
  void Upgrade(bool stat);
  void Reward(bool stat);
  // A popup counts as up from the start of its slide-in to the start of its slide-out.
  bool StatsUp() const;
  bool SettingsUp() const;
  bool InternetUp() const;
  bool PurchaseUp() const;
  bool UpgradeUp() const;
  bool RewardUp() const;
  bool HomeShown() const;
  bool MissionPageShown() const;
  // The back key's step (the every-frame check calls it when the key was pressed).
  void BackKey();

  // ---- Garage ----
  void BikeThumbnail();
  void SetBikeIndex(int index);
  void PrevBikeIndex();
  void NextBikeIndex();
  void BikeStatUpdate();
  void Action();
  void buyBikePressed();
  void FreeBike(bool stat);
  void FreeRide(bool stat);
  bool PurchasedStat() const;
  // The last bike of the unbroken run from bike 0 of bikes owned or whose level is reached.
  int NewestReachableBike() const;
  // Puts a catalogue outcome on the done or need-more-coins popup.
  void ShowOutcome(const PurchaseResult& result);
  // The free-upgrade offer's button.
  void FreeUpgrade();
  // The three advert offers of the menu.
  void RequestFreeCoins();
  void RequestFreeUnlock();
  void RequestFreeRide();

  // The carousels, when the scene has them (scrolling is all they add).
  void ScrollBikesTo(int index);
  void ScrollMissionsTo(int index);
  // Career <-> Endless, as a swipe on the mode carousel would.
  void ToggleMode();

  // ---- Mission page ----
  void MissionThumbnail();
  void SetMission(int index);
  void MissionPanel();
  void MissionStatUpdate();
  void MissUnlock() { MissionThumbnail(); }

  // ---- Stats and rewards ----
  void UserStatUpdate();
  void FreeCoins(bool stat);
  void RewardResult(Enums::RewardedAds kind, bool paid) override;
  // Opens a link of the settings popup (web links only).
  void OpenLink(const std::string& url);

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  struct PopupParts {
    UiLayer* canvas;
    UiRect* panel;
    bool* closing;
  };
  PopupParts PartsOf(int which);
  void Popup(int which, bool show);
  bool PopupUp(int which) const;
  void BindButtons();
  void OfferFreeUpgrade();
  // The offer needs an owned bike that is not upgraded yet: at the menu's
  // start the selection moves to one; with none left the offer ends (else
  // nothing could ever take it).
  void SettleFreeUpgradeOffer(bool moveSelection);
  void SetHomeOrder(int order);
  void SlideKnob(UiToggle* toggle, bool on);
  // A settings switch: its knob slides, it shows `on`, and the setting is saved when it changed.
  void SetSwitch(UiToggle* toggle, bool on, bool SettingPrefs::*setting);
  void NeedMoreCoins(int shortfall);
  void ShowDone(int bike, const char* line);
  void SelectNewestReachable();
  void AfterPurchase(const PurchaseResult& result);

  struct BikePictures {
    const UiSprite* icon;
    const UiSprite* sprite;
    const UiSprite* curSprite;
    const UiSprite* unlockSprite;
  };
  const BikePictures* PicturesOf(int bike);
  static BikePictures PicturesFor(const BikesUI& bike, int index);
  bool RentUsed(int bike);

  std::vector<BikePictures> pictures_;
  std::vector<bool> rentUsed_;
  bool thumbsBound_ = false;
  bool missionThumbsBound_ = false;
  bool offering_ = false;  // the free upgrade is offered
  bool closing_[6] = {};
  bool bare_[6] = {};  // popups of a controller without widgets
  bool duplicate_ = false;
  bool buttonsBound_ = false;
  bool offerBound_ = false;
  bool scrolledOnce_ = false;
};

}  // namespace kestrio
