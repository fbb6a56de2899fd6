/*
 * Schedules reminders through the notification service and prints the stored plan for the command
 * line. OnFirstEnable must run first, since it sets service_, clears old reminders and registers
 * both channels; until then Send and CancelNotification do nothing. PrintNotificationPlan needs no
 * manager, as it reads the plan file directly.
 */
#include "services/NotificationManager.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/NotificationService.h"

namespace kestrio {

// Level 4 gives "Levels are made to be beaten!,Tap to try level 4 again!".
std::string NotificationManager::MissionText(int level) {
  return std::string("Levels are made to be beaten!,Tap to try level") + " " + std::to_string(level) + " " + "again!";
}

void NotificationManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void NotificationManager::OnDestroyed() {
  if (!duplicate_) ReleaseInstance(this);
}

void NotificationManager::OnFirstEnable() {
  if (duplicate_) return;
  service_ = gameObject().GetComponent<NotificationService>();
  if (!service_) service_ = &gameObject().AddComponent<NotificationService>();

  // Clearing comes before the sends below; the other way round it would wipe the reminders just
  // scheduled.
  service_->CancelAllDisplayedNotifications();
  service_->CancelAllScheduledNotifications();
  service_->RegisterNotificationChannel(
      {kDefaultChannel, "Login Reminder", "Generic notifications", NotificationImportance::High});
  service_->RegisterNotificationChannel(
      {kMissionChannel, "Mission Reminder", "Generic notifications", NotificationImportance::High});
  const int64_t now = NotificationService::Now();
  // Text i goes with kComeBackDays[i], so the two arrays must keep the same length. The fire times
  // are 86400, 259200 and 604800 seconds after the one reading of now. Their ids are not kept, so
  // CancelNotification cannot withdraw them.
  for (std::size_t i = 0; i < notifications.size(); ++i)
    Send(notifications[i], kDefaultChannel, now + static_cast<int64_t>(kComeBackDays[i]) * kDaySeconds, nullptr);
}

void NotificationManager::Send(const std::string& text, const char* channel, int64_t fireTime, int* id) {
  if (!service_) return;
  Notification n;
  n.title = kTitle;
  n.text = text;
  n.smallIcon = kSmallIcon;
  n.largeIcon = kLargeIcon;
  n.style = NotificationStyle::BigText;
  n.fireTime = fireTime;
  // The service's id is handed back only to a caller that passes a place for it; without a service
  // that place is left unchanged.
  const int sent = service_->SendNotification(n, channel);
  if (id) *id = sent;
}

void NotificationManager::MissionNotification(int level) {
  Send(MissionText(level), kMissionChannel, NotificationService::Now() + kMissionDelaySeconds, &missionID);
}

int PrintNotificationPlan(const std::string& dataDir) {
  const std::string path = dataDir + "/" + NotificationService::kFileName;
  std::error_code ec;
  std::string problem;
  const std::vector<PendingNotification> plan =
      std::filesystem::exists(path, ec) ? ReadNotificationPlan(path, &problem) : std::vector<PendingNotification>{};
  // A missing file gives an empty plan and no problem, so it ends below with status 0; only a file
  // that cannot be read gives 1.
  if (!problem.empty()) {
    std::fprintf(stderr, "kestrio: the reminder plan %s cannot be read (%s); the next start begins a fresh one\n",
                 path.c_str(), problem.c_str());
    return 1;
  }
  if (plan.empty()) {
    std::printf("no reminders pending\n");
    return 0;
  }
  std::printf("%-4s %-10s %-25s %s\n", "id", "channel", "fires", "text");
  for (const PendingNotification& p : plan) {
    const std::time_t t = static_cast<std::time_t>(p.notification.fireTime);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The formatted time, such as 2030-01-02 08:30:00 +0100, takes 25 characters, the width of the
    // fires column.
    char when[40];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &tm);
    std::printf("%-4d %-10s %-25s %s%s\n", p.id, p.channel.c_str(), when, p.notification.text.c_str(),
                p.shown ? " (shown)" : "");
  }
  return 0;
}

void NotificationManager::CancelNotification() {
  if (service_) service_->CancelNotification(missionID);
}

}  // namespace kestrio
