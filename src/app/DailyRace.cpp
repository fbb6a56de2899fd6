/*
 * Completes the options of a daily run: its date, Endless mode and the date's seed.
 */
#include "app/DailyRace.h"

#include "data/Rivals.h"

namespace kestrio {

void ResolveDaily(Options& o, CivilDate today) {
  if (!o.daily) return;
  if (!o.date) o.date = today;
  o.endless = true;
  o.seed = DailySeed(*o.date);
}

}  // namespace kestrio
