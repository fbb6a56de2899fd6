/*
 * Stores analytics events and user values in a SQLite log through one writer thread, so callers do
 * not wait for the disk. Each call becomes an Op that is held while collection is undecided,
 * discarded while it is off, and otherwise queued; the thread takes the whole queue and writes it
 * as one transaction. CheckAndFixDependenciesAsync has to run first, as it creates the writer, and
 * its answer is delivered from a later frame or by the first read. Reads share the writer's
 * connection, so they wait until it is idle. The web build writes directly, without a thread.
 */
#include "platform/AnalyticsService.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/ServiceLog.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#endif

namespace kestrio {

namespace {

constexpr int kBusyMs = 100;

// Write-ahead logging lets another connection read the log while it is being written. The ids keep
// rising, so ordering by id gives the order of insertion; the user table's primary key keeps one
// row per key.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, "
    "name TEXT NOT NULL, parameters TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS user (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";

std::string UtcNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  // strftime has no milliseconds, so they are worked out separately and padded to three digits: 42
  // becomes .042.
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, ms);
  return out;
}

// A failed query, such as on a database without the events table, gives an empty list, and a null
// column reads as empty text.
std::vector<AnalyticsRecord> ReadRows(sqlite3* db) {
  std::vector<AnalyticsRecord> rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT time, name, parameters FROM events ORDER BY id", -1, &st, nullptr) != SQLITE_OK)
    return rows;
  auto col = [st](int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  };
  while (sqlite3_step(st) == SQLITE_ROW) rows.push_back({col(0), col(1), col(2)});
  sqlite3_finalize(st);
  return rows;
}

}  // namespace

const char* AnalyticsStatusName(AnalyticsStatus status) {
  switch (status) {
    case AnalyticsStatus::Available: return "Available";
    case AnalyticsStatus::UnavailableNoStorage: return "UnavailableNoStorage";
    case AnalyticsStatus::UnavailablePending: return "UnavailablePending";
  }
  return "UnavailableOther";
}

// The one connection to the log and the thread that owns it.
struct AnalyticsService::Writer {
  std::mutex mutex;
  // wake tells the thread that there is work or a stop; idle tells waiters that the opening has
  // been answered or a batch is finished.
  std::condition_variable wake, idle;
  std::deque<Op> queue;
  // busy covers the time between taking a batch off the queue and finishing it, when an empty
  // queue does not yet mean that everything is stored.
  bool stop = false, busy = false;
  AnalyticsStatus status = AnalyticsStatus::UnavailablePending;
  bool answered = false;
  bool dropping = false;  // the last batch was dropped (writer thread only)
  sqlite3* db = nullptr;
  sqlite3_stmt* insertEvent = nullptr;
  sqlite3_stmt* setUser = nullptr;
  std::thread thread;

  // Blocks until the thread has written what is still queued and closed the log. The flag is set
  // under the mutex so the thread cannot miss it between testing its condition and going to sleep.
  ~Writer() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
#ifdef __EMSCRIPTEN__
    Close();
#endif
  }

#ifdef __EMSCRIPTEN__
  // The browser's page has one thread: the log is opened and written on it.
  void Start(const std::string& path) {
    const bool ok = Open(path);
    if (!ok) Close();
    status = ok ? AnalyticsStatus::Available : AnalyticsStatus::UnavailableNoStorage;
    answered = true;
  }
#endif

  // On failure the connection may still be open with some statements prepared, so callers follow a
  // false result with Close.
  bool Open(const std::string& path) {
    std::string why;
    db = OpenServiceLog(path, {"events", "user"}, "analytics", why);
    if (!db) {
      log::Error("analytics: cannot use " + path + ": " + why);
      return false;
    }
    // Another program holding the log costs a dropped event, never a wait the
    // quit would share (the quit writes what is queued before it goes).
    sqlite3_busy_timeout(db, kBusyMs);
    char* msg = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &msg) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT INTO events (time, name, parameters) VALUES (?1, ?2, ?3)", -1, &insertEvent,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO user (key, value) VALUES (?1, ?2)", -1, &setUser, nullptr) !=
            SQLITE_OK) {
      // msg is filled by the schema step alone; a failed prepare gets its text from the
      // connection.
      log::Error("analytics: cannot use " + path + ": " + (msg ? msg : sqlite3_errmsg(db)));
      sqlite3_free(msg);
      return false;
    }
    return true;
  }

  // Clears the pointers as it goes, so a second call, as after a failed Open, does nothing.
  void Close() {
    sqlite3_finalize(insertEvent);
    sqlite3_finalize(setUser);
    insertEvent = setUser = nullptr;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  bool Write(const Op& op) {
    // Events add a row with its time; user values replace the row that has the same key and carry
    // no time.
    sqlite3_stmt* st = op.event ? insertEvent : setUser;
    if (!st) return false;
    sqlite3_reset(st);
    if (op.event) {
      sqlite3_bind_text(st, 1, op.time.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, op.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, op.value.c_str(), -1, SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_text(st, 1, op.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, op.value.c_str(), -1, SQLITE_TRANSIENT);
    }
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    return ok;
  }

  // One transaction for what was queued; when the log cannot take it, all of
  // it is dropped and said once, until a batch is written again.
  void WriteBatch(const std::deque<Op>& batch) {
    // Takes the write lock at the start, so a log held by another program fails here after the
    // busy wait, before any row is tried.
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const Op& op : batch)
      if (ok) ok = Write(op);
    if (ok) ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
      if (dropping) log::Info("analytics: the log takes events again");
      dropping = false;
      return;
    }
    // Read before the rollback, which would overwrite the connection's error text.
    const std::string why = sqlite3_errmsg(db);
    // Autocommit is still on if BEGIN failed or SQLite has already rolled back, and then there is
    // nothing to undo.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!dropping) log::Warn("analytics: dropped events: the log cannot be written (" + why + ")");
    dropping = true;
  }

  void Run(std::string path) {
    const bool ok = Open(path);
    if (!ok) Close();
    {
      std::lock_guard<std::mutex> lock(mutex);
      status = ok ? AnalyticsStatus::Available : AnalyticsStatus::UnavailableNoStorage;
      answered = true;
    }
    idle.notify_all();
    for (;;) {
      std::deque<Op> batch;
      {
        std::unique_lock<std::mutex> lock(mutex);
        busy = false;
        idle.notify_all();
        wake.wait(lock, [this] { return stop || !queue.empty(); });
        // A stop counts only once the queue is empty, so what was pushed before it still gets
        // written.
        if (queue.empty() && stop) break;
        // Takes everything under the lock and writes it outside, so Push does not wait for the
        // disk.
        batch.swap(queue);
        busy = true;
      }
      // Without an open log the batch is thrown away, but the queue still empties and WaitIdle can
      // return.
      if (db) WriteBatch(batch);
    }
    Close();
  }

  void Push(Op op) {
#ifdef __EMSCRIPTEN__
    if (db) Write(op);
    web::PersistProfile();
    return;
#endif
    {
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(std::move(op));
    }
    wake.notify_one();
  }

  void WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return answered && queue.empty() && !busy; });
  }
};

AnalyticsService::AnalyticsService() = default;
// A copy takes the path alone; it has no writer until its own CheckAndFixDependenciesAsync.
AnalyticsService::AnalyticsService(const AnalyticsService& o) : ComponentOf<AnalyticsService>(o), databasePath(o.databasePath) {}
AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::CheckAndFixDependenciesAsync(std::function<void(AnalyticsStatus)> done) {
  done_ = std::move(done);
  answered_ = false;
  // The log already in use stays, even if databasePath has changed since.
  if (writer_) return;  // one log per service: the answer is delivered again
  std::string path = databasePath;
  // Without a path of its own the log goes into the data directory; without that too, it lives in
  // memory and is gone when closed.
  if (path.empty()) path = engine().config().dataDir.empty() ? ":memory:" : engine().config().dataDir + "/" + kFileName;
  writer_ = std::make_shared<Writer>();
  Writer* w = writer_.get();
#ifdef __EMSCRIPTEN__
  w->Start(path);
#else
  // The raw pointer stays valid for the thread's whole life, because Writer's destructor joins it.
  w->thread = std::thread([w, path] { w->Run(path); });
#endif
}

AnalyticsStatus AnalyticsService::status() const {
  if (!writer_) return AnalyticsStatus::UnavailablePending;
  std::lock_guard<std::mutex> lock(writer_->mutex);
  return writer_->status;
}

void AnalyticsService::OnFrame() {
  if (!answered_) Deliver(false);
}

// Gives the opening result to the callback once per check. OnFrame polls without waiting; reads
// pass true and block until the log has been opened or refused.
void AnalyticsService::Deliver(bool wait) {
  if (answered_ || !writer_) return;
  AnalyticsStatus s;
  {
    std::unique_lock<std::mutex> lock(writer_->mutex);
    if (wait) writer_->idle.wait(lock, [this] { return writer_->answered; });
    if (!writer_->answered) return;
    s = writer_->status;
  }
  answered_ = true;
  // Comes before the callback. It drops the held entries and makes later calls return early, as
  // there is no log to take them.
  if (s != AnalyticsStatus::Available) SetAnalyticsCollectionEnabled(false);
  if (done_) {
    // Moved out first, so the callback can start another check and set a new done_ while it is
    // running.
    auto done = std::move(done_);
    done_ = nullptr;
    done(s);
  }
}

void AnalyticsService::SetAnalyticsCollectionEnabled(bool on) {
  collection_ = on ? Collection::On : Collection::Off;
  std::vector<Op> held;
  // The held entries are used up either way: turning collection on sends them in their original
  // order, turning it off discards them.
  held.swap(waiting_);
  if (on)
    for (Op& op : held) Hand(std::move(op));
}

void AnalyticsService::Hand(Op op) {
  switch (collection_) {
    case Collection::Off: return;
    case Collection::Undecided:
      // Once the limit is reached the newest entries are dropped and the earliest kept.
      if (waiting_.size() < kMaxWaiting) waiting_.push_back(std::move(op));
      return;
    case Collection::On:
      if (writer_) writer_->Push(std::move(op));
      return;
  }
}

void AnalyticsService::SetUserProperty(std::string_view name, std::string_view value) {
  Hand(Op{false, std::string(name), std::string(value), {}});
}

void AnalyticsService::SetUserId(std::string_view id) { Hand(Op{false, "user_id", std::string(id), {}}); }

void AnalyticsService::LogEvent(std::string_view name) { LogEvent(name, {}); }

void AnalyticsService::LogEvent(std::string_view name, std::initializer_list<AnalyticsParameter> parameters) {
  if (collection_ == Collection::Off) return;
  nlohmann::json p = nlohmann::json::object();
  for (const AnalyticsParameter& a : parameters) {
    if (a.isText) p[a.name] = a.text;
    else p[a.name] = a.number;
  }
  // The time is taken at the call, so an event that is held or queued keeps the moment it
  // happened.
  Hand(Op{true, std::string(name), p.dump(), UtcNow()});
}

std::vector<AnalyticsRecord> AnalyticsService::Events() {
  if (!writer_) return {};
  // Runs a pending callback inside this call, on the caller's thread, before the wait for queued
  // writes; a read therefore includes everything handed to the writer so far.
  Deliver(true);
  writer_->WaitIdle();
  std::lock_guard<std::mutex> lock(writer_->mutex);
  return writer_->db ? ReadRows(writer_->db) : std::vector<AnalyticsRecord>{};
}

std::string AnalyticsService::UserValue(std::string_view key) {
  if (!writer_) return {};
  Deliver(true);
  writer_->WaitIdle();
  std::lock_guard<std::mutex> lock(writer_->mutex);
  std::string value;
  sqlite3_stmt* st = nullptr;
  if (writer_->db && sqlite3_prepare_v2(writer_->db, "SELECT value FROM user WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // The column is declared NOT NULL, so the text needs no null test here.
    if (sqlite3_step(st) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  return value;
}

void AnalyticsService::OnDestroyed() {
  // Whatever was handed over is written before the thread goes.
  writer_.reset();
}

// Opens its own read-only connection, which does not create a missing file; a log that cannot be
// opened reads as empty.
std::vector<AnalyticsRecord> ReadAnalyticsLog(const std::string& path) {
  sqlite3* db = nullptr;
  std::vector<AnalyticsRecord> rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) rows = ReadRows(db);
  // SQLite usually returns a handle even when opening fails, and it has to be closed too.
  if (db) sqlite3_close_v2(db);
  return rows;
}

}  // namespace kestrio
