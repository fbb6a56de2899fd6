#pragma once
// Minimal menu controller: only what the garage logic drives today. The
// menu's real widgets and panels replace these plain fields; until then they
// record what was asked so the rest of the game (and its tests) can run.
#include <string>

#include "platform/Engine.h"
#include "platform/Math.h"

namespace kestrio {

class MenuManager : public ComponentOf<MenuManager>, public SingleInstance<MenuManager> {
 public:
  struct Label {
    std::string text;
    Color color{1, 1, 1, 1};
  };

  // Done popup (bought / upgraded).
  Label popBikeName;
  Label popUpgrade;
  std::string popBikeSprite;
  // Reward popup (also the need-more-coins popup).
  Label popRewardHeading;
  Label popRewardValue;
  std::string popHolder;
  std::string _50 = "coins_pile_50";  // coin-pile picture

  // What was asked of the menu.
  int purchaseCalls = 0;
  bool purchaseShown = false;
  int rewardCalls = 0;
  bool rewardShown = false;
  int missionStatUpdates = 0;
  // Outcomes of the free-reward adverts: calls, and the last paid flag of each.
  int freeCoinsCalls = 0, freeBikeCalls = 0, freeRideCalls = 0;
  bool lastFreeCoinsPaid = false, lastFreeBikePaid = false, lastFreeRidePaid = false;
  bool internetShown = false;  // the no-internet popup

  void Purchase(bool show);  // open (true) or close the done popup
  void Reward(bool show);    // open (true) or close the reward popup
  void MissionStatUpdate();  // refresh the mission panel
  void Internet(bool show);  // open (true) or close the no-internet popup
  // The mode carousel's calls: show the home page; refresh the mission
  // details and the play button for a mission. No panels yet.
  void HomePanel() {}
  void SetMission(int /*mission*/) {}

  // Results of the free-reward adverts; an unpaid one opens the no-internet popup.
  void FreeCoins(bool paid);
  void FreeBike(bool paid);
  void FreeRide(bool paid);

  void OnCreate() override;
  void OnDestroyed() override;

 private:
  bool duplicate_ = false;
};

}  // namespace kestrio
