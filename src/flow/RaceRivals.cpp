/*
 * Sorts a race's end into one of two stores. A completed mission that is not endless goes into the
 * personal records, and a failed endless run on a valid daily road goes into the daily results and
 * analytics. Other endings, or a missing manager, bike or store, leave everything untouched.
 */
#include "flow/RaceRivals.h"

#include "data/MissionManager.h"
#include "data/Rivals.h"
#include "flow/GameManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Text.h"
#include "services/AnalyticsManager.h"
#include "sim/BikeController.h"

namespace kestrio {

void RecordRaceRivals(const GameManager& game, Enums::GameState end) {
  const MissionManager* missions = game.missionManager;
  const BikeController* bike = game.bikeController;
  KeyValueStore* store = game.engine().store();
  if (!missions || !bike || !store) return;
  const int score = RoundToInt(bike->highscore);
  const CivilDate today = Rivals::Today();

  if (end == Enums::GameState::Completed && !missions->_isEndless) {
    PersonalRecords records = Rivals::LoadRecords(*store);
    // The store is written only when this returns true, so a finish that adds nothing costs no
    // save.
    if (AddMissionFinish(records, missions->curMission, bike->statTime, score, today)) {
      Rivals::StoreRecords(*store, records);
      store->Save();
    }
    return;
  }
  if (end != Enums::GameState::Failed || !missions->_isEndless || !missions->daily.valid()) return;
  const float km = bike->maxDist / 1000.0f;
  DailyResults daily = Rivals::LoadDaily(*store);
  const bool best = AddDailyRun(daily, missions->daily, today, score, km);
  // Unlike the mission records, the daily results are written whether or not this run was the
  // best.
  Rivals::StoreDaily(*store, daily);
  store->Save();
  if (AnalyticsManager* a = AnalyticsManager::Instance()) a->DailyResult(missions->daily.ToString(), score, km, best);
}

}  // namespace kestrio
