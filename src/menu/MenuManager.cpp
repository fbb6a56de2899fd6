#include "menu/MenuManager.h"

namespace kestrio {

void MenuManager::Purchase(bool show) {
  ++purchaseCalls;
  purchaseShown = show;
}

void MenuManager::Reward(bool show) {
  ++rewardCalls;
  rewardShown = show;
}

void MenuManager::MissionStatUpdate() { ++missionStatUpdates; }

void MenuManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void MenuManager::OnDestroyed() { ReleaseInstance(this); }

}  // namespace kestrio
