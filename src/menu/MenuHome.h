#pragma once
// The home page: the header with the coin balance and its buttons, the
// footer, and the garage: the selected bike's picture, figures and action
// area, the bike thumbnails, buying and upgrading through the catalogue, the
// first-time free upgrade, and the free unlock and free ride paid by adverts.
#include <optional>
#include <vector>

#include "data/BikeManager.h"
#include "menu/MenuList.h"
#include "platform/Callback.h"
#include "platform/Engine.h"

namespace kestrio {

class BikeTumbnail;
class MenuManager;
class ThumbnailScroll;
class UiButton;
class UiImage;
class UiText;
struct UiSprite;

class MenuHome {
 public:
  // Draw orders of the home page's layer: normal, and while the free upgrade is offered.
  static constexpr int kHomeOrder = 1;
  static constexpr int kOfferOrder = 50;

  // Decodes and packs every bike's garage pictures ahead of the menu (the start screen's wait).
  static void WarmBikePictures(const BikeManager& bikes);

  // ---- Header and footer ----
  GameObject* headerPanel = nullptr;
  GameObject* homePanel = nullptr;  // carries a layer with its own draw order
  UiButton* homeButton = nullptr;
  UiButton* statButton = nullptr;
  UiButton* settingButton = nullptr;
  UiButton* quitButton = nullptr;  // desktop
  UiImage* playerIcon = nullptr;
  UiText* playerName = nullptr;
  UiText* playerLevel = nullptr;
  UiText* playerBalance = nullptr;
  UiButton* missionPanelButton = nullptr;
  UiButton* freeReward = nullptr;
  // The first-time hints: play, the free upgrade, next.
  GameObject* playBG = nullptr;
  GameObject* playTG = nullptr;
  GameObject* upgBG = nullptr;
  GameObject* upgTG = nullptr;
  GameObject* nextBG = nullptr;

  // ---- Garage ----
  GameObject* bikeHolder = nullptr;
  GameObject* thumbnailHolder = nullptr;
  MenuList<BikeTumbnail> bikeTumbnail;
  UiText* bikeName = nullptr;
  UiImage* bikeSprite = nullptr;
  UiButton* prevButton = nullptr;
  UiButton* nextButton = nullptr;
  UiText* curSpeed = nullptr;
  UiText* upgSpeed = nullptr;
  UiText* curStarfe = nullptr;
  UiText* upgStarfe = nullptr;
  UiText* curBrake = nullptr;
  UiText* upgBrake = nullptr;
  UiImage* speedFill = nullptr;
  UiImage* speedUpgFill = nullptr;
  UiImage* starfeFill = nullptr;
  UiImage* starfeUpgFill = nullptr;
  UiImage* brakeFill = nullptr;
  UiImage* brakeUpgFill = nullptr;
  UiButton* actionButton = nullptr;
  UiButton* actionBtn = nullptr;  // the free upgrade, in the action button's place
  UiText* actionCost = nullptr;
  UiText* actionText = nullptr;
  UiText* actionHint = nullptr;
  UiImage* status = nullptr;
  GameObject* costHolder = nullptr;
  UiButton* buyBikeButton = nullptr;
  UiText* buyBikeCost = nullptr;
  GameObject* _freeUnlock = nullptr;
  GameObject* _freeRent = nullptr;
  UiButton* freeUnlock = nullptr;
  UiButton* freeRide = nullptr;

  const UiSprite* spriteLock = nullptr;
  const UiSprite* spriteUnlock = nullptr;
  const UiSprite* thumbLock = nullptr;
  const UiSprite* thumbUnlock = nullptr;

  // The garage's 3D stand, shown with bikeHolder (scene content; may be absent).
  GameObject* stand = nullptr;
  // Told the bike shown after every selection (the garage's turning stand).
  Callback<void(int), 32> onBikeShown;
  ThumbnailScroll* thumbnailScroll = nullptr;  // the bike row, found at start
  const BikeData* bikeData = nullptr;
  int _bikeIndex = 0;  // the bike an advert was asked for
  bool _isActive = false;
  bool _isRented = false;

  template <class V>
  void VisitWidgets(V& v) {
    v("headerPanel", headerPanel);
    v("homePanel", homePanel);
    v("homeButton", homeButton);
    v("statButton", statButton);
    v("settingButton", settingButton);
    v("quitButton", quitButton);
    v("playerIcon", playerIcon);
    v("playerName", playerName);
    v("playerLevel", playerLevel);
    v("playerBalance", playerBalance);
    v("missionPanelButton", missionPanelButton);
    v("freeReward", freeReward);
    v("playBG", playBG);
    v("playTG", playTG);
    v("upgBG", upgBG);
    v("upgTG", upgTG);
    v("nextBG", nextBG);
    v("bikeHolder", bikeHolder);
    v("thumbnailHolder", thumbnailHolder);
    v("bikeTumbnail", bikeTumbnail);
    v("bikeName", bikeName);
    v("bikeSprite", bikeSprite);
    v("prevButton", prevButton);
    v("nextButton", nextButton);
    v("curSpeed", curSpeed);
    v("upgSpeed", upgSpeed);
    v("curStarfe", curStarfe);
    v("upgStarfe", upgStarfe);
    v("curBrake", curBrake);
    v("upgBrake", upgBrake);
    v("speedFill", speedFill);
    v("speedUpgFill", speedUpgFill);
    v("starfeFill", starfeFill);
    v("starfeUpgFill", starfeUpgFill);
    v("brakeFill", brakeFill);
    v("brakeUpgFill", brakeUpgFill);
    v("actionButton", actionButton);
    v("actionBtn", actionBtn);
    v("actionCost", actionCost);
    v("actionText", actionText);
    v("actionHint", actionHint);
    v("status", status);
    v("costHolder", costHolder);
    v("buyBikeButton", buyBikeButton);
    v("buyBikeCost", buyBikeCost);
    v("_freeUnlock", _freeUnlock);
    v("_freeRent", _freeRent);
    v("freeUnlock", freeUnlock);
    v("freeRide", freeRide);
  }
  template <class V>
  void VisitSprites(V& v) {
    v("spriteLock", spriteLock);
    v("spriteUnlock", spriteUnlock);
    v("thumbLock", thumbLock);
    v("thumbUnlock", thumbUnlock);
  }

  void Attach(MenuManager& menu) { menu_ = &menu; }
  void BindButtons();
  // The page and what goes with it (the stand, the way to the mission page).
  void ShowPage(bool shown);
  void ShowPlayHint();
  void ShowBalance(int coins);
  // At the menu's start: the saved bike when owned, else the newest reachable.
  void SelectInitialBike();

  void BikeThumbnail();
  void SetBikeIndex(int index);
  void PrevBikeIndex();
  void NextBikeIndex();
  void BikeStatUpdate();
  void Action();
  void buyBikePressed();
  void FreeBike(bool paid);
  void FreeRide(bool paid);
  bool PurchasedStat() const;
  // The last bike of the unbroken run from bike 0 of bikes owned or whose level is reached.
  int NewestReachableBike() const;
  void SelectNewestReachable();
  // Puts a catalogue outcome on the done or need-more-coins popup.
  void ShowOutcome(const PurchaseResult& result);
  // The first return to the menu offers one upgrade for free.
  void OfferFreeUpgrade();
  void FreeUpgrade();
  bool offering() const { return offering_; }
  void RequestFreeUnlock();
  void RequestFreeRide();
  // The bike row, when the scene has it (scrolling is all it adds).
  void ScrollBikesTo(int index);

 private:
  BikeManager* bikeManager() const;  // the menu's catalogue
  struct BikePictures {
    const UiSprite* icon;
    const UiSprite* sprite;
    const UiSprite* curSprite;
    const UiSprite* unlockSprite;
  };
  static BikePictures PicturesFor(const BikesUI& bike, int index);
  const BikePictures* PicturesOf(int bike);
  bool RentUsed(int bike);
  // The offer needs an owned bike that is not upgraded yet: at the menu's
  // start the selection moves to one; with none left the offer ends (else
  // nothing could ever take it).
  void SettleFreeUpgradeOffer(bool moveSelection);
  void SetHomeOrder(int order);
  void ShowDone(int bike, const char* line);
  void AfterPurchase(const PurchaseResult& result);

  MenuManager* menu_ = nullptr;
  std::vector<BikePictures> pictures_;
  std::vector<bool> rentUsed_;
  bool thumbsBound_ = false;
  bool offering_ = false;  // the free upgrade is offered
  bool offerBound_ = false;
};

}  // namespace kestrio
