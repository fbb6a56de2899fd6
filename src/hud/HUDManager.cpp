// The HUD itself: creation, the start of the race, the objective banner and
// goal panels, the per-step refresh of the gauges and the first-time tutorial.
#include "hud/HUDManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/BaseManager.h"
#include "data/MissionManager.h"
#include "data/Rivals.h"
#include "data/UserExperienceManager.h"
#include "presentation/UIButtonSound.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/ui/UiBind.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTween.h"
#include "presentation/AudioManager.h"
#include "sim/BikeController.h"
#include "flow/GameManager.h"

namespace kestrio {

namespace {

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

UX* Flags(UserExperienceManager* m) { return m ? &m->ux : nullptr; }
void SaveFlags(UserExperienceManager* m) {
  if (m) m->Save();
}

}  // namespace

// ---- Number texts ----

void HudWriteNumber(UiText* text, float value, const char* suffix) {
  if (!text) return;
  char buf[64];
  int n = FormatFloatTo(buf, sizeof buf, value);
  if (suffix && n >= 0 && static_cast<std::size_t>(n) < sizeof buf)
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), " %s", suffix);
  text->SetText(std::string_view(buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1))));
}

void HudWriteNumber(UiText* text, int value, const char* suffix) {
  if (!text) return;
  char buf[64];
  int n = suffix ? std::snprintf(buf, sizeof buf, "%d %s", value, suffix) : std::snprintf(buf, sizeof buf, "%d", value);
  text->SetText(std::string_view(buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1))));
}

// ---- Construction ----

struct HudHooks {
  static void Next(HUDManager& h) { h.ApplyNextInteractable(); }
  static void Retry(HUDManager& h) { h.ApplyRetryInteractable(); }
  static void Action(HUDManager& h) { h.ApplyNextAction(); }
  static void Bike(HUDManager& h) { h.ApplyAnnouncedBike(); }
};

HUDManager::HUDManager()
    : nextInteractable(this, &HudHooks::Next, true),
      retryInteractable(this, &HudHooks::Retry, true),
      nextAction(this, &HudHooks::Action, NextAction::None),
      announcedBike(this, &HudHooks::Bike, -1) {}

HUDManager::HUDManager(const HUDManager& o) : HUDManager() {
  // A copy is a fresh HUD with the same scene settings; its widgets are set by its own layout.
  normalColor = o.normalColor;
  warningColor = o.warningColor;
  dangerColor = o.dangerColor;
  disableColor = o.disableColor;
  continueChoice = o.continueChoice;
  answerForPlayer = o.answerForPlayer;
}

std::vector<std::string> HUDManager::BindWidgets(GameObject& root) {
  std::vector<std::string> missing = UiBindWidgets(root, *this);
  // Handles that act on a widget another field already names.
  objectiveRect = objective.object ? objective.object->GetComponent<UiRect>() : nullptr;
  rentText.object = _rentText ? &_rentText->gameObject() : nullptr;
  rtnHint.object = rtnBG;
  rtnHint.second = rtnTG;
  timeCounter.widget = timeCounterText;
  adsAlpha.layer = ads.panel;
  popFailButton = popFail.object ? popFail.object->GetComponent<UiButton>() : nullptr;
  popCloseButton = popClose.object ? popClose.object->GetComponent<UiButton>() : nullptr;
  return missing;
}

std::string HUDManager::BannerText(const MissionData& m) {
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

void HUDManager::OnCreate() {
  duplicate_ = !ClaimInstance(this);
  if (duplicate_) return;
  AdsManager::SetRewardOwner(Enums::RewardedAds::DoubleReward, this);
  race_.Listen(this);
  Show(hUD, true);
  ads = false;
  gameOver = false;
  pauseMenu = false;
  unlockBike = false;
  noInternet = false;
  rewardPopup = false;
  powerPopup = false;
  _level100 = false;
  Show(overtakeGO, false);
  for (GameObject* g : {accTG, rtnBG, rtnTG, clkTG, brkTG, tilt, highlight, hint}) Show(g, false);
  Show(clockObject, false);
  Show(distObject, false);
  Show(scoreboard, false);
  objective = false;
  Show(missionObject, false);
  Show(checkpointObject, false);
  comboObject = false;
  Show(_pause, false);
  timeCounter = false;
  crashScreen = false;
}

void HUDManager::OnDestroyed() {
  race_.Release(this);
  if (GameManager* gm = GameManager::Instance(); gm && gm->screens == this) gm->screens = nullptr;
  AdsManager::ReleaseRewardOwner(this);
  if (!duplicate_) ReleaseInstance(this);
}

// ---- Start of the race ----

void HUDManager::OnFirstEnable() {
  if (duplicate_) return;
  if (crashScreen.widget) crashRect = crashScreen.widget->gameObject().GetComponent<UiRect>();
  if (highlight) highlightImage = highlight->GetComponentInChildren<UiImage>();
  if (hint) hintText = hint->GetComponentInChildren<UiText>();

  looks_.Seed(engine().config().seed ^ 0x9e3779b97f4a7c15ull);
  if (BaseManager* base = game.base) {
    base->stats.count = AddSaturating(base->stats.count, 1);
    base->Save();
  }
  totalReward = 0;
  hidden = false;
  adsResponse = false;
  normalColor.a = warningColor.a = dangerColor.a = disableColor.a = 1;

  if (GameObject* player = engine().FindWithTag("Player")) bike = player->GetComponent<BikeController>();
  if (GameObject* cam = engine().FindWithTag("MainCamera")) buttonSound = cam->GetComponent<UIButtonSound>();
  if (fillSlider) sliderWidth = fillSlider->width();

  const MissionManager* mm = game.missions;
  endless_ = mm && mm->_isEndless;
  // A daily ride is measured against that day's best, not Endless's.
  dailyBest_ = -1;
  if (KeyValueStore* store = engine().store(); store && endless_ && mm->daily.valid())
    dailyBest_ = DailyBest(Rivals::LoadDaily(*store), mm->daily);
  const GameManager* gm = GameManager::Instance();
  const MissionData* data = gm && gm->missionData ? gm->missionData : (mm ? mm->data : nullptr);
  type_ = data ? data->type : Enums::MissionType::Ride;

  if (overtakeGO)
    for (GameObject*& m : markPool_) m = &MakeMark();
  BindButtons();
  BindControls();
  if (gm && gm->_Rented && pauseRetry) {
    pauseRetry->SetInteractable(false);
    if (auto* img = pauseRetry->gameObject().GetComponent<UiImage>(); img && disable) img->sprite = disable;
    if (pauseRetryText) pauseRetryText->color = disableColor;
    if (pauseRetryIcon) {
      if (disabledRetry) pauseRetryIcon->sprite = disabledRetry;
      pauseRetryIcon->color = disableColor;
    }
  }

  if (data) SetText(objectiveText, BannerText(*data));
  SetUpGoal();

  if (endless_) {
    SetText(objectiveText, "Endless Mode");
    SlideBannerIn();
    Show(checkpointObject, false);
    Show(missionObject, false);
    Show(clockObject, false);
    Show(distObject, false);
    Show(scoreboard, true);
  } else {
    SetUpTutorial();
    SlideBannerIn();
  }
}

void HUDManager::SetUpGoal() {
  if (endless_) return;
  const RaceState* gm = RaceState::Current();
  const MissionData* m = gm ? gm->missionData : nullptr;
  if (!m) return;
  if (m->type == Enums::MissionType::Ride) lastCheckpointPos = m->targetDistance * 1000;
  if (m->type == Enums::MissionType::Checkpoint) BuildCheckpointBar();
}

void HUDManager::BuildCheckpointBar() {
  const RaceState* gm = RaceState::Current();
  const MissionData* m = gm ? gm->missionData : nullptr;
  checkpointList.clear();
  checkpointPos.clear();
  lastCheckpointPos = 0;
  curCheckpoint = 0;
  if (!m || m->targetCheckpoint.empty() || !checkpoint) return;
  checkpointList.push_back(checkpoint);
  lastCheckpointPos = m->targetCheckpoint[0].targetDistance;
  checkpointPos.push_back(lastCheckpointPos);
  GameObject* parent = checkpointObject ? &checkpointObject->gameObject() : nullptr;
  if (!parent && checkpoint->transform().parent()) parent = &checkpoint->transform().parent()->gameObject();
  for (std::size_t i = 1; i < m->targetCheckpoint.size(); ++i) {
    GameObject& clone = engine().Instantiate(checkpoint->gameObject(), parent);
    clone.transform().SetLocalScale(Vec3(1, 1, 1));
    checkpointList.push_back(clone.GetComponent<UiRect>());
    lastCheckpointPos += m->targetCheckpoint[i].targetDistance;
    checkpointPos.push_back(lastCheckpointPos);
  }
  const float y = checkpoint->anchoredPosition().y;
  for (std::size_t i = 0; i < checkpointList.size(); ++i) {
    UiRect* marker = checkpointList[i];
    if (!marker) continue;
    const float x = lastCheckpointPos > 0 ? (checkpointPos[i] / lastCheckpointPos - 0.5f) * sliderWidth : 0;
    marker->SetAnchoredPosition({x, y});
  }
  if (UiRect* last = checkpointList.back())
    if (auto* img = last->gameObject().GetComponent<UiImage>(); img && checkpointLast) img->sprite = checkpointLast;
  curCheckpoint = 0;
  lastCheckpointPos *= 1000;
}

void HUDManager::SlideBannerIn() {
  auto arrived = [this] {
    if (endless_) {
      Show(_pause, true);
      auto gone = [this] {
        objective = false;
        hidden = true;
        // A first race ridden in Endless has no control tutorial of its own:
        // without one its steering would stay locked.
        if (const UX* ux = Flags(game.ux); ux && !ux->accrt) {
          leadInRoutine_ = LeadIn();
          StartRoutine(leadInRoutine_);
        }
      };
      if (objectiveRect) UiTween::AnchoredY(*objectiveRect, kOffscreenY, kSlide).SetDelay(3).OnComplete(gone);
      else engine().tweens().Sequence().AppendInterval(3 + kSlide).AppendCallback(gone);
      return;
    }
    const UX* ux = Flags(game.ux);
    float stay = ux && ux->lv_5 ? 0.5f : 3.0f;
    if (hintShown_) stay = 5;
    bannerRoutine_ = BannerTimer(stay);
    StartRoutine(bannerRoutine_);
  };
  objective = true;
  if (!objectiveRect) {
    // No banner in this scene: the same timing without the picture.
    engine().tweens().Sequence().AppendInterval(kSlide).AppendCallback(arrived);
    return;
  }
  objectiveRect->SetAnchoredPosition({0, kOffscreenY});
  UiTween::AnchoredY(*objectiveRect, kBannerY, kSlide).OnComplete(arrived);
}

Routine HUDManager::BannerTimer(float seconds) {
  co_await WaitSeconds{seconds};
  HideObjective();
}

void HUDManager::HideObjective() {
  if (hidden) return;
  hidden = true;
  if (bannerRoutine_.running()) StopRoutine(bannerRoutine_);
  if (!objectiveRect) {
    engine().tweens().Sequence().AppendInterval(0.4f + kSlide).AppendCallback([this] { AfterBannerLeft(); });
    return;
  }
  engine().tweens().KillTarget(&objectiveRect->transform());
  UiTween::AnchoredY(*objectiveRect, kOffscreenY, kSlide).SetDelay(0.4f).OnComplete([this] { AfterBannerLeft(); });
}

void HUDManager::AfterBannerLeft() {
  TutorialAfterBanner();
  objective = false;
  const bool distType = type_ == Enums::MissionType::DistanceOvertake;
  Show(clockObject, !distType);
  Show(distObject, distType);
  if (bike) bike->startTimer = true;
  if (const UX* ux = Flags(game.ux); ux && ux->accrt) Show(_pause, true);
  UiRect* goal = type_ == Enums::MissionType::Checkpoint ? checkpointObject : missionObject;
  if (goal) {
    goal->SetAnchoredPosition({0, kOffscreenY});
    goal->gameObject().SetActive(true);
    UiTween::AnchoredY(*goal, kGoalY, kSlide);
  }
}

void HUDManager::OnRaceEvent(const RaceEvent& e) {
  switch (e.kind) {
    case RaceEventKind::Crash:
      comboObject = false;
      return Crash();
    case RaceEventKind::Ride: crashScreen = false; return;
    case RaceEventKind::Combo: comboObject = true; return;
    case RaceEventKind::ComboEnded: comboObject = false; return;
    case RaceEventKind::NearMiss: return OvertakePopup(e.side);
    default: break;
  }
}

void HUDManager::OnAfterFrame() {
  if (duplicate_) return;
  const RaceState* race = RaceState::Current();
  if (!race) return;
  // Only what the bike wrote this frame: a number it skipped keeps showing.
  const RaceView& v = race->view;
  const uint64_t frame = engine().time().frameCount;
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

// ---- Every physics step ----

void HUDManager::OnPhysicsStep() {
  if (duplicate_) return;
  RaceState* gm = RaceState::Current();
  AudioManager* audio = AudioManager::Instance();
  if (!gm || gm->gameState != Enums::GameState::Running) {
    if (audio) {
      audio->Timer(false);
      audio->Railing(false, 0);
    }
    return;
  }
  if (!bike) bike = gm->bikeController;
  if (!bike) return;

  if (endless_) {
    char buf[24];
    const BaseManager* base = game.base;
    const int saved = dailyBest_ >= 0 ? dailyBest_ : base ? base->stats.highscore : 0;
    const int best = RoundToInt(std::max(static_cast<float>(saved), bike->highscore));
    int n = FormatIntTo(buf, sizeof buf, best, 3);
    SetText(_highscore, std::string_view(buf, static_cast<std::size_t>(n)));
    n = FormatIntTo(buf, sizeof buf, RoundToInt(bike->highscore), 3);
    SetText(_currentscore, std::string_view(buf, static_cast<std::size_t>(n)));
  }

  GaugeStep();

  const float t = bike->countDownTimer;
  const float d = distCounter;
  if (audio) audio->Timer((t > 0 && t < 6) || (d > 0 && d < 100 && !endless_));

  if (bike->comboTimer > 0) {
    if (combofill) combofill->SetFillAmount(bike->comboTimer / 3);
    if (combo) {
      // "{0}{1}" of (combo, "x")
      char buf[24];
      int n = FormatIntTo(buf, sizeof buf, bike->combo);
      buf[n++] = 'x';
      combo->SetText(std::string_view(buf, static_cast<std::size_t>(n)));
    }
  }

  if (endless_) return;
  const MissionData* m = gm->missionData;
  if (!m) return;
  char buf[64];
  using MT = Enums::MissionType;
  switch (m->type) {
    case MT::Ride: {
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
      const int left = comboType ? m->targetCombo - bike->combo : m->targetOvertake - bike->overtakeCount;
      playerPos = static_cast<float>(std::max(left, 0));
      const char* what = comboType ? "combo remaining" : left == 1 ? "near miss remaining" : "near misses remaining";
      HudWriteNumber(missionText, playerPos, what);
      break;
    }
    case MT::Checkpoint: {
      if (lastCheckpointPos <= 0) break;
      playerPos = static_cast<float>(bike->RoadZ()) / lastCheckpointPos;
      if (fillImage) fillImage->SetFillAmount(playerPos);
      if (pos) pos->SetAnchoredPosition({(playerPos - 0.5f) * sliderWidth, pos->anchoredPosition().y});
      const int count = static_cast<int>(checkpointList.size());
      if (curCheckpoint < 0 || curCheckpoint >= count || !checkpointList[static_cast<std::size_t>(curCheckpoint)] || !pos) {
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
        curCheckpoint = std::min(curCheckpoint + 1, count - 1);
      }
      break;
    }
    default: break;
  }
}

void HUDManager::GaugeStep() {
  const bool distType = type_ == Enums::MissionType::DistanceOvertake && !endless_;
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
    const float t = bike->countDownTimer;
    state = t < 6 ? 2 : (t > 6 && t < 12 ? 1 : 0);
    icon = clockIcon;
    fill = clockFill.widget;
    sNormal = clockNormal, sWarning = clockWarning, sDanger = clockDanger;
  }
  const UiSprite* sprite = state == 2 ? sDanger : (state == 1 ? sWarning : sNormal);
  const Color colour = state == 2 ? dangerColor : (state == 1 ? warningColor : normalColor);
  if (icon && sprite) icon->sprite = sprite;
  // A 0.1 s linear animation to the state's colour. It is started again only
  // when the colour to reach changes: one restarted from the current colour on
  // every 0.02 s step would only ever close a fifth of the gap.
  if (state == gaugeState_ && distType == gaugeDist_) return;
  gaugeState_ = state;
  gaugeDist_ = distType;
  TweenEngine& tw = engine().tweens();
  if (fill) {
    tw.KillTarget(&fill->color);
    UiTween::Color(*fill, colour, 0.1f).SetEase(Ease::Linear);
  }
  if (time.widget) {
    tw.KillTarget(&time.widget->color);
    UiTween::Color(*time.widget, colour, 0.1f).SetEase(Ease::Linear);
  }
}

// ---- First-time tutorial ----

void HUDManager::SetUpTutorial() {
  const UX* ux = Flags(game.ux);
  if (!ux) return;
  if (!ux->lv_5 && highlight && highlightImage) {
    highlightImage->color.a = 0;
    highlightImage->touchTarget = true;
    highlight->SetActive(true);
    UiTween::Alpha(*highlightImage, 0.7f, 0.4f).SetEase(Ease::Linear);
  }
  const char* text = nullptr;
  if (type_ == Enums::MissionType::Overtake && !ux->miss)
    text = "Near Miss is when you pass a vehicle at close range, while at a speed of 100km/hr or more.";
  if (type_ == Enums::MissionType::Combo && !ux->combo)
    text = "Combo is when you complete two or more \u2018Near miss\u2019 within a short period of time.";
  if (!text) return;
  hintShown_ = true;
  SetText(hintText, text);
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

void HUDManager::TutorialAfterBanner() {
  const UX* ux = Flags(game.ux);
  if (!ux) return;
  if (!ux->lv_5) {
    if (highlightImage) {
      highlightImage->touchTarget = false;
      UiTween::Alpha(*highlightImage, 0, 0.4f).SetEase(Ease::Linear).OnComplete([this] { HighlightGone(); });
    } else {
      engine().tweens().Sequence().AppendInterval(0.4f).AppendCallback([this] { HighlightGone(); });
    }
  }
  const bool missLesson = type_ == Enums::MissionType::Overtake && !ux->miss;
  const bool comboLesson = type_ == Enums::MissionType::Combo && !ux->combo;
  if (!missLesson && !comboLesson) return;
  auto done = [this, missLesson] {
    Show(hint, false);
    Show(highlight, false);
    if (UX* f = Flags(game.ux)) {
      if (missLesson) f->miss = true;
      else f->combo = true;
    }
    SaveFlags(game.ux);
  };
  if (highlightImage) highlightImage->touchTarget = false;
  if (hintText) UiTween::Alpha(*hintText, 0, 0.4f).SetEase(Ease::Linear);
  if (highlightImage) UiTween::Alpha(*highlightImage, 0, 0.6f).SetEase(Ease::Linear).OnComplete(done);
  else done();
}

void HUDManager::HighlightGone() {
  Show(highlight, false);
  if (const UX* ux = Flags(game.ux); ux && !ux->accrt) {
    leadInRoutine_ = LeadIn();
    StartRoutine(leadInRoutine_);
  }
}

Routine HUDManager::LeadIn() {
  co_await WaitSeconds{1};
  Show(accTG, true);
  for (const double until = engine().time().time + 4; engine().time().time < until;) {
    PedalHints();
    co_await WaitFrame{};
  }
  StartFTUE();
}

void HUDManager::PedalHints() {
  const InputDevice used = engine().device().lastInput;
  auto word = [used](GameObject* guide, std::string& touch, const char* keys, const char* pad) {
    UiText* t = guide ? guide->GetComponentInChildren<UiText>() : nullptr;
    if (!t) return;
    if (touch.empty()) touch = t->text();  // the layout's words, before any change
    if (used == InputDevice::Keyboard) t->SetText(keys);
    else if (used == InputDevice::Controller) t->SetText(pad);
    else t->SetText(touch);
  };
  word(accTG, accTouchText_, kAccKeysText, kAccPadText);
  word(brkTG, brkTouchText_, kBrkKeysText, kBrkPadText);
}

void HUDManager::StartFTUE() {
  UX* ux = Flags(game.ux);
  if (!ux || ux->accrt) return;
  ux->accrt = true;
  SaveFlags(game.ux);
  Show(accTG, false);
  if (UiText* t = tilt ? tilt->GetComponentInChildren<UiText>() : nullptr) steerTouchText_ = t->text();
  tutorialRoutine_ = ControlTutorial();
  StartRoutine(tutorialRoutine_);
}

void HUDManager::SteeringHint() {
  UiText* text = tilt ? tilt->GetComponentInChildren<UiText>() : nullptr;
  const RaceState* gm = RaceState::Current();
  if (!text || !gm || gm->steering != Enums::SteeringType::Button) return;  // tilting is tilting
  switch (engine().device().lastInput) {
    case InputDevice::Keyboard: text->SetText(kSteerKeysText); break;
    case InputDevice::Controller: text->SetText(kSteerStickText); break;
    case InputDevice::Pointer: text->SetText(steerTouchText_); break;
  }
}

Routine HUDManager::ControlTutorial() {
  co_await WaitSeconds{2};
  Show(tilt, true);
  // The guide names the keys, the stick or the arrows, whichever was used last.
  for (const double until = engine().time().time + 4; engine().time().time < until;) {
    SteeringHint();
    co_await WaitFrame{};
  }
  Show(tilt, false);
  co_await WaitSeconds{2};
  Show(brkTG, true);
  for (const double until = engine().time().time + 4; engine().time().time < until;) {
    PedalHints();
    co_await WaitFrame{};
  }
  Show(brkTG, false);
  co_await WaitSeconds{2};
  Show(clkTG, true);
  co_await WaitSeconds{4};
  Show(clkTG, false);
  Show(_pause, true);
}

}  // namespace kestrio
