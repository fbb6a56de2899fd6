/*
 * Keeps a selected bike in step between the shared bike catalogue and the garage's widgets. A
 * selection goes through SetBikeIndex, which writes the catalogue's curBike, reloads it, saves
 * when needed, and then lets BikeStatUpdate redraw the captions, bars and buttons from the
 * catalogue's data. Purchases, free upgrades and advert rewards change the catalogue first, save
 * it, and end in the same redraw. Advert rewards arrive later through MenuManager, so the bike
 * they are for is held in _bikeIndex from request to reward. Attach must run before the rest,
 * since the catalogue, popups and mission page are reached through menu_.
 */
#include "menu/MenuHome.h"

#include <cstdio>

#include "data/BaseManager.h"
#include "data/PPBikesData.h"
#include "data/UserExperienceManager.h"
#include "menu/BikeTumbnail.h"
#include "menu/MenuManager.h"
#include "menu/MenuPanel.h"
#include "menu/MenuText.h"
#include "menu/ThumbnailScroll.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "services/PopupManager.h"

namespace kestrio {

namespace {

constexpr float kBarFull = 200;    // a figure of 200 fills its bar
constexpr int kModelFamilies = 8;  // bike_1 .. bike_8, as the race's models

using menu::Show;

// The division is by a float and is not clamped here: a figure of 150 gives 0.75, and 250 would
// give 1.25.
void Fill(UiImage* bar, float value) {
  if (bar) bar->SetFillAmount(value / kBarFull);
}

// Without player data the level counts as 0, so a bike with a higher unlock level that is neither
// owned nor lifted shows as locked.
int PlayerLevel(const BaseManager* base) { return base ? base->stats.level : 0; }

}  // namespace

BikeManager* MenuHome::bikeManager() const { return menu_->bikeManager; }

// A catalogue bike's pictures; until its own are shipped, the drawing of its model family.
MenuHome::BikePictures MenuHome::PicturesFor(const BikesUI& e, int i) {
  char family[16];
  // Entries past the eighth reuse the drawings from the start: index 7 gives bike_8, and index 8
  // gives 8 % 8 + 1, so bike_1 again.
  std::snprintf(family, sizeof family, "bike_%d", i % kModelFamilies + 1);
  const UiSprite* fallback = UiSpriteNamed(family);
  // Falls back picture by picture, so an entry that has only its icon keeps that icon and takes
  // the family drawing for the other three. The result is still null when the family drawing is
  // missing too.
  auto pick = [fallback](const std::string& name) {
    const UiSprite* s = UiSpriteNamed(name);
    return s ? s : fallback;
  };
  return {pick(e.icon), pick(e.sprite), pick(e.curSprite), pick(e.unlockSprite)};
}

// The results are dropped; the lookups themselves are the purpose. The index must count as it does
// in PicturesOf, or the fallback names asked for here would differ from those the menu needs.
void MenuHome::WarmBikePictures(const BikeManager& bikes) {
  int i = 0;
  for (const BikesUI& e : bikes.bikeUI) PicturesFor(e, i++);
}

// Pictures are looked up once per menu, so selecting bikes never searches the atlas.
const MenuHome::BikePictures* MenuHome::PicturesOf(int bike) {
  if (!bikeManager()) return nullptr;
  // The size doubles as the "not filled yet" mark, so the list is built on the first call and
  // again if the catalogue's entry count changes. A change to an entry's sprite names alone does
  // not refresh it.
  if (pictures_.size() != bikeManager()->bikeUI.size()) {
    pictures_.clear();
    pictures_.reserve(bikeManager()->bikeUI.size());
    int i = 0;
    for (const BikesUI& e : bikeManager()->bikeUI) pictures_.push_back(PicturesFor(e, i++));
  }
  // This checks against the picture entries, not bikeCount(), so a bike without a bikeUI entry
  // gives null and callers must allow for that.
  if (bike < 0 || bike >= static_cast<int>(pictures_.size())) return nullptr;
  return &pictures_[static_cast<std::size_t>(bike)];
}

// The free-ride marks, read once per menu: only the menu sets them.
bool MenuHome::RentUsed(int bike) {
  if (!bikeManager() || bike < 0 || bike >= bikeManager()->bikeCount()) return false;
  // Filled for the whole catalogue at once. Code that sets a mark later must also update this
  // copy, as FreeRide does, because the stored marks are not read again while the size matches.
  if (static_cast<int>(rentUsed_.size()) != bikeManager()->bikeCount()) {
    rentUsed_.assign(static_cast<std::size_t>(bikeManager()->bikeCount()), false);
    for (int i = 0; i < bikeManager()->bikeCount(); ++i)
      rentUsed_[static_cast<std::size_t>(i)] =
          PPBikesData::getRentStatus(bikeManager()->collection.bdata[static_cast<std::size_t>(i)].name);
  }
  return rentUsed_[static_cast<std::size_t>(bike)];
}

// ---- Thumbnails ----

void MenuHome::BikeThumbnail() {
  // Runs again after an advert reward to repaint the locks, so whatever it does must bear
  // repeating. It needs the catalogue; without one the buttons stay unbound and a later call can
  // still bind them.
  if (!bikeManager()) return;
  const int level = PlayerLevel(menu_->game.base);
  for (int i = 0; i < bikeTumbnail.size(); ++i) {
    BikeTumbnail* t = bikeTumbnail[i];
    // Handlers are added on the first full pass only; a second binding would make one press select
    // twice. The index is captured by value because the loop variable is gone by the time of the
    // press.
    if (!thumbsBound_ && t->btn)
      menu::Bind(
          menu_->buttonSound, t->btn, [this, i] { SetBikeIndex(i); }, ButtonSound::Select);
    // There may be more thumbnails than bikes. The extra ones are left unpainted, and SetBikeIndex
    // ignores their presses because it checks the index against bikeCount().
    if (i >= bikeManager()->bikeCount()) continue;
    if (const BikePictures* p = PicturesOf(i); p && t->icon) t->icon->sprite = p->icon;
    if (t->name && i < static_cast<int>(bikeManager()->bikeUI.size()))
      t->name->SetText(bikeManager()->bikeUI[static_cast<std::size_t>(i)].dispName);
    const BikeData& b = bikeManager()->collection.bdata[static_cast<std::size_t>(i)];
    if (!t->isLocked) continue;
    if (b.beenOwned) {
      t->isLocked->SetEnabled(false);
    } else {
      // _unlocked can be shorter than the catalogue; an index past its end counts as not lifted.
      const bool lifted = i < static_cast<int>(bikeManager()->collection._unlocked.size()) &&
                          bikeManager()->collection._unlocked[static_cast<std::size_t>(i)];
      t->isLocked->SetEnabled(true);
      // The badge stays on for a bike that is not owned: the open picture means it can be bought,
      // by level or by an advert's unlock, and the closed one that it can't yet.
      t->isLocked->sprite = level >= b.unlockLevel || lifted ? thumbUnlock : thumbLock;
    }
  }
  thumbsBound_ = true;
}

// ---- Selection ----

void MenuHome::SetBikeIndex(int index) {
  // An index outside the catalogue is ignored, leaving the old selection untouched.
  if (!bikeManager() || index < 0 || index >= bikeManager()->bikeCount()) return;
  ScrollBikesTo(index);
  for (int i = 0; i < bikeTumbnail.size(); ++i)
    if (BikeTumbnail* t = bikeTumbnail[i]; t->isActive) t->isActive->SetEnabled(i == index);
  bikeData = &bikeManager()->collection.bdata[static_cast<std::size_t>(index)];
  // Must be set before Load and PurchasedStat: the latter compares rentIndex with curBike, so an
  // old value would judge the rental against the previous bike.
  bikeManager()->curBike = index;
  if (prevButton) prevButton->SetInteractable(index > 0);
  // The end of the row is counted in thumbnails: with 5 of them, index 4 turns the next button
  // off.
  if (nextButton) nextButton->SetInteractable(index < bikeTumbnail.size() - 1);
  bikeManager()->Load();
  // Saved when it changes: the mission page reselects the last bike on every visit.
  if (PurchasedStat() && (bikeManager()->lastBike != index || bikeManager()->collection.lastBike != index)) {
    bikeManager()->lastBike = index;
    bikeManager()->Save();
  }
  BikeStatUpdate();
  menu_->missions.MissionStatUpdate();
  if (onBikeShown) onBikeShown(index);
}

void MenuHome::PrevBikeIndex() {
  if (!bikeManager() || bikeManager()->curBike <= 0) return;
  ScrollBikesTo(bikeManager()->curBike - 1);
  SetBikeIndex(bikeManager()->curBike - 1);
}

void MenuHome::NextBikeIndex() {
  if (!bikeManager() || bikeManager()->curBike >= bikeTumbnail.size() - 1) return;
  ScrollBikesTo(bikeManager()->curBike + 1);
  SetBikeIndex(bikeManager()->curBike + 1);
}

// A rental counts for the one bike in rentIndex only. This reads bikeData as well as curBike, so
// both must already point at the same bike.
bool MenuHome::PurchasedStat() const {
  if (!bikeManager() || !bikeData) return false;
  return bikeData->beenOwned || (bikeManager()->rented && bikeManager()->rentIndex == bikeManager()->curBike);
}

int MenuHome::NewestReachableBike() const {
  if (!bikeManager()) return 0;
  const int level = PlayerLevel(menu_->game.base);
  int last = 0;
  for (int i = 0; i < bikeManager()->bikeCount(); ++i) {
    const BikeData& b = bikeManager()->collection.bdata[static_cast<std::size_t>(i)];
    // Stops at the first gap instead of taking the highest match. At level 5 with nothing owned
    // and unlock levels 1, 3, 6, 4, the result is index 1, although index 3 is within reach. An
    // advert's unlock is not considered, and 0 is returned even when bike 0 itself fails the test.
    if (!b.beenOwned && level < b.unlockLevel) break;
    last = i;
  }
  return last;
}

void MenuHome::SelectNewestReachable() {
  const int i = NewestReachableBike();
  ScrollBikesTo(i);
  SetBikeIndex(i);
}

// ---- The garage's refresh ----

void MenuHome::BikeStatUpdate() {
  // Redraws the garage from the catalogue's current data and changes no saved state, so it can be
  // called after any change. The button area is settled by priority: free offer, then already
  // upgraded, then owned, buyable or locked.
  if (!bikeManager() || !bikeManager()->data || bikeManager()->bikeCount() == 0) return;
  bikeData = bikeManager()->data;
  const BikeData& b = *bikeData;
  const int cur = bikeManager()->curBike;
  const bool isOwned = b.beenOwned;
  const bool lifted = bikeManager()->unlocked;
  const bool reached = PlayerLevel(menu_->game.base) >= b.unlockLevel;
  _isActive = isOwned || lifted;
  // Means the free ride on this bike has been used, not that a rental is running now;
  // PurchasedStat tests the latter.
  _isRented = RentUsed(cur);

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
  const auto& ui = bikeManager()->bikeUI;
  // A null name or an empty optional tells the mission page there is no entry. An optional holding
  // a null sprite is a different case: the entry exists but no picture was found.
  menu_->missions.ShowBike(cur < static_cast<int>(ui.size()) ? &ui[static_cast<std::size_t>(cur)].dispName : nullptr,
                           b.ui_speed, pics ? std::optional<const UiSprite*>(pics->curSprite) : std::nullopt);

  // The free-upgrade offer stands in for the action button, on a bike it can upgrade.
  const bool offer = offering_ && isOwned && !b.beenUpgraded;
  if (actionBtn) actionBtn->gameObject().SetActive(offer);
  GameObject* upgradeGo = actionButton ? &actionButton->gameObject() : nullptr;
  GameObject* buyGo = buyBikeButton ? &buyBikeButton->gameObject() : nullptr;
  // Both buttons are put in their default state before the branches below, so a swap made for the
  // previous bike does not linger.
  Show(upgradeGo, !offer);
  Show(buyGo, false);
  if (offer) {
    if (status) status->SetEnabled(false);
    if (actionText) actionText->SetText("UPGRADE");
    if (actionCost) actionCost->SetText("free");
    Show(costHolder, true);
    return;
  }

  // Returns before the caption code, since an upgraded bike has no price left to show and nothing
  // to press.
  if (isOwned && b.beenUpgraded) {
    if (status) status->SetEnabled(false);
    if (actionText) actionText->SetText("UPGRADED");
    if (actionButton) actionButton->SetInteractable(false);
    Show(costHolder, false);
    return;
  }
  const char* caption = "LOCKED";
  // The price is the default for both the locked and the BUY case; an owned bike replaces it with
  // the upgrade price.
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
    // Once the free ride is used, the separate buy button with its own price takes the action
    // button's place. The code after the branches still writes to the hidden action button, which
    // does no harm.
    if (_isRented) {
      Show(upgradeGo, false);
      Show(buyGo, true);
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

void MenuHome::ShowDone(int bike, const char* line) {
  if (!bikeManager() || bike < 0 || bike >= static_cast<int>(bikeManager()->bikeUI.size())) {
    log::Info("failed");
    return;
  }
  const BikePictures* p = PicturesOf(bike);
  menu_->popups.ShowDone(bikeManager()->bikeUI[static_cast<std::size_t>(bike)].dispName, line,
                         p ? std::optional<const UiSprite*>(p->unlockSprite) : std::nullopt);
}

// Nothing and Failed put up no popup; the caller still refreshes the page.
void MenuHome::ShowOutcome(const PurchaseResult& result) {
  switch (result.kind) {
    case PurchaseResult::Kind::Bought: ShowDone(result.bike, "bike purchased"); break;
    case PurchaseResult::Kind::Upgraded: ShowDone(result.bike, "bike upgraded"); break;
    case PurchaseResult::Kind::NeedMoreCoins: menu_->popups.NeedMoreCoins(result.shortfall); break;
    case PurchaseResult::Kind::Nothing:
    case PurchaseResult::Kind::Failed: break;
  }
}

// Runs for every outcome, including a refused one, so the checks look at the catalogue's state and
// not at the result. An owned bike becomes the remembered one and loses its lock badge.
void MenuHome::AfterPurchase(const PurchaseResult& result) {
  ShowOutcome(result);
  if (bikeManager() && bikeManager()->data && bikeManager()->data->beenOwned) {
    bikeManager()->lastBike = bikeManager()->curBike;
    if (BikeTumbnail* t = bikeTumbnail[bikeManager()->curBike]; t && t->isLocked) t->isLocked->SetEnabled(false);
    bikeManager()->Save();
  }
  menu_->RewardStatUpdate();
  BikeStatUpdate();
  menu_->missions.MissionStatUpdate();
  // Passing false keeps the selection where the player left it. If another owned bike can still
  // take the free upgrade, the offer simply waits for it.
  SettleFreeUpgradeOffer(false);  // an upgrade bought with coins may leave it nothing to take
}

// One button carries both BUY and UPGRADE, so Upgrade() gets the press in either state and the
// returned kind tells which popup fits.
void MenuHome::Action() {
  if (!bikeManager()) return;
  AfterPurchase(bikeManager()->Upgrade());
}

void MenuHome::buyBikePressed() {
  if (!bikeManager()) return;
  AfterPurchase(bikeManager()->makeBikePurchase());
}

// ---- Advert outcomes ----

void MenuHome::FreeBike(bool paid) {
  if (!paid) {
    menu_->popups.Internet(true);
    return;
  }
  if (!bikeManager() || _bikeIndex < 0 || _bikeIndex >= bikeManager()->bikeCount()) return;
  // Grows a short list with false and keeps the marks already there; without it the write below
  // could fall past the end.
  bikeManager()->collection._unlocked.resize(static_cast<std::size_t>(bikeManager()->bikeCount()), false);
  // This lifts the level requirement only. beenOwned stays false, so the garage then offers the
  // bike at its price.
  bikeManager()->collection._unlocked[static_cast<std::size_t>(_bikeIndex)] = true;
  ShowDone(_bikeIndex, "bike unlocked");
  bikeManager()->Save();
  bikeManager()->Load();
  BikeStatUpdate();
  menu_->missions.MissionStatUpdate();
  BikeThumbnail();
}

void MenuHome::FreeRide(bool paid) {
  if (!paid) {
    menu_->popups.Internet(true);
    return;
  }
  if (!bikeManager() || _bikeIndex < 0 || _bikeIndex >= bikeManager()->bikeCount()) return;
  // The bike the advert was asked for: the full-screen advert let nothing change the selection.
  const BikeData& bike = bikeManager()->collection.bdata[static_cast<std::size_t>(_bikeIndex)];
  if (!RentUsed(_bikeIndex)) {
    PPBikesData::setRentStatus(bike.name, true);
    // The RentUsed call above has filled the list for the whole catalogue, so this index exists.
    // The copy must be set by hand or the free-ride offer would stay visible.
    rentUsed_[static_cast<std::size_t>(_bikeIndex)] = true;
  }
  bikeManager()->rented = true;
  // There is a single rental slot: a new ride replaces the bike rented before. Both fields are set
  // ahead of SetBikeIndex, whose PurchasedStat check reads them to decide whether to remember the
  // bike.
  bikeManager()->rentIndex = _bikeIndex;
  ShowDone(_bikeIndex, "bike rented");
  bikeManager()->Save();  // also writes the free-ride mark to disk
  bikeManager()->Load();
  SetBikeIndex(_bikeIndex);
  BikeThumbnail();
}

// ---- Buttons, page, header ----

void MenuHome::BindButtons() {
  // Meant to run once, which MenuManager ensures with its own flag. actionBtn is not bound here;
  // OfferFreeUpgrade does that when the offer first appears.
  UIButtonSound* sounds = menu_->buttonSound;
  MenuManager* m = menu_;
  menu::Bind(
      sounds, prevButton, [this] { PrevBikeIndex(); }, ButtonSound::Select);
  menu::Bind(
      sounds, nextButton, [this] { NextBikeIndex(); }, ButtonSound::Select);
  menu::Bind(sounds, homeButton, [m] { m->HomePanel(); });
  menu::Bind(sounds, settingButton, [m] { m->popups.Settings(true); });
  menu::Bind(sounds, statButton, [m] { m->popups.Stats(true); });
  menu::Bind(sounds, freeReward, [m] { m->popups.RequestFreeCoins(); });
  menu::Bind(sounds, freeUnlock, [this] { RequestFreeUnlock(); });
  menu::Bind(sounds, freeRide, [this] { RequestFreeRide(); });
  menu::Bind(sounds, missionPanelButton, [m] { m->MissionPanel(); });
  menu::Bind(sounds, actionButton, [this] { Action(); });
  menu::Bind(sounds, buyBikeButton, [this] { buyBikePressed(); });
  menu::Bind(sounds, quitButton, [m] {
    // The popup service is looked up at the press, so one that is absent then just makes the
    // button do nothing.
    if (PopupManager* p = m->services.popups) p->quitPopup = true;
  });
}

void MenuHome::ShowPage(bool shown) {
  Show(homePanel, shown);
  Show(bikeHolder, shown);
  Show(stand, shown);
  menu::ShowOf(missionPanelButton, shown);
  menu::ShowOf(homeButton, !shown);
}

void MenuHome::ShowPlayHint() {
  Show(playBG, true);
  Show(playTG, true);
}

void MenuHome::ShowBalance(int coins) { MenuText::Int(playerBalance, coins); }

void MenuHome::SelectInitialBike() {
  BikeManager* bikes = bikeManager();
  if (!bikes || bikes->bikeCount() == 0) return;
  bikes->Load();
  // Ownership alone counts here: a saved bike that is only rented or lifted leads to the newest
  // reachable one instead, which may itself still have to be bought.
  if (bikes->data->beenOwned) {
    SetBikeIndex(bikes->curBike);
    ScrollBikesTo(bikes->curBike);
  } else {
    SelectNewestReachable();
  }
}

// The row may be missing (a bare controller, or a scene without it): only nothing scrolls.
void MenuHome::ScrollBikesTo(int index) {
  if (thumbnailScroll) thumbnailScroll->ChangePage(index);
}

// ---- Free-upgrade offer (first return to the menu) ----

void MenuHome::SetHomeOrder(int order) {
  if (!homePanel) return;
  if (UiLayer* l = homePanel->GetComponent<UiLayer>()) l->SetSortOrder(order);
}

void MenuHome::OfferFreeUpgrade() {
  // Raises the home layer from 1 to 50 while the offer's hints are up; both ways out of the offer
  // put it back.
  SetHomeOrder(kOfferOrder);
  Show(upgBG, true);
  Show(upgTG, true);
  offering_ = true;
  if (UserExperienceManager* m = menu_->game.ux) {
    m->ux.rtn = true;
    // MenuManager ignores the back key until tut is set, so this also brings that key to life.
    m->ux.tut = true;
    m->Save();
  }
  // The flag keeps a repeated offer from adding a second handler to the same button.
  if (actionBtn && !offerBound_) {
    offerBound_ = true;
    actionBtn->onClick.Add([this] { FreeUpgrade(); });
  }
  // Shows actionBtn in place of actionButton, with the cost "free".
  BikeStatUpdate();
  SettleFreeUpgradeOffer(true);
}

// Does nothing if the current bike can take the upgrade. Otherwise the first owned bike not yet
// upgraded keeps the offer alive: with bike 0 upgraded and bike 1 not, true selects bike 1 and
// false leaves bike 0 selected. If no bike qualifies, which includes owning none, the offer ends.
void MenuHome::SettleFreeUpgradeOffer(bool moveSelection) {
  BikeManager* manager = bikeManager();
  if (!offering_ || !manager) return;
  const auto& bikes = manager->collection.bdata;
  const auto can = [&bikes](int i) {
    return i >= 0 && i < static_cast<int>(bikes.size()) && bikes[static_cast<std::size_t>(i)].beenOwned &&
           !bikes[static_cast<std::size_t>(i)].beenUpgraded;
  };
  if (can(manager->curBike)) return;
  for (int i = 0; i < static_cast<int>(bikes.size()); ++i)
    if (can(i)) {
      if (moveSelection) SetBikeIndex(i);
      return;
    }
  // Every owned bike is upgraded already (with coins): the offer is over.
  offering_ = false;
  if (UserExperienceManager* m = menu_->game.ux) {
    // Saved so that the next menu start does not make the offer again.
    m->ux.upgd = true;
    m->Save();
  }
  Show(upgBG, false);
  Show(upgTG, false);
  SetHomeOrder(kHomeOrder);
  BikeStatUpdate();
}

// Taken once: the flag is saved with the upgrade, and only an owned bike
// that is not upgraded yet can take it (the offer follows the selection).
void MenuHome::FreeUpgrade() {
  BikeManager* manager = bikeManager();
  UserExperienceManager* uxm = menu_->game.ux;
  // The first test stops a second press after the offer has closed; the saved flag stops it even
  // if the offer were opened again.
  if (!offering_ || (uxm && uxm->ux.upgd)) return;
  if (!manager || !manager->data || !manager->data->beenOwned || manager->data->beenUpgraded) return;
  BikeData& d = *manager->data;
  d.TakeUpgradeFigures();
  d.beenUpgraded = true;
  // Set in memory before the batch, because the Save calls inside it write whatever the objects
  // hold at that moment.
  if (uxm) uxm->ux.upgd = true;
  {
    KeyValueStore::Batch both(menu_->engine().store());  // the upgrade and its flag together, or neither
    manager->Save();
    if (uxm) uxm->Save();
  }
  // Must be cleared before the refresh, which would otherwise still be working with an open offer.
  offering_ = false;
  BikeStatUpdate();  // actionButton back in place of actionBtn
  Show(upgBG, false);
  Show(upgTG, false);
  ShowDone(manager->curBike, "bike upgraded");  // its name and picture, as a bought one
  SetHomeOrder(kHomeOrder);
  menu_->missions.MissionStatUpdate();
}

// ---- Advert offers ----

void MenuHome::RequestFreeUnlock() {
  // Remembers the bike now, because FreeBike runs only when MenuManager passes on the advert's
  // result. The 0 used without a catalogue does no harm: FreeBike checks for the catalogue before
  // using the index.
  _bikeIndex = bikeManager() ? bikeManager()->curBike : 0;
  menu::RequestAdvert(menu_->services.ads, Enums::RewardedAds::UnlockBike);
}

void MenuHome::RequestFreeRide() {
  // Shares _bikeIndex with the unlock request, so the latest request decides which bike a reward
  // goes to.
  _bikeIndex = bikeManager() ? bikeManager()->curBike : 0;
  menu::RequestAdvert(menu_->services.ads, Enums::RewardedAds::FreeRide);
}

}  // namespace kestrio
