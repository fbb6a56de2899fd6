/*
 * Works out what a race earned, shows it on the result panel, adds it to the saved stats and leads
 * on to the next scene. MissionComplete computes the rows, fills the widgets, records the stats
 * and slides the panel in; ResultArrived then unlocks the buttons. The ways out share one order:
 * check hud_->leaving, settle the mission, call Stats, then LeaveTo. RecordStats adds to running
 * totals, so the race state and the leaving flag are what keep a race from being paid twice.
 */
#include "hud/ResultScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "data/UserExperienceManager.h"
#include "flow/GameManager.h"
#include "hud/HUDManager.h"
#include "hud/ResultNote.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTween.h"
#include "presentation/AudioManager.h"
#include "presentation/UIButtonSound.h"
#include "services/AdsManager.h"
#include "services/PopupManager.h"
#include "sim/BikeController.h"

namespace kestrio {

namespace {

using GS = Enums::GameState;

constexpr Color kFailedColor{1, 0.6f, 0.54f, 1};
constexpr Color kNewBestColor{1, 0.84f, 0.3f, 1};
constexpr Color kBestColor{0.72f, 0.78f, 0.86f, 1};

void SetText(UiText* t, std::string_view s) {
  if (t) t->SetText(s);
}
void SetNumber(UiText* t, float v) { SetText(t, FormatFloat(v)); }
void Show(UiButton* b, bool on) {
  if (b) b->gameObject().SetActive(on);
}
void Interactable(UiButton* b, bool on) {
  if (b) b->SetInteractable(on);
}
UiImage* ImageOf(UiButton* b) { return b ? b->gameObject().GetComponent<UiImage>() : nullptr; }

// Without a race state this reads as Paused, the one state in which Stats records the race.
GS State() {
  const RaceState* gm = RaceState::Current();
  return gm ? gm->gameState : GS::Paused;
}

bool RentedRace(const BikeManager* bm) {
  return bm && bm->rented && bm->rentIndex == bm->curBike;
}

}  // namespace

struct ResultHooks {
  static void Next(ResultScreen& r) { r.ApplyNextInteractable(); }
  static void Retry(ResultScreen& r) { r.ApplyRetryInteractable(); }
  static void Action(ResultScreen& r) { r.ApplyNextAction(); }
};

// The starting values ask for nothing: both buttons are open and no action is chosen, and the
// Apply methods return or do nothing on them.
ResultScreen::ResultScreen(HUDManager& hud)
    : nextInteractable(this, &ResultHooks::Next, true),
      retryInteractable(this, &ResultHooks::Retry, true),
      nextAction(this, &ResultHooks::Action, NextAction::None),
      hud_(&hud) {}

// The handles copy widget pointers, so the widgets have to be filled in before this runs.
void ResultScreen::BindShared() {
  rentText.object = _rentText ? &_rentText->gameObject() : nullptr;
  rtnHint.object = rtnBG;
  rtnHint.second = rtnTG;
}

void ResultScreen::Reset() {
  gameOver = false;
  hud_->flow().result = ResultStage::None;
  hud_->Hide(RacePanel::Reward, rewardPopup);
  _level100 = false;
  for (GameObject* g : {rtnBG, rtnTG})
    if (g) g->SetActive(false);
}

void ResultScreen::BindButtons() {
  auto bind = [this](UiButton* b, Callback<void()> fn, ButtonSound sound = ButtonSound::Click) {
    hud_->BindButton(b, std::move(fn), sound);
  };
  bind(home, [this] { HomeScreen(false); });
  bind(retry, [this] { Restart(); });
  // The tap just asks for the ad; the extra coins are added in Reward.
  bind(xDouble, [this] {
    if (AdsManager* a = hud_->services.ads) a->RewardedShow();
  });
  bind(replayButton, [this] {
    if (PopupManager* popups = hud_->services.popups; popups && popups->watchLastRace) popups->watchLastRace();
  });
  bind(next, [this] {
    // Read at the tap, not when bound, so the mission end can choose the action later. Until it
    // does, the button does nothing.
    switch (static_cast<NextAction>(nextAction)) {
      case NextAction::NextMission: NextMission(); break;
      case NextAction::PowerPopup: hud_->popups.PowerPopup(true); break;
      case NextAction::None: break;
    }
  });
  bind(endlessButton, [this] { Endless(); });
  bind(level100Home, [this] { HomeScreen(false); });
}

// ---- Reward rows ----

ResultScreen::Rows ResultScreen::ComputeRows(bool withMission) const {
  Rows r;
  const BikeController* b = hud_->bike;
  if (!b) return r;
  // Whole hundredths of a km, so the ceiling works on the shown 2-decimal value.
  const long hundredths = std::lround(RoundHalfEven(static_cast<float>(b->RoadZ()) / 1000.0, 2) * 100.0);
  r.km = static_cast<float>(hundredths) / 100.0f;
  const long coins = hundredths * 15;
  // The pay is 15 coins a km, rounded up in whole numbers to avoid float error. 2344 m shows as
  // 2.34 km, 234 hundredths, so 3510 / 100 gives 36 coins. For a negative distance, cutting toward
  // zero is already rounding up.
  r.dist = static_cast<float>(coins >= 0 ? (coins + 99) / 100 : -((-coins) / 100));
  r.miss = static_cast<float>(b->overtakeCount * 5);
  r.speed = static_cast<float>(RoundToInt(b->highspeedTime));
  // Races left early are computed without this part, so they pay for distance, near misses and
  // speed alone.
  if (withMission) {
    const MissionManager* mm = hud_->game.missions;
    const GameManager* gm = GameManager::Instance();
    // Endless pays its collected coins whatever the race state; a mission has to be Completed to
    // pay anything here.
    if (mm && mm->_isEndless) {
      r.reward = static_cast<float>(b->collectable);
    } else if (gm && gm->gameState == GS::Completed && gm->missionData) {
      const int full = gm->missionData->missionReward;
      // The fifth is a whole-number division: 504 becomes 100.
      r.reward = static_cast<float>(gm->completed ? full / 5 : full);
    }
  }
  r.total = static_cast<float>(RoundToInt(r.dist + r.miss + r.speed + r.reward));
  return r;
}

// Adds this race to the saved totals, so it must run once per race. MissionComplete calls it for a
// finished race, Stats for a paused one and AppQuit for one cut off by closing the game.
void ResultScreen::RecordStats(bool endlessRace, const Rows& rows) {
  BaseManager* base = hud_->game.base;
  const BikeController* bike = hud_->bike;
  if (!base || !bike) return;
  UserStats& s = base->stats;
  const int paid = RoundToInt(rows.total);
  s.reward = AddSaturating(s.reward, paid);
  coinsPaid = AddSaturating(coinsPaid, paid);
  s.time += bike->statTime;
  // Metres become km here, and the distance counted is capped at bike->maxDist. AppQuit raises
  // that mark to the present position first in a running race.
  s.distance += std::min(static_cast<float>(bike->RoadZ()), bike->maxDist) / 1000.0f;
  s.crash = AddSaturating(s.crash, bike->crash);
  if (endlessRace && bike->highscore > static_cast<float>(s.highscore)) s.highscore = RoundToInt(bike->highscore);
  if (s.speed < bike->highspeed) s.speed = bike->highspeed;
  s.overtake = AddSaturating(s.overtake, bike->overtakeCount);
  base->Save();
}

// ---- The result step ----

void ResultScreen::MissionComplete() {
  ++missionCompleteCalls;
  if (AudioManager* audio = AudioManager::Instance()) {
    audio->Timer(false);
    audio->Railing(false, 0);
  }
  hud_->Hide(RacePanel::Offer, hud_->pause.ads);
  if (GameObject* raceHud = hud_->race.hUD) raceHud->SetActive(false);
  // The bike is needed for the rows, the counters and the stats below, so it is fetched from the
  // race state if the HUD has none yet.
  if (!hud_->bike)
    if (RaceState* gm = RaceState::Current()) hud_->bike = gm->bikeController;
  const BikeController* bike = hud_->bike;
  const bool endless = hud_->endless();
  const GameData& game = hud_->game;

  const GS state = State();
  const bool completedRace = state == GS::Completed;
  if (endless) SetText(missionStatic, "COINS COLLECTED");
  const Rows rows = ComputeRows(true);
  // Kept beyond this call because RewardPopup shows these same figures doubled later.
  _dist = rows.dist;
  _miss = rows.miss;
  _speed = rows.speed;
  _reward = rows.reward;
  _total = rows.total;

  if (bike) {
    HudWriteNumber(missionScore, RoundToInt(bike->highscore), nullptr);
    HudWriteNumber(overtake, bike->overtakeCount, nullptr);
    HudWriteNumber(high, static_cast<float>(RoundToInt(bike->highspeedTime)), "sec");
  }
  HudWriteNumber(dist, rows.km, "km");
  SetNumber(distReward, _dist);
  SetNumber(overtakeReward, _miss);
  SetNumber(highspeedReward, _speed);

  // Retry and the double button trade places: a completed race offers doubling first, and Reward
  // brings retry back once that is settled.
  if (completedRace) {
    if (status && success) status->sprite = success;
    SetText(mission, "YES");
    SetNumber(missionReward, _reward);
    Show(retry, false);
    // RewardedShow is called without arguments, so the ads manager has to know beforehand what the
    // ad is for.
    if (AdsManager* adsManager = hud_->services.ads) adsManager->rewarded = Enums::RewardedAds::DoubleReward;
    Show(xDouble, true);
  } else {
    if (status && failed) status->sprite = failed;
    SetText(mission, "No");
    SetText(missionReward, "-");
    Show(retry, true);
    Show(xDouble, false);
  }
  SetNumber(reward, _total);
  if (status) status->gameObject().SetActive(!endless);
  // Endless has no next mission: a greyed-out NEXT would only puzzle, and
  // home and retry share the row it leaves.
  if (endless) {
    Show(next, false);
    for (const auto& [button, x] : {std::pair{home, -170.0f}, std::pair{retry, 170.0f}})
      if (UiRect* rect = button ? button->gameObject().GetComponent<UiRect>() : nullptr)
        rect->SetAnchoredPosition({x, rect->anchoredPosition().y});
  }
  // Has to follow the block above, as it overwrites the YES or No and the mission reward written
  // there with the coins collected.
  if (endless && bike) {
    HudWriteNumber(mission, bike->collectable, nullptr);
    HudWriteNumber(missionReward, bike->collectable, nullptr);
  }

  // This is the amount Reward pays a second time if the player doubles it.
  totalReward = RoundToInt(_total);
  ShowResultNote(completedRace);  // before the record: it compares with the saved best
  RecordStats(endless, rows);

  const float delay = completedRace ? 1.0f : 0.5f;
  const MissionManager* mm = hud_->game.missions;
  // curMission counts from 0: with 50 missions, index 49 is the last.
  const bool lastMission = mm && !endless && mm->curMission + 1 == mm->missionCount();
  // Completing the last mission shows the closing panel instead of the usual one. The stage stays
  // at Final and ResultArrived does not run, so no interstitial is asked for here.
  if (lastMission && completedRace) {
    hud_->flow().result = ResultStage::Final;
    if (_level100.ready()) {
      _level100.panel->alpha = 0;
      _level100.box->SetAnchoredPosition({0, UiTween::kPanelOffscreenY});
      _level100 = true;
      UiTween::GroupAlpha(*_level100.panel, 1, 0.5f).SetDelay(delay).SetEase(Ease::Linear);
      UiTween::AnchoredY(*_level100.box, 0, 0.5f).SetEase(Ease::Linear);
    }
    if (UserExperienceManager* ux = game.ux) ux->ux.end = true;
    if (MissionManager* m = game.missions) {
      m->collection.wasEndless = true;
      m->Save();
    }
    return;
  }

  // Without a panel there is no slide whose end could call ResultArrived, so it is called at once;
  // otherwise the stage would stay at Arriving.
  if (!gameOver.ready()) {
    hud_->flow().result = ResultStage::Arriving;
    ResultArrived();
    return;
  }
  // Made transparent and parked off screen before it is switched on, so it cannot flash up in
  // place during the delay.
  gameOver.panel->alpha = 0;
  gameOver.box->SetAnchoredPosition({0, UiTween::kPanelOffscreenY});
  // Locked while the panel travels, so a tap cannot leave the race midway; ResultArrived opens
  // them again.
  for (UiButton* b : {retry, xDouble, home, next, replayButton}) Interactable(b, false);
  Show(replayButton, hud_->services.popups && hud_->services.popups->watchLastRace);
  gameOver = true;
  hud_->flow().result = ResultStage::Arriving;
  UiTween::GroupAlpha(*gameOver.panel, 1, 0.5f).SetDelay(delay).SetEase(Ease::Linear);
  // Waits as long as the fade does, so both start together. The slide's end, not the fade's, moves
  // the stage on to Ready.
  UiTween::AnchoredY(*gameOver.box, 0, 0.5f).SetDelay(delay).SetEase(Ease::Linear).OnComplete([this] {
    ResultArrived();
  });
}

// Picks the note's words and colour: Endless compares scores, a lost mission says why, and a
// completed mission leaves the text empty and the note hidden.
void ResultScreen::ShowResultNote(bool completedRace) {
  if (!resultNote) return;
  const BikeController* bike = hud_->bike;
  const GameData& game = hud_->game;
  std::string note;
  if (hud_->endless()) {
    if (bike && game.base) {
      note = EndlessNote(RoundToInt(bike->highscore), game.base->stats.highscore);
      // The colour depends on the exact words EndlessNote returns, so a change to that text has to
      // be made here too.
      resultNote->color = note == "NEW BEST!" ? kNewBestColor : kBestColor;
    }
  } else if (!completedRace && bike) {
    // If the bike has no mission, the defaults stand and the loss is worded as a Ride.
    LostRace lost;
    if (const MissionData* m = bike->mission) {
      lost.type = m->type;
      lost.targetOvertake = m->targetOvertake;
      lost.targetCombo = m->targetCombo;
    }
    lost.timeLeft = bike->countDownTimer;
    lost.z = bike->RoadZ();
    lost.targetDistance = bike->targetDistance;
    lost.overtakes = bike->overtakeCount;
    lost.bestCombo = bike->bestCombo;
    lost.checkpoint = bike->checkpoint;
    note = FailReason(lost);
    resultNote->color = kFailedColor;
  }
  resultNote->SetText(note);
  resultNote->gameObject().SetActive(!note.empty());
}

void ResultScreen::ResultArrived() {
  hud_->flow().result = ResultStage::Ready;
  const MissionManager* mm = hud_->game.missions;
  // curMission is still the mission just ridden, as it moves on only when the player leaves
  // through NextMission or HomeScreen.
  if (State() == GS::Completed && mm && GameManager::InterstitialDue(mm->curMission)) {
    if (AdsManager* adsManager = hud_->services.ads) adsManager->InterstitialShow();
    log::Info("show add");
  }
  Interactable(xDouble, true);
  Interactable(home, true);
  Interactable(replayButton, true);
  // Read before the flag is cleared below. A race on a rented bike keeps retry locked, since the
  // rental ends with it.
  const bool rented = RentedRace(hud_->game.bikes);
  if (!rented) Interactable(retry, true);
  const UiImage* nextImage = ImageOf(next);
  // The disabled sprite set by ApplyNextInteractable serves as the sign that next must stay
  // locked, because the lock before the slide hides the button's earlier state.
  const bool nextDisabled = nextImage && disable && nextImage->sprite == disable;
  if (!nextDisabled) Interactable(next, true);
  if (rented)
    if (BikeManager* bm = hud_->game.bikes) bm->rented = false;
}

// ---- What the mission end puts on the screen ----

void ResultScreen::ApplyNextInteractable() {
  // Works one way: false greys the button out, while setting it back to true does not restore the
  // colours or sprites.
  if (nextInteractable || !next) return;
  next->SetInteractable(false);
  if (disableText) disableText->color = hud_->disableColor;
  if (UiImage* img = ImageOf(next); img && disable) img->sprite = disable;
  if (nextIcon && disabledIcon) nextIcon->sprite = disabledIcon;
}

void ResultScreen::ApplyRetryInteractable() {
  // One way as well, like the next button.
  if (retryInteractable || !retry) return;
  retry->SetInteractable(false);
  if (_retryText) _retryText->color = hud_->disableColor;
  if (UiImage* img = ImageOf(retry); img && disable) img->sprite = disable;
  if (retryIcon) {
    if (disabledRetry) retryIcon->sprite = disabledRetry;
    retryIcon->color = hud_->disableColor;
  }
}

void ResultScreen::ApplyNextAction() {
  // Filled as soon as the action is chosen, from the figures OfferPower stored, so those must be
  // set first. The popup opens later, on the tap.
  if (nextAction == NextAction::PowerPopup) hud_->popups.FillPowerPopup();
}

// ---- Double reward ----

void ResultScreen::Reward(bool paid) {
  ++rewardCalls;
  if (paid) {
    if (BaseManager* base = hud_->game.base) {
      // RecordStats has already paid the total once, so adding it again doubles it: a total of 120
      // brings 240 in all. Saturating sums stop at the limit rather than overflow.
      base->stats.reward = AddSaturating(base->stats.reward, totalReward);
      coinsPaid = AddSaturating(coinsPaid, totalReward);
      base->Save();
    }
    HudWriteNumber(curReward, totalReward, nullptr);
    HudWriteNumber(newReward, AddSaturating(totalReward, totalReward), nullptr);
    HudWriteNumber(reward, AddSaturating(totalReward, totalReward), nullptr);
    RewardPopup(true);
  } else {
    // No coins are added when the ad did not pay; the no-internet popup comes up instead.
    PauseScreen& pause = hud_->pause;
    pause.Internet(true, NoInternetOffer::Close);
    pause.popFail = false;
    pause.popClose = true;
  }
  // Paid or not, the double button goes, so the offer is not repeated for this result.
  Show(retry, true);
  Show(xDouble, false);
}

void ResultScreen::RewardPopup(bool show) {
  if (!show) {
    hud_->SlideOut(RacePanel::Reward, rewardPopup);
    return;
  }
  // Slides in, holds for a second, then slides out while the rows behind it change to doubled
  // figures. The stored fields keep their single values, so running this again would not double
  // them twice.
  hud_->SlideIn(RacePanel::Reward, rewardPopup, [this] {
    hud_->engine().tweens().Sequence().AppendInterval(1).AppendCallback([this] {
      RewardPopup(false);
      SetNumber(distReward, 2 * _dist);
      SetNumber(overtakeReward, 2 * _miss);
      SetNumber(highspeedReward, 2 * _speed);
      SetNumber(missionReward, 2 * _reward);
      SetNumber(reward, 2 * _total);
    });
  });
}

// ---- Leaving the race ----

void ResultScreen::Stats() {
  // Completed and Failed races were paid by MissionComplete, so leaving them adds nothing.
  if (State() != GS::Paused) return;
  const Rows rows = ComputeRows(false);
  RecordStats(hud_->endless(), rows);
}

void ResultScreen::AppQuit() {
  if (hud_->leaving) return;  // a scene change already paid what it had to
  const GS state = State();
  if (state == GS::Completed || state == GS::Failed) return;  // the result step paid
  // Where the race stands now, as the pause menu would record it.
  if (BikeController* bike = hud_->bike; state == GS::Running && bike) bike->maxDist = static_cast<float>(bike->RoadZ());
  // Set before recording, so a later quit or leave call returns early and cannot pay again.
  hud_->leaving = true;
  RecordStats(hud_->endless(), ComputeRows(false));
}

void ResultScreen::LeaveTo(const char* scene) {
  // Set first, so a second tap during the scene change finds the flag and returns.
  hud_->leaving = true;
  // Behind the loading screen when the run has one, run by its manager: the
  // switch destroys this HUD before the load has finished.
  if (PopupManager* popups = hud_->services.popups) popups->LoadScene(scene);
  else hud_->engine().LoadScene(scene);
}

void ResultScreen::HomeScreen(bool fromPause) {
  if (hud_->leaving) return;
  ++homeCalls;
  if (BikeManager* bm = hud_->game.bikes) bm->rented = false;
  MissionManager* mm = hud_->game.missions;
  // The mission moves on only from the result of a completed race; leaving from the pause menu or
  // after a loss keeps the same one.
  if (!fromPause && State() == GS::Completed && mm) mm->curMission = mm->nextMission;
  if (mm) mm->Load();
  Stats();
  if (hud_->engine().HasScene("MainMenu")) {
    LeaveTo("MainMenu");
  } else {
    log::Info("no main menu in this build: home leads into the next race");
    LeaveTo("GameLevel");
  }
}

void ResultScreen::NextMission() {
  if (hud_->leaving) return;
  ++nextMissionCalls;
  MissionManager* mm = hud_->game.missions;
  if (mm) {
    // curMission has to change before Load, which runs on the new choice.
    mm->curMission = mm->nextMission;
    mm->Load();
  }
  Stats();
  LeaveTo("GameLevel");
}

// Leaves curMission as it is, so the same mission is ridden again.
void ResultScreen::Restart() {
  if (hud_->leaving) return;
  if (MissionManager* mm = hud_->game.missions) mm->Load();
  Stats();
  LeaveTo("GameLevel");
}

void ResultScreen::Endless() {
  if (hud_->leaving) return;
  if (MissionManager* mm = hud_->game.missions) {
    // The flag goes in before Load and the scene change, so both happen with Endless already
    // chosen.
    mm->_isEndless = true;
    mm->Load();
  }
  Stats();
  LeaveTo("GameLevel");
}

}  // namespace kestrio
