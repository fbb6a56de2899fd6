#include "platform/NotificationService.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <mutex>
#include <utility>

#include "platform/Assets.h"
#include "platform/DesktopNotifier.h"
#include "platform/Log.h"
#include "platform/ServiceLog.h"

namespace kestrio {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS channels (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, "
    "description TEXT NOT NULL, importance INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS notifications (id INTEGER PRIMARY KEY AUTOINCREMENT, channel TEXT NOT NULL, "
    "title TEXT NOT NULL, text TEXT NOT NULL, small_icon TEXT NOT NULL, large_icon TEXT NOT NULL, "
    "style INTEGER NOT NULL, fire_time INTEGER NOT NULL, shown INTEGER NOT NULL DEFAULT 0, "
    "desktop_id INTEGER NOT NULL DEFAULT 0);";

// The id the desktop's service gave a shown reminder, so a later run can
// withdraw it; plans written before it was kept gain the column.
constexpr const char* kAddDesktopId = "ALTER TABLE notifications ADD COLUMN desktop_id INTEGER NOT NULL DEFAULT 0";

constexpr const char* kSelectPlan =
    "SELECT id, channel, title, text, small_icon, large_icon, style, fire_time, shown FROM notifications "
    "ORDER BY fire_time, id";

std::function<int64_t()>& Clock() {
  static std::function<int64_t()> clock;
  return clock;
}

std::string Column(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

std::vector<PendingNotification> ReadPlan(sqlite3* db) {
  std::vector<PendingNotification> plan;
  sqlite3_stmt* st = nullptr;
  if (!db || sqlite3_prepare_v2(db, kSelectPlan, -1, &st, nullptr) != SQLITE_OK) return plan;
  while (sqlite3_step(st) == SQLITE_ROW) {
    PendingNotification p;
    p.id = sqlite3_column_int(st, 0);
    p.channel = Column(st, 1);
    p.notification.title = Column(st, 2);
    p.notification.text = Column(st, 3);
    p.notification.smallIcon = Column(st, 4);
    p.notification.largeIcon = Column(st, 5);
    p.notification.style = static_cast<NotificationStyle>(sqlite3_column_int(st, 6));
    p.notification.fireTime = sqlite3_column_int64(st, 7);
    p.shown = sqlite3_column_int(st, 8) != 0;
    plan.push_back(std::move(p));
  }
  sqlite3_finalize(st);
  return plan;
}

bool HasColumn(sqlite3* db, const char* table, const char* column) {
  sqlite3_stmt* st = nullptr;
  const std::string sql = std::string("SELECT 1 FROM pragma_table_info('") + table + "') WHERE name = ?1";
  bool found = false;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, column, -1, SQLITE_STATIC);
    found = sqlite3_step(st) == SQLITE_ROW;
  }
  sqlite3_finalize(st);
  return found;
}

std::string IconPath(const std::string& name) {
  if (name.empty()) return {};
  return assets::Resolve("ui/" + name + ".png").value_or("");
}

}  // namespace

// Ids the desktop's service gave, handed from the desktop thread to the frame.
struct NotificationService::Answers {
  std::mutex mutex;
  std::vector<std::pair<int, uint32_t>> given;  // reminder id, service id
};

struct NotificationService::Db {
  sqlite3* handle = nullptr;
  ~Db() {
    if (handle) sqlite3_close_v2(handle);
  }
  bool Exec(const char* sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) log::Error(std::string("notifications: ") + (msg ? msg : sqlite3_errstr(rc)));
    sqlite3_free(msg);
    return rc == SQLITE_OK;
  }
  // A statement with text and integer arguments in order; false on failure.
  template <class... A>
  bool Run(const char* sql, const A&... args) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) != SQLITE_OK) {
      log::Error(std::string("notifications: ") + sqlite3_errmsg(handle));
      return false;
    }
    int i = 0;
    (Bind(st, ++i, args), ...);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) log::Error(std::string("notifications: ") + sqlite3_errmsg(handle));
    return rc == SQLITE_DONE;
  }
  static void Bind(sqlite3_stmt* st, int i, const std::string& s) {
    sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  static void Bind(sqlite3_stmt* st, int i, int64_t v) { sqlite3_bind_int64(st, i, v); }
  static void Bind(sqlite3_stmt* st, int i, int v) { sqlite3_bind_int(st, i, v); }
};

NotificationService::NotificationService() : answers_(std::make_shared<Answers>()) {}
NotificationService::NotificationService(const NotificationService& o)
    : ComponentOf<NotificationService>(o), databasePath(o.databasePath), answers_(std::make_shared<Answers>()) {}
NotificationService::~NotificationService() = default;

int64_t NotificationService::Now() {
  if (Clock()) return Clock()();
  return static_cast<int64_t>(std::time(nullptr));
}

void NotificationService::SetClockForTests(std::function<int64_t()> clock) { Clock() = std::move(clock); }

NotificationService::Db* NotificationService::db() {
  if (db_) return db_->handle ? db_.get() : nullptr;
  db_ = std::make_unique<Db>();
  std::string path = databasePath;
  if (path.empty()) path = engine().config().dataDir.empty() ? ":memory:" : engine().config().dataDir + "/" + kFileName;
  std::string why;
  db_->handle = OpenServiceLog(path, {"channels", "notifications"}, "notifications", why);
  if (!db_->handle || !db_->Exec(kSchema)) {
    log::Error("notifications: cannot use " + path + (why.empty() ? "" : " (" + why + ")") +
               "; reminders are off for this run");
    if (db_->handle) sqlite3_close_v2(db_->handle);
    db_->handle = nullptr;
    return nullptr;
  }
  sqlite3_busy_timeout(db_->handle, 2000);
  if (!HasColumn(db_->handle, "notifications", "desktop_id")) db_->Exec(kAddDesktopId);
  // The earliest reminder still to show, so the frame only compares a number.
  for (const PendingNotification& p : ReadPlan(db_->handle))
    if (!p.shown && p.notification.fireTime < nextDue_) nextDue_ = p.notification.fireTime;
  return db_.get();
}

void NotificationService::CancelAllDisplayedNotifications() {
  Db* d = db();
  if (!engine().config().headless) {
    // Earlier runs' reminders too: by the ids the desktop's service gave them.
    sqlite3_stmt* st = nullptr;
    if (d && sqlite3_prepare_v2(d->handle, "SELECT desktop_id FROM notifications WHERE shown = 1 AND desktop_id != 0",
                                -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) desktop::CloseByServiceId(static_cast<uint32_t>(sqlite3_column_int64(st, 0)));
    sqlite3_finalize(st);
    desktop::CloseAll();
  }
  if (d) d->Run("DELETE FROM notifications WHERE shown = 1");
}

void NotificationService::CancelAllScheduledNotifications() {
  if (Db* d = db()) d->Run("DELETE FROM notifications WHERE shown = 0");
  nextDue_ = INT64_MAX;
}

void NotificationService::RegisterNotificationChannel(const NotificationChannel& c) {
  if (Db* d = db())
    d->Run("INSERT OR REPLACE INTO channels (id, name, description, importance) VALUES (?1, ?2, ?3, ?4)", c.id, c.name,
           c.description, static_cast<int>(c.importance));
}

int NotificationService::SendNotification(const Notification& n, std::string_view channelId) {
  Db* d = db();
  if (!d) return 0;
  const std::string channel(channelId);
  if (!d->Run("INSERT INTO notifications (channel, title, text, small_icon, large_icon, style, fire_time) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
              channel, n.title, n.text, n.smallIcon, n.largeIcon, static_cast<int>(n.style), n.fireTime))
    return 0;
  if (n.fireTime < nextDue_) nextDue_ = n.fireTime;
  return static_cast<int>(sqlite3_last_insert_rowid(d->handle));
}

void NotificationService::CancelNotification(int id) {
  if (id <= 0) return;
  if (Db* d = db()) d->Run("DELETE FROM notifications WHERE id = ?1", id);
  if (!engine().config().headless) desktop::Close(id);
}

std::vector<PendingNotification> NotificationService::Pending() {
  Db* d = db();
  return d ? ReadPlan(d->handle) : std::vector<PendingNotification>{};
}

std::vector<NotificationChannel> NotificationService::Channels() {
  std::vector<NotificationChannel> out;
  Db* d = db();
  sqlite3_stmt* st = nullptr;
  if (!d || sqlite3_prepare_v2(d->handle, "SELECT id, name, description, importance FROM channels ORDER BY rowid", -1,
                               &st, nullptr) != SQLITE_OK)
    return out;
  while (sqlite3_step(st) == SQLITE_ROW)
    out.push_back({Column(st, 0), Column(st, 1), Column(st, 2),
                   static_cast<NotificationImportance>(sqlite3_column_int(st, 3))});
  sqlite3_finalize(st);
  return out;
}

void NotificationService::KeepDesktopIds() {
  std::vector<std::pair<int, uint32_t>> given;
  {
    std::lock_guard<std::mutex> lock(answers_->mutex);
    given.swap(answers_->given);
  }
  Db* d = given.empty() ? nullptr : db();
  for (const auto& [id, serviceId] : given)
    if (d) d->Run("UPDATE notifications SET desktop_id = ?1 WHERE id = ?2", static_cast<int64_t>(serviceId), id);
}

void NotificationService::OnFrame() {
  KeepDesktopIds();
  sinceCheck_ += engine().time().unscaledDeltaTime;
  if (sinceCheck_ < kCheckSeconds) return;
  sinceCheck_ = 0;
  if (nextDue_ > Now()) return;
  ShowDue();
}

void NotificationService::ShowDue() {
  Db* d = db();
  if (!d) return;
  const int64_t now = Now();
  nextDue_ = INT64_MAX;
  for (const PendingNotification& p : ReadPlan(d->handle)) {
    if (p.shown) continue;
    if (p.notification.fireTime > now) {
      if (p.notification.fireTime < nextDue_) nextDue_ = p.notification.fireTime;
      continue;
    }
    const Notification& n = p.notification;
    const bool onDesktop = !engine().config().headless;
    if (onDesktop) {
      // Off the frame: the desktop's service may take long to answer, or never.
      std::weak_ptr<Answers> answers = answers_;
      const int id = p.id;
      desktop::Show(p.id, n.title, n.text, IconPath(n.smallIcon), IconPath(n.largeIcon), [answers, id](uint32_t given) {
        if (auto a = answers.lock(); a && given) {
          std::lock_guard<std::mutex> lock(a->mutex);
          a->given.emplace_back(id, given);
        }
      });
    }
    log::Info("reminder " + std::to_string(p.id) + (onDesktop ? " sent to the desktop: " : " due (no notification service): ") +
              n.title + ": " + n.text);
    d->Run("UPDATE notifications SET shown = 1 WHERE id = ?1", p.id);
    ++shownCount_;
  }
}

void NotificationService::OnDestroyed() {
  // What was asked of the desktop gets a moment to finish; a stuck call is left behind.
  if (!engine().config().headless) {
    desktop::Finish(500);
    KeepDesktopIds();
  }
  db_.reset();
}

std::vector<PendingNotification> ReadNotificationPlan(const std::string& path, std::string* problem) {
  if (problem) *problem = ServiceLogProblem(path, {"channels", "notifications"});
  sqlite3* db = nullptr;
  std::vector<PendingNotification> plan;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) plan = ReadPlan(db);
  if (db) sqlite3_close_v2(db);
  return plan;
}

}  // namespace kestrio
