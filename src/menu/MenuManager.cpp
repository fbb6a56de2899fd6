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

void MenuManager::Internet(bool show) { internetShown = show; }

void MenuManager::FreeCoins(bool paid) {
  ++freeCoinsCalls;
  lastFreeCoinsPaid = paid;
  if (!paid) Internet(true);
}

void MenuManager::FreeBike(bool paid) {
  ++freeBikeCalls;
  lastFreeBikePaid = paid;
  if (!paid) Internet(true);
}

void MenuManager::FreeRide(bool paid) {
  ++freeRideCalls;
  lastFreeRidePaid = paid;
  if (!paid) Internet(true);
}

void MenuManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void MenuManager::OnDestroyed() { ReleaseInstance(this); }

}  // namespace kestrio
