#pragma once
// The local notification service: channels, notifications with a single fire
// time, cancelling by id or all at once. The plan is the service's own table
// in the data folder (notifications.db), so it outlives the game like a
// device's scheduler does. While the game runs, a notification whose time has
// come is shown through the desktop's notification service (windowed runs),
// or only logged where none answers and in headless runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"

namespace kestrio {

enum class NotificationImportance : uint8_t { Low, Default, High };
enum class NotificationStyle : uint8_t { Default, BigText };

struct NotificationChannel {
  std::string id, name, description;
  NotificationImportance importance = NotificationImportance::Default;
};

struct Notification {
  std::string title, text;
  std::string smallIcon, largeIcon;  // icon names: interface sprites "ui/<name>.png"
  NotificationStyle style = NotificationStyle::Default;
  int64_t fireTime = 0;              // seconds since the epoch
};

struct PendingNotification {
  int id = 0;
  std::string channel;
  Notification notification;
  bool shown = false;
};

class NotificationService : public ComponentOf<NotificationService> {
 public:
  static constexpr const char* kFileName = "notifications.db";
  static constexpr float kCheckSeconds = 1;  // how often due notifications are looked for

  // Empty: the data folder's notifications.db; without a data folder the plan is in memory.
  std::string databasePath;

  NotificationService();
  NotificationService(const NotificationService& o);
  ~NotificationService() override;

  void CancelAllDisplayedNotifications();
  void CancelAllScheduledNotifications();
  void RegisterNotificationChannel(const NotificationChannel& channel);
  // Returns the notification's id (0 when the plan cannot be written).
  int SendNotification(const Notification& notification, std::string_view channelId);
  void CancelNotification(int id);

  // Scheduled and shown notifications, by fire time.
  std::vector<PendingNotification> Pending();
  std::vector<NotificationChannel> Channels();
  int shownCount() const { return shownCount_; }

  // Seconds since the epoch; tests may replace the clock (empty restores it).
  static int64_t Now();
  static void SetClockForTests(std::function<int64_t()> clock);

  void OnFrame() override;
  void OnDestroyed() override;

  struct Db;
  struct Answers;

 private:
  Db* db();
  Db* openDb();
  void ShowDue();
  void KeepDesktopIds();
  std::unique_ptr<Db> db_;
  std::shared_ptr<Answers> answers_;
  float sinceCheck_ = 0;
  int64_t nextDue_ = INT64_MAX;  // earliest scheduled fire time, so frames do not query the table
  bool sawOpen_ = false;         // nextDue_ has taken the plan's own
  int shownCount_ = 0;
};

// The plan kept in a data folder's file, without starting the game (empty
// when there is none). problem, when given, says why the file cannot be read.
std::vector<PendingNotification> ReadNotificationPlan(const std::string& path, std::string* problem = nullptr);

}  // namespace kestrio
