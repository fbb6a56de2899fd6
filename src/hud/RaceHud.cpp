/*
 * Runs the riding part of the HUD: the objective banner, the goal panel, the gauges and the
 * on-screen controls. Begin writes the banner text and sets the goal's length in metres, which
 * Step later measures the bike against. The banner slides in, waits and leaves; in a mission its
 * leaving starts the bike's timer and brings in the goal panel, while Endless takes a shorter way
 * out. ShowView copies the numbers the bike published for the current frame, and Step works out
 * scores, warnings and mission progress from the bike itself.
 */
#include "hud/RaceHud.h"

#include <algorithm>
#include <cstdio>

#include "data/BaseManager.h"
#include "data/MissionManager.h"
#include "data/Rivals.h"
#include "data/UserExperienceManager.h"
#include "hud/HUDManager.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTween.h"
#include "presentation/AudioManager.h"
#include "sim/BikeController.h"
#include "sim/InputController.h"

namespace kestrio {

namespace {

// Anchored heights for the banner and goal panels, which start at kOffscreenY and slide to their
// own resting height. kSlide is the slide's length in seconds, also used as a plain wait when
// there is no banner to move.
constexpr float kOffscreenY = 1440;
constexpr float kBannerY = 540;
constexpr float kGoalY = 620;
constexpr float kSlide = 0.5f;

void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void Show(UiRect* r, bool on) {
  if (r) r->gameObject().SetActive(on);
}
void SetText(UiText* t, std::string_view s) {
  if (t) t->SetText(s);
}

}  // namespace

// A null objectiveRect is a valid state: the banner code then keeps the same timing with plain
// intervals.
void RaceHud::BindShared() { objectiveRect = objective.object ? objective.object->GetComponent<UiRect>() : nullptr; }

// Units follow their number without a space, since the templates join those two arguments
// directly. A mission type not listed gives an empty banner.
std::string RaceHud::BannerText(const MissionData& m) {
  using MT = Enums::MissionType;
  switch (m.type) {
    case MT::Ride:
      return FormatArgs("{0} {1}{2} {3}{4}",
                        {"ride", FormatFloat(m.targetDistance), "km in", FormatFloat(m.timeCounter), "sec"});
    case MT::Checkpoint: return "Reach finish line in time";
    case MT::Overtake:
      return FormatArgs("{0} {1} {2}{3}",
                        {std::to_string(m.targetOvertake), "near miss in", FormatFloat(m.timeCounter), "sec"});
    case MT::DistanceOvertake:
      return FormatArgs("{0} {1} {2}{3}",
                        {std::to_string(m.targetOvertake), "near miss before", FormatFloat(m.targetDistance), "km"});
    case MT::Combo:
      return FormatArgs("{0} {1} {2}{3}",
                        {std::to_string(m.targetCombo), "combo", FormatFloat(m.timeCounter), "sec"});
    default: return "";
  }
}

void RaceHud::Reset() {
  Show(hUD, true);
  Show(clockObject, false);
  Show(distObject, false);
  Show(scoreboard, false);
  objective = false;
  Show(missionObject, false);
  Show(checkpointObject, false);
  comboObject = false;
  Show(_pause, false);
}

// ---- Goal panels ----

void RaceHud::Begin(const MissionData* data) {
  if (data) SetText(objectiveText, BannerText(*data));
  SetUpGoal();
  // Written after the mission's own text so that Endless wins even when mission data was passed
  // in.
  if (hud_->endless()) SetText(objectiveText, "Endless Mode");
  // A daily ride is measured against that day's best, not Endless's.
  dailyBest_ = -1;
  // The -1 means no daily ride, and Step then falls back to the saved highscore. A daily best of 0
  // still counts as a daily value.
  const MissionManager* mm = hud_->game.missions;
  if (KeyValueStore* store = hud_->engine().store(); store && hud_->endless() && mm && mm->daily.valid())
    dailyBest_ = DailyBest(Rivals::LoadDaily(*store), mm->daily);
}

void RaceHud::ShowScoreboard() {
  Show(checkpointObject, false);
  Show(missionObject, false);
  Show(clockObject, false);
  Show(distObject, false);
  Show(scoreboard, true);
}

void RaceHud::SetUpGoal() {
  if (hud_->endless()) return;
  const RaceState* gm = RaceState::Current();
  const MissionData* m = gm ? gm->missionData : nullptr;
  if (!m) return;
  // Mission distances are in kilometres and the bike's RoadZ is in metres, so a 2 km ride ends at
  // 2000.
  if (m->type == Enums::MissionType::Ride) lastCheckpointPos = m->targetDistance * 1000;
  if (m->type == Enums::MissionType::Checkpoint) BuildCheckpointBar();
}

// Lays the checkpoint markers along the slider. Each target holds the length of its own leg, so
// positions are running sums: legs of 1, 1 and 2 km give 1, 2 and 4. The clearing comes before the
// early return, so a mission without checkpoints leaves a length of 0, which Step takes as no bar.
void RaceHud::BuildCheckpointBar() {
  const RaceState* gm = RaceState::Current();
  const MissionData* m = gm ? gm->missionData : nullptr;
  checkpointList.clear();
  checkpointPos.clear();
  lastCheckpointPos = 0;
  curCheckpoint = 0;
  if (!m || m->targetCheckpoint.empty() || !checkpoint) return;
  // The template itself serves as the first marker; clones are made from the second checkpoint on.
  checkpointList.push_back(checkpoint);
  lastCheckpointPos = m->targetCheckpoint[0].targetDistance;
  checkpointPos.push_back(lastCheckpointPos);
  GameObject* parent = checkpointObject ? &checkpointObject->gameObject() : nullptr;
  if (!parent && checkpoint->transform().parent()) parent = &checkpoint->transform().parent()->gameObject();
  for (std::size_t i = 1; i < m->targetCheckpoint.size(); ++i) {
    GameObject& clone = hud_->engine().Instantiate(checkpoint->gameObject(), parent);
    clone.transform().SetLocalScale(Vec3(1, 1, 1));
    // A clone without a rectangle is stored as null rather than skipped, so both lists keep
    // matching indexes.
    checkpointList.push_back(clone.GetComponent<UiRect>());
    lastCheckpointPos += m->targetCheckpoint[i].targetDistance;
    checkpointPos.push_back(lastCheckpointPos);
  }
  const float y = checkpoint->anchoredPosition().y;
  for (std::size_t i = 0; i < checkpointList.size(); ++i) {
    UiRect* marker = checkpointList[i];
    if (!marker) continue;
    // The slider is centred on 0. With a total of 4 km and a width of 400, the marker at 1 km
    // lands at (0.25 - 0.5) * 400 = -100, and the last one at 200.
    const float x = lastCheckpointPos > 0 ? (checkpointPos[i] / lastCheckpointPos - 0.5f) * sliderWidth : 0;
    marker->SetAnchoredPosition({x, y});
  }
  if (UiRect* last = checkpointList.back())
    if (auto* img = last->gameObject().GetComponent<UiImage>(); img && checkpointLast) img->sprite = checkpointLast;
  curCheckpoint = 0;
  // Only now converted to metres: the division above needs the same kilometres as checkpointPos,
  // while Step compares with RoadZ.
  lastCheckpointPos *= 1000;
}

// ---- Objective banner ----

void RaceHud::SlideBannerIn() {
  Engine& engine = hud_->engine();
  auto arrived = [this] {
    // Endless has no goal panel to bring in, so its banner leaves through its own tween and never
    // passes through HideObjective or AfterBannerLeft.
    if (hud_->endless()) {
      Show(_pause, true);
      auto gone = [this] {
        objective = false;
        hidden = true;
        // A first race ridden in Endless has no control tutorial of its own:
        // without one its steering would stay locked.
        if (const UserExperienceManager* m = hud_->game.ux; m && !m->ux.accrt) hud_->tutorial.StartLeadIn();
      };
      if (objectiveRect) UiTween::AnchoredY(*objectiveRect, kOffscreenY, kSlide).SetDelay(3).OnComplete(gone);
      else hud_->engine().tweens().Sequence().AppendInterval(3 + kSlide).AppendCallback(gone);
      return;
    }
    const UserExperienceManager* m = hud_->game.ux;
    // Seconds the banner stays: 0.5 once lv_5 is set, otherwise 3. A control hint on show
    // overrides both with 5.
    float stay = m && m->ux.lv_5 ? 0.5f : 3.0f;
    if (hud_->tutorial.hintShown) stay = 5;
    // Kept in a member so that a pause or an early hide can stop the wait.
    bannerRoutine_ = BannerTimer(stay);
    hud_->StartRoutine(bannerRoutine_);
  };
  objective = true;
  if (!objectiveRect) {
    // No banner in this scene: the same timing without the picture.
    engine.tweens().Sequence().AppendInterval(kSlide).AppendCallback(arrived);
    return;
  }
  // Placed above the screen first, so the slide starts from there wherever the layout left the
  // banner.
  objectiveRect->SetAnchoredPosition({0, kOffscreenY});
  UiTween::AnchoredY(*objectiveRect, kBannerY, kSlide).OnComplete(arrived);
}

Routine RaceHud::BannerTimer(float seconds) {
  co_await WaitSeconds{seconds};
  HideObjective();
}

// Stops the wait but leaves the banner up and hidden false. Whoever calls this must see that
// HideObjective runs later, as the resume countdown does, or the mission never gets past its
// banner.
void RaceHud::StopBannerTimer() {
  if (bannerRoutine_.running()) hud_->StopRoutine(bannerRoutine_);
  bannerRoutine_ = Routine();
}

void RaceHud::HideObjective() {
  // Both the timer and the end of a resume countdown can arrive here. The flag is set before the
  // slide begins, so a second call during the 0.4 s delay cannot run AfterBannerLeft twice.
  if (hidden) return;
  hidden = true;
  if (bannerRoutine_.running()) hud_->StopRoutine(bannerRoutine_);
  if (!objectiveRect) {
    hud_->engine().tweens().Sequence().AppendInterval(0.4f + kSlide).AppendCallback([this] { AfterBannerLeft(); });
    return;
  }
  // A slide-in still under way would pull the same height the other way, so it is ended first.
  hud_->engine().tweens().KillTarget(&objectiveRect->transform());
  UiTween::AnchoredY(*objectiveRect, kOffscreenY, kSlide).SetDelay(0.4f).OnComplete([this] { AfterBannerLeft(); });
}

// Hands the screen from the banner to the race: the tutorial hears first, then the fitting gauge
// appears, the bike's timer starts and the goal panel slides in.
void RaceHud::AfterBannerLeft() {
  hud_->tutorial.AfterBanner();
  objective = false;
  const Enums::MissionType type = hud_->type();
  const bool distType = type == Enums::MissionType::DistanceOvertake;
  // Exactly one of the two gauges shows: distance for DistanceOvertake, the clock for other types.
  Show(clockObject, !distType);
  Show(distObject, distType);
  if (hud_->bike) hud_->bike->startTimer = true;
  // Until accrt is set the pause object is not shown from here.
  if (const UserExperienceManager* m = hud_->game.ux; m && m->ux.accrt) Show(_pause, true);
  UiRect* goal = type == Enums::MissionType::Checkpoint ? checkpointObject : missionObject;
  if (goal) {
    goal->SetAnchoredPosition({0, kOffscreenY});
    goal->gameObject().SetActive(true);
    UiTween::AnchoredY(*goal, kGoalY, kSlide);
  }
}

// ---- On-screen controls ----

void RaceHud::BindControls() {
  RaceState* gm = RaceState::Current();
  InputController* input = gm ? gm->inputController : nullptr;
  // With no race state the steering buttons are shown; otherwise only for button steering.
  if (steerButtons) steerButtons->SetActive(!gm || gm->steering == Enums::SteeringType::Button);
  if (!input) return;
  // Hold controls: pressed by the first finger, released by the last.
  auto hold = [](UiButton* b, InputController* in, void (InputController::*down)(), void (InputController::*up)()) {
    if (!b) return;
    // The handlers keep the raw controller pointer, so the controller must outlive any press or
    // release of these buttons.
    b->onPressed.Add([in, down] { (in->*down)(); });
    b->onReleased.Add([in, up] { (in->*up)(); });
  };
  hold(accelerator, input, &InputController::OnAccelerationPressed, &InputController::OnAccelerationReleased);
  hold(brake, input, &InputController::OnBrakePressed, &InputController::OnBrakeReleased);
  hold(leftButton, input, &InputController::OnLeftButtonPressed, &InputController::OnLeftButtonReleased);
  hold(rightButton, input, &InputController::OnRightButtonPressed, &InputController::OnRightButtonReleased);
}

// ---- Every frame and step ----

void RaceHud::ShowView() {
  const RaceState* race = RaceState::Current();
  if (!race) return;
  // Only what the bike wrote this frame: a number it skipped keeps showing.
  const RaceView& v = race->view;
  // Each group in the view carries the frame it was written in, and one from an earlier frame is
  // left alone.
  const uint64_t frame = hud_->engine().time().frameCount;
  if (v.distanceLeftFrame == frame) {
    distCounter = v.distanceLeft;
    distRem = v.distanceLeftKm;
    distFill = v.distanceLeftFill;
  }
  if (v.clockFrame == frame) {
    time = v.clock;
    clockFill = v.clockFill;
  }
  if (v.speedFrame == frame) speed = v.speedKmh;
  if (v.distanceFrame == frame) distance = v.distanceKm;
}

// Needs a bike: hud_->bike is read without a check, so call this only once it is set.
void RaceHud::Step(AudioManager* audio) {
  const BikeController* bike = hud_->bike;
  const bool endless = hud_->endless();
  if (endless) {
    char buf[24];
    const BaseManager* base = hud_->game.base;
    // The day's best goes before the saved highscore, and 0 stands in when there is no base data.
    const int saved = dailyBest_ >= 0 ? dailyBest_ : base ? base->stats.highscore : 0;
    // The record follows the ride as it is beaten: 120 saved and 135 ridden shows 135.
    const int best = RoundToInt(std::max(static_cast<float>(saved), bike->highscore));
    int n = FormatIntTo(buf, sizeof buf, best, 3);
    SetText(_highscore, std::string_view(buf, static_cast<std::size_t>(n)));
    n = FormatIntTo(buf, sizeof buf, RoundToInt(bike->highscore), 3);
    SetText(_currentscore, std::string_view(buf, static_cast<std::size_t>(n)));
  }

  GaugeStep();

  const float t = bike->countDownTimer;
  const float d = distCounter;
  // The warning sounds in the last 6 seconds or the last 100 metres. Zero is excluded from both,
  // so it stops once the clock or the distance has run out.
  if (audio) audio->Timer((t > 0 && t < 6) || (d > 0 && d < 100 && !endless));

  if (bike->comboTimer > 0) {
    // The bar is full at 3 seconds, so 1.5 left fills half. At zero this block is skipped and the
    // last bar and text stay as they were.
    if (combofill) combofill->SetFillAmount(bike->comboTimer / 3);
    if (combo) {
      // "{0}{1}" of (combo, "x")
      char buf[24];
      int n = FormatIntTo(buf, sizeof buf, bike->combo);
      // No terminator is needed because the view carries its length, and 24 characters leave room
      // for any int plus this letter.
      buf[n++] = 'x';
      combo->SetText(std::string_view(buf, static_cast<std::size_t>(n)));
    }
  }

  if (endless) return;
  const RaceState* gm = RaceState::Current();
  const MissionData* m = gm ? gm->missionData : nullptr;
  if (!m) return;
  char buf[64];
  using MT = Enums::MissionType;
  // playerPos changes meaning with the mission type: kilometres left for Ride, a count left for
  // the near-miss and combo types, and the fraction of the road covered for Checkpoint.
  switch (m->type) {
    case MT::Ride: {
      // With a goal at 2000 and the bike at 750, this gives 1.25.
      const float v = Round2(static_cast<float>(lastCheckpointPos - bike->RoadZ()) / 1000.0f);
      playerPos = v;
      int n = FormatFloatTo(buf, sizeof buf, v);
      n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "km remaining");
      SetText(missionText, std::string_view(buf, static_cast<std::size_t>(n)));
      break;
    }
    case MT::Overtake:
    case MT::DistanceOvertake:
    case MT::Combo: {
      const bool comboType = m->type == MT::Combo;
      // Goes negative when the rider passes the target, so the shown count is held at 0 below.
      const int left = comboType ? m->targetCombo - bike->combo : m->targetOvertake - bike->overtakeCount;
      playerPos = static_cast<float>(std::max(left, 0));
      const char* what = comboType ? "combo remaining" : left == 1 ? "near miss remaining" : "near misses remaining";
      HudWriteNumber(missionText, playerPos, what);
      break;
    }
    case MT::Checkpoint: {
      // No checkpoint bar was built, and the division below needs a length above zero.
      if (lastCheckpointPos <= 0) break;
      playerPos = static_cast<float>(bike->RoadZ()) / lastCheckpointPos;
      if (fillImage) fillImage->SetFillAmount(playerPos);
      // The same mapping as the markers use, so comparing x positions tells when a checkpoint is
      // reached. At 1000 of 4000 metres on a width of 400, the bike's mark sits at -100.
      if (pos) pos->SetAnchoredPosition({(playerPos - 0.5f) * sliderWidth, pos->anchoredPosition().y});
      const int count = static_cast<int>(checkpointList.size());
      if (curCheckpoint < 0 || curCheckpoint >= count || !checkpointList[static_cast<std::size_t>(curCheckpoint)] || !pos) {
        // This runs on every step, so the message is logged once and then kept quiet.
        if (!markerMissingLogged_) log::Info("Nothing");
        markerMissingLogged_ = true;
        break;
      }
      UiRect* marker = checkpointList[static_cast<std::size_t>(curCheckpoint)];
      if (pos->anchoredPosition().x >= marker->anchoredPosition().x) {
        const bool last = curCheckpoint == count - 1;
        if (auto* img = marker->gameObject().GetComponent<UiImage>()) {
          const UiSprite* s = last ? checkpointLastComplete : checkpointComplete;
          if (s) img->sprite = s;
        }
        // Moves on by at most one marker a step and stays on the last one, which keeps the index
        // valid after the finish.
        curCheckpoint = std::min(curCheckpoint + 1, count - 1);
      }
      break;
    }
    default: break;
  }
}

// Picks the icon and colour for the gauge in use. DistanceOvertake goes by metres left, where 150
// is a warning and 60 is danger; other missions and Endless go by seconds, where 9 is a warning
// and 4 is danger.
void RaceHud::GaugeStep() {
  const bool distType = hud_->type() == Enums::MissionType::DistanceOvertake && !hud_->endless();
  UiImage* icon;
  UiImage* fill;
  const UiSprite *sNormal, *sWarning, *sDanger;
  int state = 0;  // 0 normal, 1 warning, 2 danger
  if (distType) {
    const float d = distCounter;
    state = d < 100 ? 2 : (d > 100 && d < 200 ? 1 : 0);
    icon = distIcon;
    fill = distFill.widget;
    sNormal = distNormal, sWarning = distWarning, sDanger = distDanger;
  } else {
    const float t = hud_->bike->countDownTimer;
    state = t < 6 ? 2 : (t > 6 && t < 12 ? 1 : 0);
    icon = clockIcon;
    fill = clockFill.widget;
    sNormal = clockNormal, sWarning = clockWarning, sDanger = clockDanger;
  }
  const UiSprite* sprite = state == 2 ? sDanger : (state == 1 ? sWarning : sNormal);
  const Color colour = state == 2 ? hud_->dangerColor : (state == 1 ? hud_->warningColor : hud_->normalColor);
  // A missing sprite keeps the icon as it is.
  if (icon && sprite) icon->sprite = sprite;
  // A 0.1 s linear animation to the state's colour. It is started again only
  // when the colour to reach changes: one restarted from the current colour on
  // every 0.02 s step would only ever close a fifth of the gap.
  if (state == gaugeState_ && distType == gaugeDist_) return;
  // Remembers the gauge kind along with the state, since switching gauges at the same state still
  // needs the new fill image coloured.
  gaugeState_ = state;
  gaugeDist_ = distType;
  TweenEngine& tw = hud_->engine().tweens();
  if (fill) {
    // The previous colour animation must end first, or two would write the same colour at once.
    tw.KillTarget(&fill->color);
    UiTween::Color(*fill, colour, 0.1f).SetEase(Ease::Linear);
  }
  if (time.widget) {
    tw.KillTarget(&time.widget->color);
    UiTween::Color(*time.widget, colour, 0.1f).SetEase(Ease::Linear);
  }
}

}  // namespace kestrio
