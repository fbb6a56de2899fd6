#pragma once
// A race with its laid-out HUD: starts mission 0 rewritten as a given record
// (or an Endless run), with first-time flags chosen by the test.
#include <string>

#include "hud/HUDManager.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "support/RaceFixture.h"

namespace kestrio::test {

struct HudFlags {
  bool accrt = true, lv_5 = true, miss = true, combo = true, tut = true;
};

inline MissionData Mission(Enums::MissionType type, float km = 2, float seconds = 60, int overtakes = 10,
                           int combo = 5) {
  MissionData m;
  m.type = type;
  m.targetDistance = km;
  m.timeCounter = seconds;
  m.targetOvertake = overtakes;
  m.targetCombo = combo;
  m.missionReward = 100;
  return m;
}

// Starts career mission `index` rewritten as `m` (its saved state kept unless given).
inline void StartHud(RaceFixture& race, const MissionData& m, HudFlags flags = {}, int index = 0,
                     bool endless = false, GameLevelOptions options = RaceFixture::NoWorld()) {
  MissionData& rec = race.missionRecord(index);
  const Enums::MissionState state = rec.state;
  rec = m;
  rec.state = m.state != Enums::MissionState::Locked ? m.state : state;
  race.ux().accrt = flags.accrt;
  race.ux().lv_5 = flags.lv_5;
  race.ux().miss = flags.miss;
  race.ux().combo = flags.combo;
  race.ux().tut = flags.tut;
  race.StartRace(index, endless, options);
}

// Steps until a fresh race runs with its banner still up (the loading screen
// takes its time). The race left must have ended or dismissed its banner.
inline bool WaitForNextRace(RaceFixture& race, double maxSeconds = 10) {
  for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
    race.Frame();
    const GameManager* gm = GameManager::Instance();
    const HUDManager* hud = HUDManager::Instance();
    if (hud && !hud->race.hidden && gm && gm->gameState == Enums::GameState::Running) return true;
  }
  return false;
}

inline std::string Text(const UiText* t) { return t ? t->text() : std::string("<none>"); }
inline bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }
inline bool Shown(const UiRect* r) { return r && r->gameObject().activeInHierarchy(); }
inline bool Shown(const UiButton* b) { return b && b->gameObject().activeInHierarchy(); }
inline bool Shown(const UiImage* i) { return i && i->gameObject().activeInHierarchy(); }

}  // namespace kestrio::test
