/*
 * Runs the mission page: it paints the numbered thumbnails, keeps the selection, decides whether
 * the chosen mission can be played with the current bike, and starts the race scene. The selection
 * and the bike are not held here but in the managers reached through menu_, which must be set
 * before the buttons are bound or the page is filled. A thumbnail click goes to SetMission, which
 * writes curMission and then has MissionStatUpdate redraw the details from it. MissionStatUpdate
 * also reads the current bike, so it has to run again after a bike change. MissionThumbnail clears
 * the selection markers, so SetMission must follow it.
 */
#include "menu/MenuMissions.h"

#include "data/BaseManager.h"
#include "data/MissionManager.h"
#include "menu/MenuManager.h"
#include "menu/MenuPanel.h"
#include "menu/MenuText.h"
#include "menu/MissionScroll.h"
#include "menu/MissionTumbnail.h"
#include "platform/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "services/PopupManager.h"

namespace kestrio {

namespace {

using MS = Enums::MissionState;
using MT = Enums::MissionType;

// Recolours the parts a thumbnail has and skips those it lacks. The icon keeps its own colour,
// since its sprite already tells the state.
void Tint(MissionTumbnail& t, const Color& c) {
  if (t.number) t.number->color = c;
  if (t.circle) t.circle->color = c;
  if (t.arrow) t.arrow->color = c;
  if (t.heading) t.heading->color = c;
}

}  // namespace

void MenuMissions::BindButtons() {
  UIButtonSound* sounds = menu_->buttonSound;
  MenuManager* m = menu_;
  // The upgrade button leads to the home page, where the garage does the upgrading; nothing is
  // bought from here.
  menu::Bind(sounds, upgradeBtn, [m] { m->HomePanel(); });
  menu::Bind(sounds, loadLevelButton, [this] { LoadGame(); });
}

void MenuMissions::MissionThumbnail() {
  const MissionManager* missions = menu_->missionManager;
  // A missing manager gives a count of 0, which sends the loop down the locked branch and keeps
  // missions from being dereferenced when null.
  const int count = missions ? missions->missionCount() : 0;
  for (int i = 0; i < missionTumbnail.size(); ++i) {
    MissionTumbnail& t = *missionTumbnail[i];
    // With 10 missions, index 9 is the last real one and index 10 the first beyond.
    if (i > count - 1) {
      // Beyond the catalogue: locked looks, and nothing to select.
      if (t.icon) t.icon->sprite = missionLocked;
      Tint(t, missionLockedColor);
    } else {
      // Binding is limited to the first pass, since refreshes run this loop again. The flag goes
      // up even when that pass found no missions, so the catalogue must be there first.
      if (!thumbsBound_ && t.btn)
        menu::Bind(
            menu_->buttonSound, t.btn, [this, i] { SetMission(i); }, ButtonSound::Select);
      const MS state = missions->collection.mdata[static_cast<std::size_t>(i)].state;
      // Sprite and colour are picked by the same test, so the two agree; what is neither Completed
      // nor Unlocked looks locked.
      const UiSprite* icon = state == MS::Completed  ? missionCompleted
                             : state == MS::Unlocked ? missionUnlocked
                                                     : missionLocked;
      const Color& colour = state == MS::Completed  ? missionCompletedColor
                            : state == MS::Unlocked ? missionUnlockedColor
                                                    : missionLockedColor;
      if (t.icon) t.icon->sprite = icon;
      Tint(t, colour);
    }
    MenuText::Int(t.number, i + 1);
    MenuText::Printf(t.heading, "%s %d", "MISSION", i + 1);
    if (t.isCurrent) t.isCurrent->SetActive(false);
  }
  thumbsBound_ = true;
}

void MenuMissions::SetMission(int index) {
  MissionManager* missions = menu_->missionManager;
  // A refused index changes nothing, neither the markers nor curMission. The mission's state is
  // not tested, so locked missions can be looked at.
  if (!missions || index < 0 || index >= missions->missionCount()) return;
  for (int i = 0; i < missionTumbnail.size(); ++i)
    if (GameObject* marker = missionTumbnail[i]->isCurrent) marker->SetActive(i == index);
  missions->curMission = index;
  MissionStatUpdate();
}

// The caller passes what it has: a null name leaves the old name standing, and an empty optional
// leaves both pictures. An optional that holds a null pointer is different, as it does replace the
// sprites with null. The power is written each time.
void MenuMissions::ShowBike(const std::string* name, float power, std::optional<const UiSprite*> picture) {
  if (name && curBikeName) curBikeName->SetText(*name);
  MenuText::Float(curBikePower, power);
  if (picture) {
    if (curBikeSprite) curBikeSprite->sprite = *picture;
    if (_curBikeSprite) _curBikeSprite->sprite = *picture;
  }
}

void MenuMissions::MissionStatUpdate() {
  const MissionManager* missions = menu_->missionManager;
  const BikeManager* bikes = menu_->bikeManager;
  if (!missions) return;
  // Plain digits, as the stats write the same best score.
  if (const BaseManager* base = menu_->game.base) MenuText::Int(_EndlessScore, base->stats.highscore);
  const int cur = missions->curMission;
  // The mission's number: "level" is the player's, in the header.
  MenuText::Printf(_mission, "mission %d", cur + 1);
  // The score and title above are shown even for an index outside the catalogue; the code from
  // here on needs a real entry.
  if (cur < 0 || cur >= missions->missionCount()) return;
  const MissionData& m = missions->collection.mdata[static_cast<std::size_t>(cur)];
  const BikeData* bike = bikes ? bikes->data : nullptr;
  const float s = bike ? bike->ui_speed : 0;
  // The bike must be owned, or be the rented one and also the one selected.
  const bool usable = bike && (bike->beenOwned || (bikes->rented && bikes->rentIndex == bikes->curBike));

  // The power badge and the play button. Both comparisons are strict.
  bool showNeeded = false;
  const UiSprite* badge = current;
  // The starting values suit a locked mission, which only has to turn on the "Needed" caption.
  const UiSprite* look = disable;
  bool playable = false;
  switch (m.state) {
    case MS::Locked: showNeeded = true; break;
    case MS::Unlocked:
      // The order matters: needed power is tested first, as falling short of it bars the mission,
      // while missing the recommended power only warns. With 80 and 110, a usable bike of 79 is
      // barred, 80 to 109 is warned, and 110 is normal.
      if (m.neededPower > s) {
        showNeeded = true;
        badge = needed;
      } else if (m.recommendedPower > s) {
        badge = recommended;
        playable = usable;
        look = usable ? warning : disable;
      } else {
        playable = usable;
        look = usable ? normal : disable;
      }
      // Endless rides its own record: the career mission's power does not bar it.
      if (missions->_isEndless && usable) {
        // This comes after the power tests in order to overrule them. It leaves badge and
        // showNeeded as they were, so the page can read "Needed" beside a live button.
        playable = true;
        look = normal;
      }
      break;
    case MS::Completed:
      playable = usable;
      look = usable ? normal : disable;
      break;
  }
  if (powerText) powerText->SetText(showNeeded ? "Needed" : "recommended");
  // The figure follows the caption, so the number under "Needed" is neededPower and otherwise
  // recommendedPower.
  MenuText::Float(curBikeNeeded, showNeeded ? m.neededPower : m.recommendedPower);
  if (currentPowerBG) currentPowerBG->sprite = badge;
  if (loadLevelButton) {
    // The look is a sprite on the button's own object. If it has no image there, the button is
    // still switched on or off.
    if (UiImage* bg = loadLevelButton->gameObject().GetComponent<UiImage>()) bg->sprite = look;
    loadLevelButton->SetInteractable(playable);
  }

  char a[32], b[32];
  // Formatted once for the cases below, which use the distance, the time or both. An Overtake with
  // target 5 and time "60" reads "5 near miss in 60sec".
  FormatFloatTo(a, sizeof a, m.targetDistance);
  FormatFloatTo(b, sizeof b, m.timeCounter);
  switch (m.type) {
    case MT::Ride: MenuText::Printf(missionObjective, "%s %s%s %s%s", "ride", a, "km in", b, "sec"); break;
    case MT::Checkpoint:
      if (missionObjective) missionObjective->SetText("Reach finish line in time");
      break;
    case MT::Overtake:
      MenuText::Printf(missionObjective, "%d %s %s%s", m.targetOvertake, "near miss in", b, "sec");
      break;
    case MT::DistanceOvertake:
      MenuText::Printf(missionObjective, "%d %s %s%s", m.targetOvertake, "near miss before", a, "km");
      break;
    case MT::Combo: MenuText::Printf(missionObjective, "%d %s %s%s", m.targetCombo, "near miss combo", b, "sec"); break;
    case MT::Endless: break;
  }
  MenuText::Int(missionReward, m.missionReward);
}

// The grid may be missing (a bare controller, or a scene without it): only nothing scrolls.
void MenuMissions::ScrollMissionsTo(int index) {
  if (MissionScroll* m = MissionScroll::instance()) m->ChangePage(index);
}

void MenuMissions::LoadGame() {
  // The mission manager's Load comes before the scene change is requested. Without a popup service
  // the engine loads the same scene directly, so the button works either way.
  if (MissionManager* missions = menu_->missionManager) missions->Load();
  if (PopupManager* p = menu_->services.popups) p->LoadScene("GameLevel");
  else menu_->engine().LoadScene("GameLevel");
}

}  // namespace kestrio
