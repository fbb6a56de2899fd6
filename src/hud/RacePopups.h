#pragma once
// The race popups: a bike unlocked, the bike's power against the next
// mission's, and the near-miss marks that fly up from a close pass.
#include "hud/HudFields.h"

namespace kestrio {

class HUDManager;
class UiButton;
class UiImage;
class UiRect;
class UiText;
struct UiSprite;

class RacePopups {
 public:
  explicit RacePopups(HUDManager& hud);
  RacePopups(const RacePopups&) = delete;
  RacePopups& operator=(const RacePopups&) = delete;

  HudPopup unlockBike;  // panel unlockBike, box unlockGO
  UiText* bikeName = nullptr;
  UiImage* bikeSprite = nullptr;
  UiButton* buy = nullptr;
  UiButton* ok = nullptr;
  HudPopup powerPopup;  // panel powerPopup, box powerGO
  UiText* header = nullptr;
  UiImage* headerBG = nullptr;
  UiText* curBikeName = nullptr;
  UiImage* curBikeSprite = nullptr;
  UiText* currentPowerText = nullptr;
  UiImage* currentBG = nullptr;
  UiText* neededPowerText = nullptr;
  UiText* powerStat = nullptr;
  UiText* balance = nullptr;
  UiButton* popHome = nullptr;
  UiButton* popPlay = nullptr;
  const UiSprite* needed = nullptr;
  const UiSprite* recommended = nullptr;
  const UiSprite* neededHeader = nullptr;
  const UiSprite* recommendedHeader = nullptr;
  const UiSprite* warning = nullptr;
  UiRect* overtakeGO = nullptr;          // near-miss mark template
  GameObject* canvasOvertake = nullptr;  // where the marks fly

  // What the power popup offers (the flow's figures for the next mission).
  bool popPlayInteractable = true;
  float currentPower = 0, neededPower = 0;
  int powerBalance = 0;
  bool powerNeeded = false;                    // "needed" (true) or "recommended" (false)
  HudWatched<int, RacePopups> announcedBike;  // bike shown in the unlock popup, -1 none

  int overtakePopups = 0;
  int liveMarks = 0;  // near-miss marks in flight

  template <class V>
  void VisitWidgets(V& v) {
    v("unlockBike", unlockBike);
    v("bikeName", bikeName);
    v("bikeSprite", bikeSprite);
    v("buy", buy);
    v("ok", ok);
    v("powerPopup", powerPopup);
    v("header", header);
    v("headerBG", headerBG);
    v("curBikeName", curBikeName);
    v("curBikeSprite", curBikeSprite);
    v("currentPowerText", currentPowerText);
    v("currentBG", currentBG);
    v("neededPowerText", neededPowerText);
    v("powerStat", powerStat);
    v("balance", balance);
    v("popHome", popHome);
    v("popPlay", popPlay);
    v("overtakeGO", overtakeGO);
    v("canvasOvertake", canvasOvertake);
  }
  template <class V>
  void VisitSprites(V& v) {
    v("needed", needed);
    v("recommended", recommended);
    v("neededHeader", neededHeader);
    v("recommendedHeader", recommendedHeader);
    v("warning", warning);
  }

  void Reset();
  void MakeMarks();  // the pool, at the start
  void BindButtons();
  void UnlockPopup(bool show);
  void PowerPopup(bool show);
  void OfferPower(bool needed, float current, float neededOrRecommended, int balance);
  // The power popup's contents, for the bike ridden.
  void FillPowerPopup();
  void OvertakePopup(float side);

 private:
  friend struct PopupHooks;
  void ApplyAnnouncedBike();
  GameObject& MakeMark();

  HUDManager* hud_;
  // Near-miss marks copied at the start, so a pass during the race makes no object.
  static constexpr int kMarkPool = 8;
  GameObject* markPool_[kMarkPool] = {};
};

}  // namespace kestrio
