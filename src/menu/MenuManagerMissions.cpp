// The mission page: numbered thumbnails by state, the selected mission's
// details and the power comparison that decides the play button.
#include "data/BaseManager.h"
#include "data/MissionManager.h"
#include "menu/MenuManager.h"
#include "menu/MenuText.h"
#include "menu/MissionTumbnail.h"
#include "platform/Text.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "presentation/UIButtonSound.h"

namespace kestrio {

namespace {

using MS = Enums::MissionState;
using MT = Enums::MissionType;

// The icon is left out because it shows the state by its sprite. Parts a thumbnail lacks are
// passed over.
void Tint(MissionTumbnail& t, const Color& c) {
  if (t.number) t.number->color = c;
  if (t.circle) t.circle->color = c;
  if (t.arrow) t.arrow->color = c;
  if (t.heading) t.heading->color = c;
}

}  // namespace

void MenuManager::MissionThumbnail() {
  // With no manager the count is 0, so the loop stays in the locked branch and never reaches the
  // missionManager access in the other one.
  const int missions = missionManager ? missionManager->missionCount() : 0;
  for (int i = 0; i < missionTumbnail.size(); ++i) {
    MissionTumbnail& t = *missionTumbnail[i];
    if (i > missions - 1) {
      // Beyond the catalogue: locked looks, and nothing to select.
      if (t.icon) t.icon->sprite = missionLocked;
      Tint(t, missionLockedColor);
    } else {
      // Handlers are added on the first pass only, or a refresh would make one click select
      // several times. That pass ends with the flag raised even if there were no missions, so the
      // catalogue has to be in place before the first call.
      if (!missionThumbsBound_ && t.btn) {
        t.btn->onClick.Add([this, i] { SetMission(i); });
        if (buttonSound) buttonSound->Attach(*t.btn, ButtonSound::Select);
      }
      const MS state = missionManager->collection.mdata[static_cast<std::size_t>(i)].state;
      // A state other than Completed or Unlocked gets the locked look.
      const UiSprite* icon = state == MS::Completed ? missionCompleted : state == MS::Unlocked ? missionUnlocked : missionLocked;
      const Color& colour = state == MS::Completed  ? missionCompletedColor
                            : state == MS::Unlocked ? missionUnlockedColor
                                                    : missionLockedColor;
      if (t.icon) t.icon->sprite = icon;
      Tint(t, colour);
    }
    MenuText::Int(t.number, i + 1);
    MenuText::Printf(t.heading, "%s %d", "MISSION", i + 1);
    // A refresh clears the selection marker; SetMission has to run afterwards to put it back.
    if (t.isCurrent) t.isCurrent->SetActive(false);
  }
  missionThumbsBound_ = true;
}

void MenuManager::SetMission(int index) {
  // An index out of range leaves the old selection and its marker in place. A locked mission may
  // be selected; it is the play button that is then disabled.
  if (!missionManager || index < 0 || index >= missionManager->missionCount()) return;
  for (int i = 0; i < missionTumbnail.size(); ++i)
    if (GameObject* marker = missionTumbnail[i]->isCurrent) marker->SetActive(i == index);
  // Written before the refresh, which reads curMission to choose what it shows.
  missionManager->curMission = index;
  MissionStatUpdate();
}

void MenuManager::MissionPanel() {
  if (!missionManager) return;
  SetMission(missionManager->curMission);
  // Selecting the last bike refreshes the mission figures again, now for that bike, and comes
  // before the power check at the end of this method.
  if (bikeManager) SetBikeIndex(bikeManager->lastBike);
  ScrollMissionsTo(missionManager->curMission);
  if (homePanel) homePanel->SetActive(false);
  if (bikeHolder) bikeHolder->SetActive(false);
  if (stand) stand->SetActive(false);
  if (missionPanelButton) missionPanelButton->gameObject().SetActive(false);
  if (homeButton) homeButton->gameObject().SetActive(true);
  if (missionPanel) missionPanel->SetActive(true);
  if (SettingsUp()) Settings(false);
  const int cur = missionManager->curMission;
  // The upgrade popup comes up when the bike falls short, whatever the mission's state. The test
  // is strict: a needed power of 120 lets a bike of 120 through, and one of 119 brings the popup.
  if (cur >= 0 && cur < missionManager->missionCount() && bikeManager && bikeManager->data &&
      missionManager->collection.mdata[static_cast<std::size_t>(cur)].neededPower > bikeManager->data->ui_speed)
    Upgrade(true);
}

void MenuManager::MissionStatUpdate() {
  if (!missionManager) return;
  // Plain digits, as the stats write the same best score.
  if (const BaseManager* base = game.base) MenuText::Int(_EndlessScore, base->stats.highscore);
  const int cur = missionManager->curMission;
  // The mission's number: "level" is the player's, in the header.
  MenuText::Printf(_mission, "mission %d", cur + 1);
  // The best score and the title above do not need a valid mission, so they are written first; the
  // rest would index outside the list.
  if (cur < 0 || cur >= missionManager->missionCount()) return;
  const MissionData& m = missionManager->collection.mdata[static_cast<std::size_t>(cur)];
  const BikeData* bike = bikeManager ? bikeManager->data : nullptr;
  // No bike counts as power 0 and not usable, so the play button stays disabled in every state.
  const float s = bike ? bike->ui_speed : 0;
  const bool usable = bike && (bike->beenOwned || (bikeManager->rented && bikeManager->rentIndex == bikeManager->curBike));

  // The power badge and the play button. Both comparisons are strict.
  bool showNeeded = false;
  const UiSprite* badge = current;
  const UiSprite* look = disable;
  bool playable = false;
  switch (m.state) {
    case MS::Locked:
      showNeeded = true;
      break;
    case MS::Unlocked:
      // With 100 needed and 130 recommended, a usable bike of 90 cannot play, one of 100 plays
      // with the warning look, and one of 130 gets the normal look.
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
      if (missionManager->_isEndless && usable) {
        // Only the button is overruled; the badge and the caption still compare the bike with the
        // career mission. A locked mission never gets here, so it bars Endless too.
        playable = true;
        look = normal;
      }
      break;
    case MS::Completed:
      // A completed mission can be replayed with any usable bike, as power is not compared here.
      playable = usable;
      look = usable ? normal : disable;
      break;
  }
  if (powerText) powerText->SetText(showNeeded ? "Needed" : "recommended");
  MenuText::Float(curBikeNeeded, showNeeded ? m.neededPower : m.recommendedPower);
  if (currentPowerBG) currentPowerBG->sprite = badge;
  if (loadLevelButton) {
    if (UiImage* bg = loadLevelButton->gameObject().GetComponent<UiImage>()) bg->sprite = look;
    loadLevelButton->SetInteractable(playable);
  }

  // Both texts are made up front because several of the objectives below share them: a is the
  // distance, b the time. With "2.5" and "60" a Ride reads "ride 2.5km in 60sec".
  char a[32], b[32];
  FormatFloatTo(a, sizeof a, m.targetDistance);
  FormatFloatTo(b, sizeof b, m.timeCounter);
  switch (m.type) {
    case MT::Ride: MenuText::Printf(missionObjective, "%s %s%s %s%s", "ride", a, "km in", b, "sec"); break;
    case MT::Checkpoint:
      if (missionObjective) missionObjective->SetText("Reach finish line in time");
      break;
    case MT::Overtake: MenuText::Printf(missionObjective, "%d %s %s%s", m.targetOvertake, "near miss in", b, "sec"); break;
    case MT::DistanceOvertake:
      MenuText::Printf(missionObjective, "%d %s %s%s", m.targetOvertake, "near miss before", a, "km");
      break;
    case MT::Combo: MenuText::Printf(missionObjective, "%d %s %s%s", m.targetCombo, "near miss combo", b, "sec"); break;
    case MT::Endless: break;
  }
  MenuText::Int(missionReward, m.missionReward);
}

}  // namespace kestrio
