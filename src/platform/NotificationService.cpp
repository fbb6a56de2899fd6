/*
 * Keeps reminders and channels in an SQLite file and hands a reminder to the desktop once its time
 * has come; headless runs only log it. The frame queues its changes as statements for a writer
 * thread, which commits them in batches; in the browser they run at once on the page's thread. The
 * service's own reads open the file, drain the queue and then lock the handle, so they see the
 * changes made before them. OnFrame compares nextDue_ with the clock at intervals and reads the
 * plan only when something may be due. Ids answered by the desktop come back through a shared list
 * that the frame empties.
 */
#include "platform/NotificationService.h"

#include <sqlite3.h>

#include <climits>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/Assets.h"
#include "platform/DesktopNotifier.h"
#include "platform/Log.h"
#include "platform/ServiceLog.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#endif

namespace kestrio {

namespace {

// Run at every open, so it must leave existing tables alone; that is also why a new column needs
// its own ALTER. AUTOINCREMENT makes SQLite keep the highest id ever used in sqlite_sequence,
// which Open reads. SendNotification leaves shown and desktop_id to their defaults.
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

// ReadPlan takes these columns by position, 0 to 8, so both change together. desktop_id is left
// out, so a file without that column can still be read by ReadNotificationPlan, which never alters
// it.
constexpr const char* kSelectPlan =
    "SELECT id, channel, title, text, small_icon, large_icon, style, fire_time, shown FROM notifications "
    "ORDER BY fire_time, id";

// An empty function means the system clock. The static sits inside the function so it is built on
// first use.
std::function<int64_t()>& Clock() {
  static std::function<int64_t()> clock;
  return clock;
}

// SQL NULL comes back as a null pointer, which std::string must not be given.
std::string Column(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// A null handle or a failed prepare gives an empty plan, and a step that fails ends it early with
// the rows read so far. The caller holds the lock on a shared handle.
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

// The table name is pasted into the SQL text, so it must be a plain literal; only the column is
// bound.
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

// An icon that does not resolve becomes an empty path, so the reminder is still shown.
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

// The plan's file and the thread that writes it: the frame hands writes over
// and never waits on the disk (a fresh plan's start is seven writes, each a
// sync). Reads wait for what was handed over before them.
struct NotificationService::Db {
  // No code here holds `use` and `mutex` together: the writer releases one before taking the
  // other, so the two cannot deadlock.
  sqlite3* handle = nullptr;  // used under `use`
  std::mutex use;
  std::mutex mutex;  // the queue and the flags below
  // `wake` is for the writer. `idle` serves both WaitOpen and Drain, so it is signalled with
  // notify_all and each waiter tests its own condition.
  std::condition_variable wake, idle;
  std::deque<std::function<void(Db&)>> queue;
  bool opened = false, ok = false, stop = false, busy = false;
  // The writer sets this and firstDue before it raises `opened` under the mutex, so they may be
  // read without a lock only after WaitOpen has returned.
  int nextId = 1;                  // ids are given at once, before their row is written
  int64_t firstDue = INT64_MAX;    // the earliest reminder still to show, at open
  std::thread thread;

  explicit Db(std::string path) {
#ifdef __EMSCRIPTEN__
    // The browser's page has one thread: the plan is opened and written on it.
    Open(path);
    opened = true;
    ok = handle != nullptr;
#else
    // Started in the constructor's body, when all the members the thread uses have been built.
    thread = std::thread([this, path = std::move(path)] { Run(path); });
#endif
  }
  ~Db() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Run leaves its loop only when the queue is empty, so changes already handed over still get
      // their turn before the join returns. The handle is closed after that, when nobody else uses
      // it.
      stop = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    if (handle) sqlite3_close_v2(handle);
  }

  void Open(const std::string& path) {
    std::string why;
    handle = OpenServiceLog(path, {"channels", "notifications"}, "notifications", why);
    if (!handle || !Exec(kSchema)) {
      log::Error("notifications: cannot use " + path + (why.empty() ? "" : " (" + why + ")") +
                 "; reminders are off for this run");
      if (handle) sqlite3_close_v2(handle);
      handle = nullptr;
      return;
    }
    sqlite3_busy_timeout(handle, 1000);
    // Has to come after the schema, which creates the table when it is missing.
    if (!HasColumn(handle, "notifications", "desktop_id")) Exec(kAddDesktopId);
    // Takes the larger of the highest row and the highest id ever used, so a deleted reminder's id
    // is not given out again. With rows up to 5 and a sequence of 9, the next id is 10; a new file
    // starts at 1.
    int64_t highest = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle,
                           "SELECT max(coalesce((SELECT max(id) FROM notifications), 0), "
                           "coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'notifications'), 0))",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      highest = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    nextId = static_cast<int>(highest) + 1;
    for (const PendingNotification& p : ReadPlan(handle))
      if (!p.shown && p.notification.fireTime < firstDue) firstDue = p.notification.fireTime;
  }

  void Run(const std::string& path) {
    {
      std::lock_guard<std::mutex> lock(use);
      Open(path);
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      opened = true;
      ok = handle != nullptr;
    }
    idle.notify_all();
    for (;;) {
      std::deque<std::function<void(Db&)>> batch;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // Cleared here at the top so that the `continue` paths below clear it too. Drain therefore
        // also returns after a batch that was lost.
        busy = false;
        idle.notify_all();
        wake.wait(lock, [this] { return stop || !queue.empty(); });
        if (queue.empty()) break;
        batch.swap(queue);
        // Set under the same lock as the swap; otherwise Drain could find the queue empty while
        // the batch is still unwritten.
        busy = true;
      }
      std::lock_guard<std::mutex> lock(use);
      if (!handle) continue;
      // One transaction for what was handed over together: one sync, not one
      // each. A plan another program holds past the busy wait loses the batch.
      if (!Exec("BEGIN IMMEDIATE")) continue;
      for (auto& write : batch) write(*this);
      // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail inside
      // it.
      if (!Exec("COMMIT")) Exec("ROLLBACK");
    }
  }

  void Hand(std::function<void(Db&)> write) {
#ifdef __EMSCRIPTEN__
    // Each change is its own transaction here, finished before Hand returns, so there is no queue
    // to drain.
    if (handle && Exec("BEGIN IMMEDIATE")) {
      write(*this);
      if (!Exec("COMMIT")) Exec("ROLLBACK");
    }
    web::PersistProfile();
    return;
#endif
    {
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(std::move(write));
    }
    wake.notify_one();
  }
  // Until the file is open; false when it cannot be used.
  bool WaitOpen() {
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return opened; });
    return ok;
  }
  bool IsOpen() {
    std::lock_guard<std::mutex> lock(mutex);
    return opened;
  }
  // Until everything handed over is written.
  void Drain() {
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return opened && queue.empty() && !busy; });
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
    // Fits only statements that return no rows: a step that yields a row is not SQLITE_DONE and
    // counts as a failure.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) != SQLITE_OK) {
      log::Error(std::string("notifications: ") + sqlite3_errmsg(handle));
      return false;
    }
    // SQLite numbers parameters from 1 and the comma fold runs left to right, so the first
    // argument goes to ?1, the second to ?2.
    int i = 0;
    (Bind(st, ++i, args), ...);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) log::Error(std::string("notifications: ") + sqlite3_errmsg(handle));
    return rc == SQLITE_DONE;
  }
  // The same, handed to the writer.
  template <class... A>
  void Later(const char* sql, A... args) {
    // The arguments are copied into the closure because the write may run after the caller's are
    // gone. The SQL is kept only as a pointer, so it must be a literal.
    Hand([sql, args...](Db& d) { d.Run(sql, args...); });
  }
  static void Bind(sqlite3_stmt* st, int i, const std::string& s) {
    sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  static void Bind(sqlite3_stmt* st, int i, int64_t v) { sqlite3_bind_int64(st, i, v); }
  static void Bind(sqlite3_stmt* st, int i, int v) { sqlite3_bind_int(st, i, v); }
};

NotificationService::NotificationService() : answers_(std::make_shared<Answers>()) {}
// A copy shares neither the open file nor the answers: it opens its own database on first use,
// from the same databasePath.
NotificationService::NotificationService(const NotificationService& o)
    : ComponentOf<NotificationService>(o), databasePath(o.databasePath), answers_(std::make_shared<Answers>()) {}
NotificationService::~NotificationService() = default;

int64_t NotificationService::Now() {
  if (Clock()) return Clock()();
  return static_cast<int64_t>(std::time(nullptr));
}

void NotificationService::SetClockForTests(std::function<int64_t()> clock) { Clock() = std::move(clock); }

NotificationService::Db* NotificationService::db() {
  // Creating the Db only starts the opening, so callers that just queue a change do not wait for
  // the file.
  if (!db_) {
    std::string path = databasePath;
    if (path.empty()) path = engine().config().dataDir.empty() ? ":memory:" : engine().config().dataDir + "/" + kFileName;
    db_ = std::make_unique<Db>(path);
  }
  return db_.get();
}

// The file open (waiting for it when needed); null when it cannot be used.
NotificationService::Db* NotificationService::openDb() {
  Db* d = db();
  if (!d->WaitOpen()) return nullptr;
  // Merged once only. firstDue keeps its value from the open, so merging it again after that
  // reminder was shown would hold nextDue_ in the past and make each check read the plan.
  if (!sawOpen_) {
    sawOpen_ = true;
    if (d->firstDue < nextDue_) nextDue_ = d->firstDue;
  }
  return d;
}

void NotificationService::CancelAllDisplayedNotifications() {
  Db* d = openDb();
  if (d && !engine().config().headless) {
    // Earlier runs' reminders too: by the ids the desktop's service gave them.
    d->Drain();
    // Taken after Drain, never before: the writer needs this lock to empty the queue, so draining
    // while holding it would wait forever.
    std::lock_guard<std::mutex> lock(d->use);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d->handle, "SELECT desktop_id FROM notifications WHERE shown = 1 AND desktop_id != 0", -1,
                           &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) desktop::CloseByServiceId(static_cast<uint32_t>(sqlite3_column_int64(st, 0)));
    sqlite3_finalize(st);
  }
  if (!engine().config().headless) desktop::CloseAll();
  // Queued after the ids were read above, since they are lost with the rows.
  if (d) d->Later("DELETE FROM notifications WHERE shown = 1");
}

void NotificationService::CancelAllScheduledNotifications() {
  db()->Later("DELETE FROM notifications WHERE shown = 0");
  // If the file has not been opened yet, openDb may lower this to firstDue again. ShowDue then
  // finds no such row and works out the time afresh.
  nextDue_ = INT64_MAX;
}

void NotificationService::RegisterNotificationChannel(const NotificationChannel& c) {
  // Registering an id again replaces its row under a new rowid, so that channel moves to the end
  // of the order Channels() returns.
  db()->Later("INSERT OR REPLACE INTO channels (id, name, description, importance) VALUES (?1, ?2, ?3, ?4)", c.id, c.name,
              c.description, static_cast<int>(c.importance));
}

int NotificationService::SendNotification(const Notification& n, std::string_view channelId) {
  Db* d = openDb();
  // 0 is never a real id, and CancelNotification ignores it, so callers may keep and pass on the
  // result.
  if (!d) return 0;
  const int id = d->nextId++;
  // The channel is turned into a std::string because the view's text may not outlive the queued
  // write.
  d->Later("INSERT INTO notifications (id, channel, title, text, small_icon, large_icon, style, fire_time) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
           id, std::string(channelId), n.title, n.text, n.smallIcon, n.largeIcon, static_cast<int>(n.style), n.fireTime);
  if (n.fireTime < nextDue_) nextDue_ = n.fireTime;
  return id;
}

void NotificationService::CancelNotification(int id) {
  if (id <= 0) return;
  // nextDue_ may still be this reminder's time. That costs one extra ShowDue, which takes the next
  // time from the remaining rows.
  db()->Later("DELETE FROM notifications WHERE id = ?1", id);
  if (!engine().config().headless) desktop::Close(id);
}

// Includes reminders already shown, marked by their flag, until they are cancelled.
std::vector<PendingNotification> NotificationService::Pending() {
  Db* d = openDb();
  if (!d) return {};
  d->Drain();
  std::lock_guard<std::mutex> lock(d->use);
  return ReadPlan(d->handle);
}

std::vector<NotificationChannel> NotificationService::Channels() {
  std::vector<NotificationChannel> out;
  Db* d = openDb();
  if (!d) return out;
  d->Drain();
  std::lock_guard<std::mutex> lock(d->use);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(d->handle, "SELECT id, name, description, importance FROM channels ORDER BY rowid", -1, &st,
                         nullptr) != SQLITE_OK)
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
    // Swapped out so that the lock is held only briefly and the desktop's callback does not wait
    // on the queueing below.
    given.swap(answers_->given);
  }
  // An id whose reminder was deleted meanwhile matches no row. The service id is widened because a
  // uint32_t such as 3000000000 does not fit an int.
  for (const auto& [id, serviceId] : given)
    db()->Later("UPDATE notifications SET desktop_id = ?1 WHERE id = ?2", static_cast<int64_t>(serviceId), id);
}

void NotificationService::OnFrame() {
  KeepDesktopIds();
  // Unscaled, so reminders keep being checked while game time is slowed or stopped.
  sinceCheck_ += engine().time().unscaledDeltaTime;
  if (sinceCheck_ < kCheckSeconds) return;
  sinceCheck_ = 0;
  if (!db()->IsOpen()) return;  // the frame does not wait for the file
  openDb();
  // A time equal to now counts as due, as it does in ShowDue.
  if (nextDue_ > Now()) return;
  ShowDue();
}

void NotificationService::ShowDue() {
  Db* d = openDb();
  if (!d) return;
  const int64_t now = Now();
  // Rebuilt below as the earliest time still ahead. With now at 100 and reminders at 90, 100, 130
  // and 200, the first two are shown and nextDue_ becomes 130.
  nextDue_ = INT64_MAX;
  // Without this, a reminder just cancelled, or one whose shown mark is still queued, would be
  // sent again.
  d->Drain();
  std::vector<PendingNotification> plan;
  {
    std::lock_guard<std::mutex> lock(d->use);
    // Copied out so that the lock is free while the desktop is called.
    plan = ReadPlan(d->handle);
  }
  for (const PendingNotification& p : plan) {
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
    // Marked once handed over, without waiting for the desktop's answer, so a reminder is not
    // repeated when none comes.
    d->Later("UPDATE notifications SET shown = 1 WHERE id = ?1", p.id);
    ++shownCount_;
  }
}

void NotificationService::OnDestroyed() {
  // What was asked of the desktop gets a moment to finish; a stuck call is left behind.
  if (!engine().config().headless) {
    // The order matters: Finish lets answers arrive, KeepDesktopIds queues them, and the reset
    // below writes the queue before closing the file.
    desktop::Finish(500);
    KeepDesktopIds();
  }
  db_.reset();
}

std::vector<PendingNotification> ReadNotificationPlan(const std::string& path, std::string* problem) {
  if (problem) *problem = ServiceLogProblem(path, {"channels", "notifications"});
  sqlite3* db = nullptr;
  std::vector<PendingNotification> plan;
  // Read-only, so a missing file is not created and gives an empty plan. The rows are read even
  // when a problem was reported.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) plan = ReadPlan(db);
  // SQLite usually hands back a handle even when opening fails, and it must be closed as well.
  if (db) sqlite3_close_v2(db);
  return plan;
}

}  // namespace kestrio
