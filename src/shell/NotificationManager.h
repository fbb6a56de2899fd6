#pragma once
// Stand-in for the local reminders: its own issue schedules them. Until then
// the pending reminder is kept as a number.
#include "platform/Engine.h"

namespace kestrio {

class NotificationManager : public ComponentOf<NotificationManager>, public SingleInstance<NotificationManager> {
 public:
  static NotificationManager* instance() { return Instance(); }

  int cancelCalls = 0;
  int pendingMission = 0;  // mission number of the scheduled reminder, 0 for none

  void CancelNotification() { ++cancelCalls; pendingMission = 0; }
  void MissionNotification(int mission) { pendingMission = mission; }

  void OnCreate() override { duplicate_ = !ClaimInstance(this); }
  void OnDestroyed() override { ReleaseInstance(this); }

 private:
  bool duplicate_ = false;
};

}  // namespace kestrio
