/*
 * Maps this frame's key presses to at most one menu action, tried in a fixed order: ride, switch
 * mode, change page, then the keys of the page that is up. Actions that have a button go through
 * Press, which refuses a hidden or disabled one.
 */
#include "shell/MenuKeys.h"

#include "data/MissionManager.h"
#include "menu/MenuManager.h"
#include "platform/Input.h"
#include "platform/ui/UiButton.h"

namespace kestrio {

namespace {
// A button's action, if a finger could press it now (shown, and interactable).
bool Press(UiButton* b) {
  if (!b || !b->gameObject().activeInHierarchy() || !b->interactable()) return false;
  b->Click();
  return true;
}
}  // namespace

bool ApplyMenuKeys(const Input& in, MenuManager& menu) {
  // A popup up covers the page: only its own buttons (and the back key) act.
  if (menu.StatsUp() || menu.SettingsUp() || menu.InternetUp() || menu.PurchaseUp() || menu.UpgradeUp() ||
      menu.RewardUp())
    return false;
  const ControllerState& pad = in.controller();
  // Enter ends the search even if the button refuses, so no later key acts in that frame.
  if (in.GetKeyDown(Key::Enter) || pad.start.pressed) return Press(menu.loadLevelButton);
  if (in.GetKeyDown(Key::Tab)) {
    menu.ToggleMode();
    return true;
  }
  if (in.GetKeyDown(Key::M)) return menu.HomeShown() ? Press(menu.missionPanelButton) : Press(menu.homeButton);
  if (menu.HomeShown()) {
    if (in.GetKeyDown(Key::Left) || in.GetKeyDown(Key::A)) return Press(menu.prevButton);
    if (in.GetKeyDown(Key::Right) || in.GetKeyDown(Key::D)) return Press(menu.nextButton);
    return false;
  }
  MissionManager* mm = MissionManager::Instance();
  if (!mm || !menu.MissionPageShown()) return false;
  int step = 0;
  if (in.GetKeyDown(Key::Up) || in.GetKeyDown(Key::Left) || in.GetKeyDown(Key::A)) step = -1;
  // Tested second, so a forward key wins when both directions are pressed in one frame.
  if (in.GetKeyDown(Key::Down) || in.GetKeyDown(Key::Right) || in.GetKeyDown(Key::D)) step = 1;
  if (step == 0) return false;
  // The ends do not wrap: stepping back from mission 0 gives -1 and is refused.
  const int target = mm->curMission + step;
  if (target < 0 || target >= mm->missionCount()) return false;
  menu.SetMission(target);
  menu.ScrollMissionsTo(target);
  return true;
}

}  // namespace kestrio
