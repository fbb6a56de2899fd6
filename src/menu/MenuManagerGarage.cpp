// The garage (home page): the selected bike's picture, figures and action
// area, the bike thumbnails, buying and upgrading through the catalogue, and
// the free unlock and free ride paid by rewarded adverts.
#include <cstdio>

#include "data/BaseManager.h"
#include "data/PPBikesData.h"
#include "menu/BikeTumbnail.h"
#include "menu/MenuManager.h"
#include "menu/MenuText.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "presentation/UIButtonSound.h"

namespace kestrio {

namespace {

constexpr float kBarFull = 200;  // a figure of 200 fills its bar
constexpr int kModelFamilies = 8;  // bike_1 .. bike_8, as the race's models

void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

// Bars show a share of kBarFull: a figure of 50 gives 50 / 200 = 0.25 of the bar.
void Fill(UiImage* bar, float value) {
  if (bar) bar->SetFillAmount(value / kBarFull);
}

// Without a base the level counts as 0, so a bike with an unlockLevel of 1 or more is not reached
// by level.
int PlayerLevel(const BaseManager* base) {
  return base ? base->stats.level : 0;
}

}  // namespace

// A catalogue bike's pictures; until its own are shipped, the drawing of its model family.
MenuManager::BikePictures MenuManager::PicturesFor(const BikesUI& e, int i) {
  char family[16];
  // Indexes start at 0 and the drawings at 1: index 0 takes bike_1, 7 takes bike_8, and 8 wraps
  // round to bike_1.
  std::snprintf(family, sizeof family, "bike_%d", i % kModelFamilies + 1);
  const UiSprite* fallback = UiSpriteNamed(family);
  // Each of the four pictures falls back on its own, so a bike with only an icon keeps it and
  // takes the family drawing for the rest. The result is null when the family drawing is not found
  // either.
  auto pick = [fallback](const std::string& name) {
    const UiSprite* s = UiSpriteNamed(name);
    return s ? s : fallback;
  };
  return {pick(e.icon), pick(e.sprite), pick(e.curSprite), pick(e.unlockSprite)};
}

// Makes the same lookups as PicturesOf but keeps nothing, so pictures_ is still filled on the
// menu's first use.
void MenuManager::WarmBikePictures(const BikeManager& bikes) {
  int i = 0;
  for (const BikesUI& e : bikes.bikeUI) PicturesFor(e, i++);
}

// Pictures are looked up once per menu, so selecting bikes never searches the atlas.
const MenuManager::BikePictures* MenuManager::PicturesOf(int bike) {
  if (!bikeManager) return nullptr;
  // The list is rebuilt only when its size differs from the catalogue's. Entries changed in place,
  // with the count unchanged, keep their old pictures, and a rebuild ends the life of pointers
  // handed out earlier.
  if (pictures_.size() != bikeManager->bikeUI.size()) {
    pictures_.clear();
    pictures_.reserve(bikeManager->bikeUI.size());
    int i = 0;
    for (const BikesUI& e : bikeManager->bikeUI) pictures_.push_back(PicturesFor(e, i++));
  }
  if (bike < 0 || bike >= static_cast<int>(pictures_.size())) return nullptr;
  return &pictures_[static_cast<std::size_t>(bike)];
}

// The free-ride marks, read once per menu: only the menu sets them.
bool MenuManager::RentUsed(int bike) {
  if (!bikeManager || bike < 0 || bike >= bikeManager->bikeCount()) return false;
  // The first valid call sizes and fills the marks for the whole catalogue. FreeRide relies on
  // this when it writes straight into rentUsed_.
  if (static_cast<int>(rentUsed_.size()) != bikeManager->bikeCount()) {
    rentUsed_.assign(static_cast<std::size_t>(bikeManager->bikeCount()), false);
    for (int i = 0; i < bikeManager->bikeCount(); ++i)
      rentUsed_[static_cast<std::size_t>(i)] = PPBikesData::getRentStatus(bikeManager->collection.bdata[static_cast<std::size_t>(i)].name);
  }
  return rentUsed_[static_cast<std::size_t>(bike)];
}

// ---- Thumbnails ----

void MenuManager::BikeThumbnail() {
  if (!bikeManager) return;
  const int level = PlayerLevel(game.base);
  for (int i = 0; i < bikeTumbnail.size(); ++i) {
    BikeTumbnail* t = bikeTumbnail[i];
    // This method runs again after an unlock or a free ride, so handlers are added on the first
    // pass only; otherwise one click would select the bike several times. The flag is raised after
    // the loop because it must stay false for the whole first pass.
    if (!thumbsBound_ && t->btn) {
      t->btn->onClick.Add([this, i] { SetBikeIndex(i); });
      if (buttonSound) buttonSound->Attach(*t->btn, ButtonSound::Select);
    }
    // Thumbnails beyond the catalogue have no data to show. Their click handler is harmless, as
    // SetBikeIndex refuses the index.
    if (i >= bikeManager->bikeCount()) continue;
    if (const BikePictures* p = PicturesOf(i); p && t->icon) t->icon->sprite = p->icon;
    if (t->name && i < static_cast<int>(bikeManager->bikeUI.size())) t->name->SetText(bikeManager->bikeUI[static_cast<std::size_t>(i)].dispName);
    const BikeData& b = bikeManager->collection.bdata[static_cast<std::size_t>(i)];
    if (!t->isLocked) continue;
    if (b.beenOwned) {
      t->isLocked->SetEnabled(false);
    } else {
      // _unlocked may be shorter than the bike list; a bike without an entry counts as not lifted.
      const bool lifted = i < static_cast<int>(bikeManager->collection._unlocked.size()) && bikeManager->collection._unlocked[static_cast<std::size_t>(i)];
      t->isLocked->SetEnabled(true);
      // The mark stays on until the bike is owned, and only its picture changes. With unlockLevel
      // 5, level 4 shows thumbLock, while level 5 or a lifted lock shows thumbUnlock.
      t->isLocked->sprite = level >= b.unlockLevel || lifted ? thumbUnlock : thumbLock;
    }
  }
  thumbsBound_ = true;
}

// ---- Selection ----

void MenuManager::SetBikeIndex(int index) {
  if (!bikeManager || index < 0 || index >= bikeManager->bikeCount()) return;
  ScrollBikesTo(index);
  for (int i = 0; i < bikeTumbnail.size(); ++i)
    if (BikeTumbnail* t = bikeTumbnail[i]; t->isActive) t->isActive->SetEnabled(i == index);
  bikeData = &bikeManager->collection.bdata[static_cast<std::size_t>(index)];
  // Set before PurchasedStat is asked below, since that compares curBike with rentIndex to
  // recognise a rented bike.
  bikeManager->curBike = index;
  if (prevButton) prevButton->SetInteractable(index > 0);
  // The end is counted in thumbnails: with 10 of them, the next button goes off at index 9.
  if (nextButton) nextButton->SetInteractable(index < bikeTumbnail.size() - 1);
  bikeManager->Load();
  // Saved when it changes: the mission page reselects the last bike on every visit.
  if (PurchasedStat() && (bikeManager->lastBike != index || bikeManager->collection.lastBike != index)) {
    // Only an owned bike or the one on rent gets here. Browsing a locked bike leaves lastBike
    // alone, so the mission page goes back to the bike recorded before.
    bikeManager->lastBike = index;
    bikeManager->Save();
  }
  BikeStatUpdate();
  // The play button depends on the selected bike's power and ownership, so the mission figures
  // follow each selection. The onBikeShown callback comes last, when the widgets are already
  // written.
  MissionStatUpdate();
  if (onBikeShown) onBikeShown(index);
}

void MenuManager::PrevBikeIndex() {
  if (!bikeManager || bikeManager->curBike <= 0) return;
  ScrollBikesTo(bikeManager->curBike - 1);
  SetBikeIndex(bikeManager->curBike - 1);
}

void MenuManager::NextBikeIndex() {
  if (!bikeManager || bikeManager->curBike >= bikeTumbnail.size() - 1) return;
  ScrollBikesTo(bikeManager->curBike + 1);
  SetBikeIndex(bikeManager->curBike + 1);
}

// A rental counts only while the rented bike is the one selected; renting bike 3 does not make
// bike 4 usable.
bool MenuManager::PurchasedStat() const {
  if (!bikeManager || !bikeData) return false;
  return bikeData->beenOwned || (bikeManager->rented && bikeManager->rentIndex == bikeManager->curBike);
}

int MenuManager::NewestReachableBike() const {
  if (!bikeManager) return 0;
  const int level = PlayerLevel(game.base);
  int last = 0;
  for (int i = 0; i < bikeManager->bikeCount(); ++i) {
    const BikeData& b = bikeManager->collection.bdata[static_cast<std::size_t>(i)];
    // The walk ends at the first bike neither owned nor reached by level, whatever comes after it.
    // At level 5, with nothing owned and unlock levels 1, 3, 6 and 4, the answer is index 1. A
    // lock lifted by an advert is not considered.
    if (!b.beenOwned && level < b.unlockLevel) break;
    last = i;
  }
  return last;
}

void MenuManager::SelectNewestReachable() {
  const int i = NewestReachableBike();
  ScrollBikesTo(i);
  SetBikeIndex(i);
}

// ---- The garage's refresh ----

void MenuManager::BikeStatUpdate() {
  if (!bikeManager || !bikeManager->data || bikeManager->bikeCount() == 0) return;
  bikeData = bikeManager->data;
  const BikeData& b = *bikeData;
  const int cur = bikeManager->curBike;
  const bool isOwned = b.beenOwned;
  const bool lifted = bikeManager->unlocked;
  const bool reached = PlayerLevel(game.base) >= b.unlockLevel;
  _isActive = isOwned || lifted;
  _isRented = RentUsed(cur);

  // The free unlock is offered until the bike is owned or lifted, even if the level is already
  // reached. The free ride goes away once its mark is set, so it is given once per bike.
  Show(_freeUnlock, !isOwned && !lifted);
  Show(_freeRent, !isOwned && !_isRented);
  if (bikeName) bikeName->SetText(b.name);
  const BikePictures* pics = PicturesOf(cur);
  if (bikeSprite && pics) bikeSprite->sprite = pics->sprite;

  MenuText::Float(curSpeed, b.ui_speed);
  MenuText::Float(upgSpeed, b.ui_speedUpgrade);
  MenuText::Float(curStarfe, b.ui_starfe);
  MenuText::Float(upgStarfe, b.ui_starfeUpgrade);
  MenuText::Float(curBrake, b.ui_brake);
  MenuText::Float(upgBrake, b.ui_brakeUpgrade);
  Fill(speedFill, b.ui_speed);
  Fill(speedUpgFill, b.ui_speedUpgrade);
  Fill(starfeFill, b.ui_starfe);
  Fill(starfeUpgFill, b.ui_starfeUpgrade);
  Fill(brakeFill, b.ui_brake);
  Fill(brakeUpgFill, b.ui_brakeUpgrade);

  if (actionHint) {
    actionHint->SetEnabled(!isOwned && !lifted && !reached);
    MenuText::Printf(actionHint, "unlock at level %d", b.unlockLevel);
  }
  if (cur < static_cast<int>(bikeManager->bikeUI.size()) && curBikeName)
    curBikeName->SetText(bikeManager->bikeUI[static_cast<std::size_t>(cur)].dispName);
  MenuText::Float(curBikePower, b.ui_speed);
  if (pics) {
    if (curBikeSprite) curBikeSprite->sprite = pics->curSprite;
    if (_curBikeSprite) _curBikeSprite->sprite = pics->curSprite;
  }

  // The free-upgrade offer stands in for the action button, on a bike it can upgrade.
  const bool offer = offering_ && isOwned && !b.beenUpgraded;
  // The offer's button and the usual one are alternatives, and one refresh sets both. The buy
  // button is put away here too, so that only the used-ride case below brings it back.
  if (actionBtn) actionBtn->gameObject().SetActive(offer);
  Show(GOUpgradeButton, !offer);
  Show(GOBuyButton, false);
  if (offer) {
    if (status) status->SetEnabled(false);
    if (actionText) actionText->SetText("UPGRADE");
    if (actionCost) actionCost->SetText("free");
    Show(costHolder, true);
    // Leaving here keeps the price code below from writing over "free".
    return;
  }

  if (isOwned && b.beenUpgraded) {
    if (status) status->SetEnabled(false);
    if (actionText) actionText->SetText("UPGRADED");
    if (actionButton) actionButton->SetInteractable(false);
    Show(costHolder, false);
    return;
  }
  // These defaults describe a locked bike, and the branches change what differs. With price 500
  // and unlockLevel 6, a player at level 4 sees LOCKED, 500 and a dead button; at level 6 it is
  // BUY, 500 and live. An owned bike shows upgradePrice instead.
  const char* caption = "LOCKED";
  int cost = b.price;
  bool interactable = false;
  if (isOwned) {
    caption = "UPGRADE";
    cost = b.upgradePrice;
    interactable = true;
    if (status) status->SetEnabled(false);
  } else if (reached || lifted) {
    caption = "BUY";
    interactable = true;
    if (status) {
      status->sprite = spriteUnlock;
      status->SetEnabled(false);
    }
    // _isRented means the free ride has been used, not that a rental is running. Such a bike swaps
    // the upgrade button for the buy button, which carries its own price text.
    if (_isRented) {
      Show(GOUpgradeButton, false);
      Show(GOBuyButton, true);
      MenuText::Int(buyBikeCost, b.price);
    }
  } else if (status) {
    status->sprite = spriteLock;
    status->SetEnabled(true);
  }
  if (actionText) actionText->SetText(caption);
  MenuText::Int(actionCost, cost);
  if (actionButton) actionButton->SetInteractable(interactable);
  Show(costHolder, true);
}

// ---- Buying and upgrading ----

void MenuManager::ShowDone(int bike, const char* line) {
  // Without a catalogue entry there is no name to show, so the popup stays down and only the log
  // tells.
  if (!bikeManager || bike < 0 || bike >= static_cast<int>(bikeManager->bikeUI.size())) {
    log::Info("failed");
    return;
  }
  if (popBikeName) popBikeName->SetText(bikeManager->bikeUI[static_cast<std::size_t>(bike)].dispName);
  if (popUpgrade) popUpgrade->SetText(line);
  if (const BikePictures* p = PicturesOf(bike); p && popBikeSprite) popBikeSprite->sprite = p->unlockSprite;
  Purchase(true);
}

void MenuManager::ShowOutcome(const PurchaseResult& result) {
  switch (result.kind) {
    case PurchaseResult::Kind::Bought: ShowDone(result.bike, "bike purchased"); break;
    case PurchaseResult::Kind::Upgraded: ShowDone(result.bike, "bike upgraded"); break;
    case PurchaseResult::Kind::NeedMoreCoins: NeedMoreCoins(result.shortfall); break;
    case PurchaseResult::Kind::Nothing:
    case PurchaseResult::Kind::Failed: break;
  }
}

void MenuManager::AfterPurchase(const PurchaseResult& result) {
  ShowOutcome(result);
  // This tests the bike, not the result: a press that bought nothing still makes an owned bike the
  // last one and saves it.
  if (bikeManager && bikeManager->data && bikeManager->data->beenOwned) {
    bikeManager->lastBike = bikeManager->curBike;
    if (BikeTumbnail* t = bikeTumbnail[bikeManager->curBike]; t && t->isLocked) t->isLocked->SetEnabled(false);
    bikeManager->Save();
  }
  RewardStatUpdate();
  BikeStatUpdate();
  MissionStatUpdate();
  SettleFreeUpgradeOffer(false);  // an upgrade bought with coins may leave it nothing to take
}

void MenuManager::Action() {
  if (!bikeManager) return;
  AfterPurchase(bikeManager->Upgrade());
}

void MenuManager::buyBikePressed() {
  if (!bikeManager) return;
  AfterPurchase(bikeManager->makeBikePurchase());
}

// ---- Advert outcomes ----

void MenuManager::FreeBike(bool stat) {
  ++freeBikeCalls;
  if (!stat) {
    Internet(true);
    return;
  }
  // _bikeIndex was noted when the advert was requested, so the reward goes to that bike and not to
  // whatever curBike is now.
  if (!bikeManager || _bikeIndex < 0 || _bikeIndex >= bikeManager->bikeCount()) return;
  // Resizing first makes the write below valid when the list is shorter than the catalogue.
  // Existing marks are kept and new entries start as false.
  bikeManager->collection._unlocked.resize(static_cast<std::size_t>(bikeManager->bikeCount()), false);
  bikeManager->collection._unlocked[static_cast<std::size_t>(_bikeIndex)] = true;
  ShowDone(_bikeIndex, "bike unlocked");
  bikeManager->Save();
  bikeManager->Load();
  BikeStatUpdate();
  MissionStatUpdate();
  BikeThumbnail();
}

void MenuManager::FreeRide(bool stat) {
  ++freeRideCalls;
  if (!stat) {
    Internet(true);
    return;
  }
  if (!bikeManager || _bikeIndex < 0 || _bikeIndex >= bikeManager->bikeCount()) return;
  // The bike the advert was asked for: the full-screen advert let nothing change the selection.
  const BikeData& bike = bikeManager->collection.bdata[static_cast<std::size_t>(_bikeIndex)];
  // The call also sizes rentUsed_, which makes the indexed write below valid.
  if (!RentUsed(_bikeIndex)) {
    PPBikesData::setRentStatus(bike.name, true);
    rentUsed_[static_cast<std::size_t>(_bikeIndex)] = true;
  }
  // There is one rental at a time: a new one replaces rentIndex, while the earlier bike keeps its
  // used mark. Both fields are set before SetBikeIndex, whose PurchasedStat test reads them.
  bikeManager->rented = true;
  bikeManager->rentIndex = _bikeIndex;
  ShowDone(_bikeIndex, "bike rented");
  bikeManager->Save();  // also writes the free-ride mark to disk
  bikeManager->Load();
  SetBikeIndex(_bikeIndex);
  BikeThumbnail();
}

}  // namespace kestrio
