/*
 * Checks the four popups in order and leaves popup unchanged when none is up.
 */
#include "flow/RaceFlow.h"

namespace kestrio {

bool RaceFlow::BackKeyCloses(RacePanel& popup) const {
  for (RacePanel p : {RacePanel::Unlock, RacePanel::Reward, RacePanel::NoInternet, RacePanel::Power})
    if (Up(p)) {
      popup = p;
      return true;
    }
  return false;
}

}  // namespace kestrio
