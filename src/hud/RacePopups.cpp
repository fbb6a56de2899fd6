/*
 * Fills, opens and closes the bike unlock and power popups, and flies a mark up the screen for a
 * close pass. The power popup is prepared in two steps: OfferPower stores the figures, then
 * FillPowerPopup writes them to the widgets, which ResultScreen triggers when its next action
 * becomes the power popup. The unlock popup takes its contents through the hook on announcedBike.
 * Near-miss marks come from a small pool built by MakeMarks, with fresh clones covering any
 * overflow.
 */
#include "hud/RacePopups.h"

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "hud/HUDManager.h"
#include "platform/Text.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTween.h"
#include "presentation/UIButtonSound.h"

namespace kestrio {

namespace {

void SetText(UiText* t, std::string_view s) {
  if (t) t->SetText(s);
}
void SetNumber(UiText* t, float v) { SetText(t, FormatFloat(v)); }
UiImage* ImageOf(UiButton* b) { return b ? b->gameObject().GetComponent<UiImage>() : nullptr; }

}  // namespace

struct PopupHooks {
  static void Bike(RacePopups& p) { p.ApplyAnnouncedBike(); }
};

// announcedBike is declared before hud_ and so is built first; its hook reads hud_ and must not
// run until construction is over.
RacePopups::RacePopups(HUDManager& hud) : announcedBike(this, &PopupHooks::Bike, -1), hud_(&hud) {}

void RacePopups::Reset() {
  hud_->Hide(RacePanel::Unlock, unlockBike);
  hud_->Hide(RacePanel::Power, powerPopup);
  if (overtakeGO) overtakeGO->gameObject().SetActive(false);
}

void RacePopups::BindButtons() {
  auto bind = [this](UiButton* b, Callback<void()> fn, ButtonSound sound = ButtonSound::Click) {
    hud_->BindButton(b, std::move(fn), sound);
  };
  bind(ok, [this] { UnlockPopup(false); }, ButtonSound::Close);
  bind(buy, [this] {
    BikeManager* bm = hud_->game.bikes;
    const int b = announcedBike;
    // announcedBike is -1 when there is no bike to offer; then the selection stays as it was and
    // the button just leads home.
    if (bm && b >= 0 && b < bm->bikeCount()) {
      bm->curBike = b;
      bm->Load();
    }
    hud_->result.HomeScreen(false);
  });
  bind(popHome, [this] { hud_->result.HomeScreen(false); });
  bind(popPlay, [this] { hud_->result.NextMission(); });
}

void RacePopups::UnlockPopup(bool show) {
  if (show) hud_->SlideIn(RacePanel::Unlock, unlockBike, {}, 1);
  else hud_->SlideOut(RacePanel::Unlock, unlockBike);
}

void RacePopups::PowerPopup(bool show) {
  if (!show) {
    hud_->SlideOut(RacePanel::Power, powerPopup);
    return;
  }
  // Coins may have been added since FillPowerPopup wrote the balance, for instance by a doubled
  // reward, so it is read afresh on opening.
  if (const BaseManager* base = hud_->game.base) HudWriteNumber(balance, base->stats.reward, nullptr);
  hud_->SlideIn(RacePanel::Power, powerPopup);
}

// Nothing reaches the screen here, so call this before the step that runs FillPowerPopup. Play is
// open when the power is merely recommended and locked when it is needed.
void RacePopups::OfferPower(bool needed, float current, float neededOrRecommended, int balanceNow) {
  powerNeeded = needed;
  currentPower = current;
  neededPower = neededOrRecommended;
  powerBalance = balanceNow;
  popPlayInteractable = !needed;
}

void RacePopups::FillPowerPopup() {
  const BikeManager* bm = hud_->game.bikes;
  const bool need = powerNeeded;
  if (bm && bm->curBike >= 0 && bm->curBike < static_cast<int>(bm->bikeUI.size())) {
    const BikesUI& ui = bm->bikeUI[static_cast<std::size_t>(bm->curBike)];
    if (curBikeSprite)
      if (const UiSprite* s = UiSpriteNamed(ui.unlockSprite)) curBikeSprite->sprite = s;
    SetText(curBikeName, ui.dispName);
  }
  if (headerBG) headerBG->sprite = need ? neededHeader : recommendedHeader;
  if (currentBG) currentBG->sprite = need ? needed : recommended;
  SetText(header, need ? "Power too low" : "recommended power");
  SetNumber(currentPowerText, currentPower);
  SetNumber(neededPowerText, neededPower);
  SetText(powerStat, need ? "needed" : "recommended");
  HudWriteNumber(balance, powerBalance, nullptr);
  if (popPlay) {
    if (UiImage* img = ImageOf(popPlay)) {
      const UiSprite* s = popPlayInteractable ? warning : hud_->result.disable;
      if (s) img->sprite = s;
    }
    popPlay->SetInteractable(popPlayInteractable);
  }
}

void RacePopups::ApplyAnnouncedBike() {
  const BikeManager* bm = hud_->game.bikes;
  const int b = announcedBike;
  // -1 or an unknown index leaves the last bike's name and picture in place.
  if (!bm || b < 0 || b >= static_cast<int>(bm->bikeUI.size())) return;
  const BikesUI& ui = bm->bikeUI[static_cast<std::size_t>(b)];
  SetText(bikeName, ui.dispName);
  if (bikeSprite)
    if (const UiSprite* s = UiSpriteNamed(ui.unlockSprite)) bikeSprite->sprite = s;
}

// ---- Near-miss marks ----

void RacePopups::MakeMarks() {
  if (overtakeGO)
    for (GameObject*& m : markPool_) m = &MakeMark();
}

void RacePopups::OvertakePopup(float side) {
  ++overtakePopups;
  if (!overtakeGO) return;
  // A copy of the template: one made at the start when free, else a new clone
  // (destroyed when its flight ends).
  GameObject* mark = nullptr;
  bool spare = false;
  // An inactive mark is a free one. With all eight in flight, a ninth pass gets a clone of its
  // own.
  for (GameObject* m : markPool_)
    if (m && !m->activeSelf()) {
      mark = m;
      spare = true;
      break;
    }
  if (!mark) mark = &MakeMark();
  mark->transform().SetLocalScale(Vec3(1, 1, 1));
  UiRect* rect = mark->GetComponent<UiRect>();
  if (!rect) return;
  // A side of exactly 0 counts as the negative one. The mark then climbs from y 100 to 560 in one
  // second.
  rect->SetAnchoredPosition({side > 0 ? 360.0f : -360.0f, 100.0f});
  UiImage* img = mark->GetComponentInChildren<UiImage>();
  UiText* txt = mark->GetComponentInChildren<UiText>();
  // A reused mark starts as opaque as the template.
  if (const UiImage* t = overtakeGO->gameObject().GetComponentInChildren<UiImage>(); img && t) img->color.a = t->color.a;
  if (const UiText* t = overtakeGO->gameObject().GetComponentInChildren<UiText>(); txt && t) txt->color.a = t->color.a;
  mark->SetActive(true);
  ++liveMarks;
  if (img) UiTween::Alpha(*img, 0, 2);
  if (txt) UiTween::Alpha(*txt, 0, 2);
  UiTween::AnchoredY(*rect, 560, 1).SetEase(Ease::Linear).OnComplete([this, mark, spare] {
    --liveMarks;
    Engine& engine = hud_->engine();
    // The fades last two seconds but the flight one, so they are still running here. Left alive
    // they would dim a pooled mark's next flight or write to a destroyed one.
    engine.tweens().KillTarget(&mark->transform());
    if (UiImage* i = mark->GetComponentInChildren<UiImage>()) engine.tweens().KillTarget(&i->color);
    if (UiText* t = mark->GetComponentInChildren<UiText>()) engine.tweens().KillTarget(&t->color);
    if (spare) mark->SetActive(false);
    else engine.Destroy(*mark);
  });
}

// Needs overtakeGO set; both callers check it. The copy starts inactive, which marks it as free in
// the pool and keeps it unseen until OvertakePopup has placed it.
GameObject& RacePopups::MakeMark() {
  GameObject* parent = canvasOvertake;
  if (!parent && overtakeGO->transform().parent()) parent = &overtakeGO->transform().parent()->gameObject();
  GameObject& mark = hud_->engine().Instantiate(overtakeGO->gameObject(), parent);
  mark.SetActive(false);
  return mark;
}

}  // namespace kestrio
