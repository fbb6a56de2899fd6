/*
 * Guides a player through the first races in two stages that share the saved flags in
 * hud_->game.ux. SetUp fades in the highlight and, for a mission type whose lesson is still
 * unseen, an explanation. AfterBanner fades both out and marks the lesson as seen. When the
 * highlight is gone and accrt is still unset, a chain of routines takes over: LeadIn shows the
 * accelerator guide, StartFTUE sets accrt, and ControlTutorial shows steering, brake and clock in
 * turn. LookUp has to run before SetUp for the fades to have an image and a text to work on.
 */
#include "hud/Tutorial.h"

#include "data/UserExperienceManager.h"
#include "hud/HUDManager.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTween.h"

namespace kestrio {

namespace {

// Accepts null, so a layout that lacks one of the guides simply skips it.
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

void Tutorial::Reset() {
  for (GameObject* g : {accTG, clkTG, brkTG, tilt, highlight, hint}) Show(g, false);
}

void Tutorial::LookUp() {
  if (highlight) highlightImage = highlight->GetComponentInChildren<UiImage>();
  if (hint) hintText = hint->GetComponentInChildren<UiText>();
}

void Tutorial::SetUp() {
  const UserExperienceManager* m = hud_->game.ux;
  if (!m) return;
  const UX& ux = m->ux;
  // Alpha is zeroed before the object is activated, so the highlight fades in from nothing instead
  // of flashing at full strength. While lv_5 is unset the image also takes touches, until the
  // lesson branch below or AfterBanner turns that off.
  if (!ux.lv_5 && highlight && highlightImage) {
    highlightImage->color.a = 0;
    highlightImage->touchTarget = true;
    highlight->SetActive(true);
    UiTween::Alpha(*highlightImage, 0.7f, 0.4f).SetEase(Ease::Linear);
  }
  const Enums::MissionType type = hud_->type();
  const char* text = nullptr;
  if (type == Enums::MissionType::Overtake && !ux.miss)
    text = "Near Miss is when you pass a vehicle at close range, while at a speed of 100km/hr or more.";
  if (type == Enums::MissionType::Combo && !ux.combo)
    text = "Combo is when you complete two or more \u2018Near miss\u2019 within a short period of time.";
  // Past this point there is a lesson to show. The two tests above exclude each other, since a
  // race has one mission type, so text is set at most once.
  if (!text) return;
  hintShown = true;
  if (hintText) hintText->SetText(text);
  if (highlightImage) {
    highlightImage->color.a = 0;
    highlightImage->touchTarget = false;
  }
  if (hintText) hintText->color.a = 0;
  Show(highlight, true);
  Show(hint, true);
  if (highlightImage) UiTween::Alpha(*highlightImage, 0.7f, 0.4f).SetEase(Ease::Linear);
  if (hintText) UiTween::Alpha(*hintText, 1, 0.6f).SetEase(Ease::Linear);
}

void Tutorial::AfterBanner() {
  const UserExperienceManager* m = hud_->game.ux;
  if (!m) return;
  const UX& ux = m->ux;
  if (!ux.lv_5) {
    if (highlightImage) {
      highlightImage->touchTarget = false;
      UiTween::Alpha(*highlightImage, 0, 0.4f).SetEase(Ease::Linear).OnComplete([this] { HighlightGone(); });
    } else {
      // Without an image there is no fade to wait for, so an empty 0.4 s sequence keeps the same
      // timing and the lead-in still starts.
      hud_->engine().tweens().Sequence().AppendInterval(0.4f).AppendCallback([this] { HighlightGone(); });
    }
  }
  const Enums::MissionType type = hud_->type();
  const bool missLesson = type == Enums::MissionType::Overtake && !ux.miss;
  const bool comboLesson = type == Enums::MissionType::Combo && !ux.combo;
  if (!missLesson && !comboLesson) return;
  // Runs when the fade ends, or at once without an image. The flag is saved only here, so a race
  // left during the fade shows the lesson again. The ux pointer is read afresh because this can
  // run 0.6 s later.
  auto done = [this, missLesson] {
    Show(hint, false);
    Show(highlight, false);
    if (UserExperienceManager* flags = hud_->game.ux) {
      if (missLesson) flags->ux.miss = true;
      else flags->ux.combo = true;
      flags->Save();
    }
  };
  if (highlightImage) highlightImage->touchTarget = false;
  if (hintText) UiTween::Alpha(*hintText, 0, 0.4f).SetEase(Ease::Linear);
  if (highlightImage) UiTween::Alpha(*highlightImage, 0, 0.6f).SetEase(Ease::Linear).OnComplete(done);
  else done();
}

void Tutorial::HighlightGone() {
  Show(highlight, false);
  if (const UserExperienceManager* m = hud_->game.ux; m && !m->ux.accrt) StartLeadIn();
}

void Tutorial::StartLeadIn() {
  leadInRoutine_ = LeadIn();
  hud_->StartRoutine(leadInRoutine_);
}

Routine Tutorial::LeadIn() {
  co_await WaitSeconds{1};
  Show(accTG, true);
  // The deadline is fixed once, on entry; the words are then refreshed each frame for 4 s of
  // engine time.
  for (const double until = hud_->engine().time().time + 4; hud_->engine().time().time < until;) {
    PedalHints();
    co_await WaitFrame{};
  }
  StartFTUE();
}

void Tutorial::PedalHints() {
  const InputDevice used = hud_->engine().device().lastInput;
  auto word = [used](GameObject* guide, std::string& touch, const char* keys, const char* pad) {
    UiText* t = guide ? guide->GetComponentInChildren<UiText>() : nullptr;
    if (!t) return;
    // An empty string means the layout's words have not been kept yet. They must be taken before
    // the first SetText, or switching back to touch could not restore them.
    if (touch.empty()) touch = t->text();  // the layout's words, before any change
    if (used == InputDevice::Keyboard) t->SetText(keys);
    else if (used == InputDevice::Controller) t->SetText(pad);
    else t->SetText(touch);
  };
  word(accTG, accTouchText_, kAccKeysText, kAccPadText);
  word(brkTG, brkTouchText_, kBrkKeysText, kBrkPadText);
}

void Tutorial::StartFTUE() {
  UserExperienceManager* m = hud_->game.ux;
  if (!m || m->ux.accrt) return;
  // Saved before the guides run, so leaving the race partway does not bring them back next time.
  m->ux.accrt = true;
  m->Save();
  Show(accTG, false);
  // Kept before ControlTutorial starts, because SteeringHint overwrites this text.
  if (UiText* t = tilt ? tilt->GetComponentInChildren<UiText>() : nullptr) steerTouchText_ = t->text();
  tutorialRoutine_ = ControlTutorial();
  hud_->StartRoutine(tutorialRoutine_);
}

void Tutorial::SteeringHint() {
  UiText* text = tilt ? tilt->GetComponentInChildren<UiText>() : nullptr;
  const RaceState* gm = RaceState::Current();
  if (!text || !gm || gm->steering != Enums::SteeringType::Button) return;  // tilting is tilting
  switch (hud_->engine().device().lastInput) {
    case InputDevice::Keyboard: text->SetText(kSteerKeysText); break;
    case InputDevice::Controller: text->SetText(kSteerStickText); break;
    case InputDevice::Pointer: text->SetText(steerTouchText_); break;
  }
}

Routine Tutorial::ControlTutorial() {
  co_await WaitSeconds{2};
  Show(tilt, true);
  // The guide names the keys, the stick or the arrows, whichever was used last.
  for (const double until = hud_->engine().time().time + 4; hud_->engine().time().time < until;) {
    SteeringHint();
    co_await WaitFrame{};
  }
  Show(tilt, false);
  co_await WaitSeconds{2};
  Show(brkTG, true);
  for (const double until = hud_->engine().time().time + 4; hud_->engine().time().time < until;) {
    PedalHints();
    co_await WaitFrame{};
  }
  Show(brkTG, false);
  co_await WaitSeconds{2};
  Show(clkTG, true);
  co_await WaitSeconds{4};
  Show(clkTG, false);
  // Reached about 18 s after the routine starts: three pauses of 2 s and three guides of 4 s.
  Show(hud_->race._pause, true);
}

}  // namespace kestrio
