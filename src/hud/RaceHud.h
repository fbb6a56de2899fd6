#pragma once
// The race screen: the objective banner and goal panels, the clock and
// distance gauges, the speed and distance counters, the combo counter, the
// Endless scoreboard, the pause button's holder and the on-screen pedals and
// steering arrows.
#include <string>
#include <vector>

#include "data/MissionData.h"
#include "hud/HudFields.h"
#include "platform/Routine.h"

namespace kestrio {

class AudioManager;
class HUDManager;
class UiButton;
class UiImage;
class UiRect;
class UiText;
struct UiSprite;

class RaceHud {
 public:
  explicit RaceHud(HUDManager& hud) : hud_(&hud) {}
  RaceHud(const RaceHud&) = delete;
  RaceHud& operator=(const RaceHud&) = delete;

  GameObject* hUD = nullptr;     // the running HUD (gauges, counters)
  GameObject* _pause = nullptr;  // holder of the pause button
  bool hidden = false;           // the banner's dismissal has begun

  // ---- Objective banner and goal panels ----
  HudShown objective;               // the banner (its rect slides)
  UiRect* objectiveRect = nullptr;  // the banner's rectangle (from objective)
  UiText* objectiveText = nullptr;
  UiRect* missionObject = nullptr;
  UiText* missionText = nullptr;
  UiRect* checkpointObject = nullptr;
  UiRect* fillSlider = nullptr;
  UiImage* fillImage = nullptr;
  UiRect* checkpoint = nullptr;  // marker template, also the first marker
  UiRect* pos = nullptr;         // the player's marker
  const UiSprite* checkpointComplete = nullptr;
  const UiSprite* checkpointLast = nullptr;
  const UiSprite* checkpointLastComplete = nullptr;
  float sliderWidth = 0;
  std::vector<float> checkpointPos;
  std::vector<UiRect*> checkpointList;
  float lastCheckpointPos = 0;
  int curCheckpoint = 0;
  float playerPos = 0;

  // ---- Gauges and counters (the race view's numbers, every frame) ----
  GameObject* clockObject = nullptr;
  UiImage* clockIcon = nullptr;
  HudFill clockFill;
  HudNumber<int> time;
  const UiSprite* clockNormal = nullptr;
  const UiSprite* clockWarning = nullptr;
  const UiSprite* clockDanger = nullptr;
  GameObject* distObject = nullptr;
  UiImage* distIcon = nullptr;
  HudFill distFill;
  HudNumber<float> distRem{" KM"};
  const UiSprite* distNormal = nullptr;
  const UiSprite* distWarning = nullptr;
  const UiSprite* distDanger = nullptr;
  float distCounter = 0;  // metres left of the overtaking stretch
  HudNumber<float> distance;
  HudNumber<int> speed;
  HudShown comboObject;
  UiImage* combofill = nullptr;
  UiText* combo = nullptr;
  GameObject* scoreboard = nullptr;
  UiText* _highscore = nullptr;
  UiText* _currentscore = nullptr;

  // ---- On-screen controls ----
  UiButton* accelerator = nullptr;
  UiButton* brake = nullptr;
  UiButton* leftButton = nullptr;
  UiButton* rightButton = nullptr;
  GameObject* steerButtons = nullptr;  // holder of left and right; shown for button steering

  template <class V>
  void VisitWidgets(V& v) {
    v("hUD", hUD);
    v("_pause", _pause);
    v("objective", objective);
    v("objectiveText", objectiveText);
    v("missionObject", missionObject);
    v("missionText", missionText);
    v("checkpointObject", checkpointObject);
    v("fillSlider", fillSlider);
    v("fillImage", fillImage);
    v("checkpoint", checkpoint);
    v("pos", pos);
    v("clockObject", clockObject);
    v("clockIcon", clockIcon);
    v("clockFill", clockFill);
    v("time", time);
    v("distObject", distObject);
    v("distIcon", distIcon);
    v("distFill", distFill);
    v("distRem", distRem);
    v("distance", distance);
    v("speed", speed);
    v("comboObject", comboObject);
    v("combofill", combofill);
    v("combo", combo);
    v("scoreboard", scoreboard);
    v("_highscore", _highscore);
    v("_currentscore", _currentscore);
    v("accelerator", accelerator);
    v("brake", brake);
    v("leftButton", leftButton);
    v("rightButton", rightButton);
    v("steerButtons", steerButtons);
  }
  template <class V>
  void VisitSprites(V& v) {
    v("clockNormal", clockNormal);
    v("clockWarning", clockWarning);
    v("clockDanger", clockDanger);
    v("distNormal", distNormal);
    v("distWarning", distWarning);
    v("distDanger", distDanger);
    v("checkpointComplete", checkpointComplete);
    v("checkpointLast", checkpointLast);
    v("checkpointLastComplete", checkpointLastComplete);
  }
  // The handles that act on a widget another field names.
  void BindShared();
  void Reset();

  // The objective banner's text for a mission record.
  static std::string BannerText(const MissionData& m);
  void HideObjective();
  void StopBannerTimer();

  // The banner's words and the goal panel for the race's record.
  void Begin(const MissionData* data);
  void SlideBannerIn();
  void ShowScoreboard();  // Endless: the scores instead of a goal
  void BindControls();
  // The race view's numbers of this frame onto the gauges.
  void ShowView();
  // The counters, the goal panel and the gauges' colours, each physics step of a running race.
  void Step(AudioManager* audio);

 private:
  void SetUpGoal();
  void BuildCheckpointBar();
  void AfterBannerLeft();
  void GaugeStep();
  Routine BannerTimer(float seconds);

  HUDManager* hud_;
  Routine bannerRoutine_;
  bool markerMissingLogged_ = false;
  int dailyBest_ = -1;  // the day's best on a daily ride (-1: not one)
  int gaugeState_ = -1;  // the colour state the gauge last animated to
  bool gaugeDist_ = false;
};

}  // namespace kestrio
