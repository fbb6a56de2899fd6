/*
 * Holds the mission page's widget pointers, its sprites and its colours, and offers them by name
 * to a visitor. Three visiting templates, one for each kind of member, pass every entry by
 * reference with a string key, so a visitor can read it or fill it in. Widgets and sprites start
 * null, while the colours start with usable values. Attach has to run before anything that goes
 * through the manager, since that pointer also starts null. The page does not own what it points
 * to.
 */
#pragma once
// The mission page: numbered thumbnails by state, the selected mission's
// details, the selected bike's power beside them and the play button the
// power comparison decides.
#include <optional>
#include <string>

#include "menu/MenuList.h"
#include "platform/Engine.h"
#include "platform/Math.h"

namespace kestrio {

class MenuManager;
class MissionTumbnail;
class UiButton;
class UiImage;
class UiText;
struct UiSprite;

class MenuMissions {
 public:
  GameObject* missionPanel = nullptr;
  // A list held by value, so it is visited as a whole under one key, not thumbnail by thumbnail.
  MenuList<MissionTumbnail> missionTumbnail;
  UiButton* loadLevelButton = nullptr;  // the footer's play button
  UiButton* upgradeBtn = nullptr;       // back to the garage
  UiText* curBikeName = nullptr;
  UiText* curBikePower = nullptr;
  UiImage* curBikeSprite = nullptr;
  UiImage* _curBikeSprite = nullptr;
  UiText* _mission = nullptr;
  UiText* missionObjective = nullptr;
  UiText* missionReward = nullptr;
  UiText* curBikeNeeded = nullptr;
  UiText* powerText = nullptr;
  UiImage* currentPowerBG = nullptr;
  UiText* _EndlessScore = nullptr;

  const UiSprite* normal = nullptr;
  const UiSprite* warning = nullptr;
  const UiSprite* disable = nullptr;
  const UiSprite* missionLocked = nullptr;
  const UiSprite* missionUnlocked = nullptr;
  const UiSprite* missionCompleted = nullptr;
  const UiSprite* current = nullptr;
  const UiSprite* recommended = nullptr;
  const UiSprite* needed = nullptr;
  // Unlike the sprites, the state colours have defaults, so they hold sensible values even when no
  // visitor replaces them.
  Color missionLockedColor{0.45f, 0.48f, 0.53f, 1};
  Color missionUnlockedColor{1, 0.78f, 0.2f, 1};
  Color missionCompletedColor{0.35f, 0.85f, 1, 1};

  // Each key is a plain string spelled like its member. The compiler does not tie the two
  // together, so a rename has to change both, and a new widget needs its own entry here to be
  // reached by a visitor.
  template <class V>
  void VisitWidgets(V& v) {
    v("missionPanel", missionPanel);
    v("missionTumbnail", missionTumbnail);
    v("loadLevelButton", loadLevelButton);
    v("upgradeBtn", upgradeBtn);
    v("curBikeName", curBikeName);
    v("curBikePower", curBikePower);
    v("curBikeSprite", curBikeSprite);
    v("_curBikeSprite", _curBikeSprite);
    v("_mission", _mission);
    v("missionObjective", missionObjective);
    v("missionReward", missionReward);
    v("curBikeNeeded", curBikeNeeded);
    v("powerText", powerText);
    v("currentPowerBG", currentPowerBG);
    v("_EndlessScore", _EndlessScore);
  }
  template <class V>
  void VisitSprites(V& v) {
    v("normal", normal);
    v("warning", warning);
    v("disable", disable);
    v("missionLocked", missionLocked);
    v("missionUnlocked", missionUnlocked);
    v("missionCompleted", missionCompleted);
    v("current", current);
    v("recommended", recommended);
    v("needed", needed);
  }
  template <class V>
  void VisitColors(V& v) {
    v("missionLockedColor", missionLockedColor);
    v("missionUnlockedColor", missionUnlockedColor);
    v("missionCompletedColor", missionCompletedColor);
  }

  // Keeps only the address, so the manager must outlive this page.
  void Attach(MenuManager& menu) { menu_ = &menu; }
  void BindButtons();

  void MissionThumbnail();
  void SetMission(int index);
  void MissionStatUpdate();
  // The selected bike beside the mission; its name and picture stay when it has none.
  void ShowBike(const std::string* name, float power, std::optional<const UiSprite*> picture);
  void ScrollMissionsTo(int index);
  void LoadGame();

 private:
  MenuManager* menu_ = nullptr;
  bool thumbsBound_ = false;
};

}  // namespace kestrio
