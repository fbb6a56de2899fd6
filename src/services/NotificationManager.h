#pragma once
// The come-back reminders and the mission reminder, scheduled with the local
// notification service. Lives for the whole run; each launch wipes the plan
// and schedules the three come-back reminders afresh.
#include <array>
#include <string>

#include "platform/Engine.h"

namespace kestrio {

class NotificationService;

class NotificationManager : public ComponentOf<NotificationManager>, public SingleInstance<NotificationManager> {
 public:
  static NotificationManager* instance() { return Instance(); }
  static constexpr const char* kTitle = "Kestrio";
  static constexpr const char* kSmallIcon = "small_icon";
  static constexpr const char* kLargeIcon = "large_icon";
  static constexpr const char* kDefaultChannel = "DefaultID";
  static constexpr const char* kMissionChannel = "MissionID";
  static constexpr int kDaySeconds = 24 * 60 * 60;
  static constexpr int kMissionDelaySeconds = 2 * 60 * 60;
  static constexpr std::array<int, 3> kComeBackDays{1, 3, 7};

  int missionID = 0;  // the service's id for the newest mission reminder
  std::array<std::string, 3> notifications{
      "The streets are calling! Tap to start riding now!",
      "Don't you miss the high speed thrills? Tap now to start riding again!",
      "Your bike's been gathering dust all this time! Tap now to dust it off and give it a ride!"};

  // The reminder two hours after a failed race; `level` is the 1-based current career mission.
  void MissionNotification(int level);
  // Withdraws the newest mission reminder (every race start).
  void CancelNotification();
  static std::string MissionText(int level);

  NotificationService* service() const { return service_; }

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnDestroyed() override;

 private:
  void Send(const std::string& text, const char* channel, int64_t fireTime, int* id);
  NotificationService* service_ = nullptr;
  bool duplicate_ = false;
};

// `kestrio --notifications`: the plan kept in the data folder, one line each
// (id, channel, fire time in local time, text). Returns the exit status.
int PrintNotificationPlan(const std::string& dataDir);

}  // namespace kestrio
