#include "platform/KeyValueStore.h"

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/Log.h"

namespace kestrio {

namespace {

constexpr int kSchemaVersion = 1;

// A column without a declared type keeps what was bound: text stays text and
// integers stay integers, so GetInt never reads a string and vice versa.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";

enum class Stmt { Get, Has, Set, Delete, DeleteAll, Begin, Commit, Count };

constexpr const char* kSql[] = {
    "SELECT value FROM kv WHERE key = ?1",
    "SELECT 1 FROM kv WHERE key = ?1",
    "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)",
    "DELETE FROM kv WHERE key = ?1",
    "DELETE FROM kv",
    "BEGIN IMMEDIATE",
    "COMMIT",
};
static_assert(sizeof(kSql) / sizeof(kSql[0]) == static_cast<std::size_t>(Stmt::Count));

// Codes that say the file itself is unusable, as opposed to the machine being
// busy, full or short of permissions; only the former justify moving it aside.
bool IsBadFile(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_AUTH:
      return false;
    default:
      return true;
  }
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// An empty view may carry a null pointer, which SQLite would bind as NULL.
void BindText(sqlite3_stmt* st, int index, std::string_view text) {
  sqlite3_bind_text(st, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

bool Exists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
}

}  // namespace

struct KeyValueStore::Impl {
  std::string path;
  std::string movedAside;
  sqlite3* db = nullptr;
  sqlite3_stmt* stmts[static_cast<int>(Stmt::Count)] = {};
  bool inTransaction = false;
  std::string lastError;  // a full disk fails every save: say so once

  ~Impl() { Close(); }

  void Close() {
    for (auto*& s : stmts) {
      sqlite3_finalize(s);
      s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    inTransaction = false;
  }

  void ReportError(const char* what, int rc) {
    std::string message = std::string("store: ") + what + " failed for " + path + ": " +
                          (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (code " + std::to_string(rc) + ")";
    if (message == lastError) return;
    lastError = message;
    log::Error(message);
  }

  sqlite3_stmt* Get(Stmt s) {
    sqlite3_stmt* st = stmts[static_cast<int>(s)];
    if (st) {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
    return st;
  }

  // Runs a statement that returns no rows; logs and returns false on failure.
  bool Run(sqlite3_stmt* st, const char* what) {
    if (!st) return false;
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    ReportError(what, rc);
    return false;
  }

  bool BeginIfNeeded() {
    if (inTransaction) return true;
    if (!Run(Get(Stmt::Begin), "starting a write")) return false;
    inTransaction = true;
    return true;
  }

  void Commit() {
    if (!inTransaction) return;
    Run(Get(Stmt::Commit), "saving");
    // A failed commit may have rolled the transaction back on its own (disk
    // full); follow what the connection says rather than guess.
    inTransaction = db && !sqlite3_get_autocommit(db);
  }

  // Opens the file and checks it. Returns SQLITE_OK, or an error code with
  // reason filled; the connection is closed on failure.
  int OpenChecked(std::string& reason) {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, 2000);
      // Until the file has passed its checks, closing must not write to it.
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
      rc = CheckAndPrepare(reason);
    } else {
      reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    if (rc != SQLITE_OK) Close();
    return rc;
  }

  int Exec(const char* sql, std::string& reason) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) reason = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc;
  }

  int QueryInt(const char* sql, long long& out, std::string& reason) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        out = sqlite3_column_int64(st, 0);
        rc = SQLITE_OK;
      }
    }
    if (rc != SQLITE_OK) reason = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc;
  }

  int CheckAndPrepare(std::string& reason) {
    // Look before changing anything: the version first, so a file from a newer
    // build is never touched, then the integrity check.
    long long version = 0;
    int rc = QueryInt("PRAGMA user_version", version, reason);
    if (rc != SQLITE_OK) return rc;
    if (version > kSchemaVersion) {
      reason = "it was written by a newer version of the game (format " + std::to_string(version) + ")";
      return SQLITE_FORMAT;
    }
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        const char* r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (r && std::strcmp(r, "ok") == 0) {
          rc = SQLITE_OK;
        } else {
          reason = std::string("integrity check: ") + (r ? r : "no result");
          rc = SQLITE_CORRUPT;
        }
      } else {
        reason = sqlite3_errmsg(db);
      }
    } else {
      reason = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) return rc;

    // WAL with synchronous NORMAL: a commit is one append to the log, and a
    // killed process keeps every commit; only a power cut can lose the last.
    long long dummy = 0;
    if ((rc = QueryInt("PRAGMA journal_mode = WAL", dummy, reason)) != SQLITE_OK) return rc;
    if ((rc = Exec("PRAGMA synchronous = NORMAL", reason)) != SQLITE_OK) return rc;
    if ((rc = Exec(kCreateTable, reason)) != SQLITE_OK) return rc;
    if (version < kSchemaVersion) {
      std::string sql = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
      if ((rc = Exec(sql.c_str(), reason)) != SQLITE_OK) return rc;
    }
    for (int i = 0; i < static_cast<int>(Stmt::Count); ++i) {
      rc = sqlite3_prepare_v3(db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts[i], nullptr);
      if (rc != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        return rc;
      }
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
    return SQLITE_OK;
  }

  // Renames the bad file (and its write-ahead log, so the pair stays readable
  // together) to <path>.corrupt-<UTC time>[-n]. Nothing is deleted.
  bool MoveAside(std::string& error) {
    std::string base = path + ".corrupt-" + UtcStamp();
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    std::filesystem::rename(path, target, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
    for (const char* side : {"-wal", "-shm"}) {
      if (Exists(path + side)) std::filesystem::rename(path + side, target + side, ec);
    }
    movedAside = target;
    return true;
  }

  bool OpenMemory() {
    std::string reason;
    std::string keep = path;
    path = ":memory:";
    int rc = OpenChecked(reason);
    path = keep;
    return rc == SQLITE_OK;
  }
};

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  std::string reason;
  int rc = impl->OpenChecked(reason);
  if (rc == SQLITE_OK) return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));

  if (path != ":memory:" && IsBadFile(rc) && Exists(path)) {
    std::string moveError;
    if (impl->MoveAside(moveError)) {
      std::string freshReason;
      if (impl->OpenChecked(freshReason) == SQLITE_OK) {
        log::Warn("store: " + path + " could not be used (" + reason + "); moved it to " + impl->movedAside +
                  " and started a fresh store at " + path);
        return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
      }
      reason = "moved the bad file to " + impl->movedAside + " but a fresh store failed: " + freshReason;
    } else {
      reason += "; moving it aside failed: " + moveError;
    }
  }
  // The game still runs on an in-memory store; the file is left untouched.
  log::Error("store: cannot open " + path + " (" + reason + "); progress will not be kept this run");
  impl->OpenMemory();
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// A clean shutdown keeps everything: pending changes are committed here, so
// only a killed process can lose what was set after the last Save().
KeyValueStore::~KeyValueStore() {
  if (impl_) impl_->Commit();
}

bool KeyValueStore::HasKey(std::string_view key) const {
  sqlite3_stmt* st = impl_->Get(Stmt::Has);
  if (!st) return false;
  BindText(st, 1, key);
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->ReportError("reading", rc);
  bool found = rc == SQLITE_ROW;
  sqlite3_reset(st);
  return found;
}

std::vector<std::string> KeyValueStore::Keys() const {
  std::vector<std::string> keys;
  sqlite3_stmt* st = nullptr;
  if (!impl_->db || sqlite3_prepare_v2(impl_->db, "SELECT key FROM kv ORDER BY key", -1, &st, nullptr) != SQLITE_OK) return keys;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    keys.emplace_back(p, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
  }
  if (rc != SQLITE_DONE) impl_->ReportError("reading", rc);
  sqlite3_finalize(st);
  return keys;
}

std::optional<std::string> KeyValueStore::GetString(std::string_view key) const {
  sqlite3_stmt* st = impl_->Get(Stmt::Get);
  if (!st) return std::nullopt;
  BindText(st, 1, key);
  std::optional<std::string> out;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    if (sqlite3_column_type(st, 0) == SQLITE_TEXT) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      out.emplace(p, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    }
  } else if (rc != SQLITE_DONE) {
    impl_->ReportError("reading", rc);
  }
  sqlite3_reset(st);
  return out;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
  auto v = GetString(key);
  return v ? std::move(*v) : std::string(fallback);
}

std::optional<int> KeyValueStore::GetInt(std::string_view key) const {
  sqlite3_stmt* st = impl_->Get(Stmt::Get);
  if (!st) return std::nullopt;
  BindText(st, 1, key);
  std::optional<int> out;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    if (sqlite3_column_type(st, 0) == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(st, 0);
      if (v >= INT_MIN && v <= INT_MAX) out = static_cast<int>(v);
    }
  } else if (rc != SQLITE_DONE) {
    impl_->ReportError("reading", rc);
  }
  sqlite3_reset(st);
  return out;
}

int KeyValueStore::GetInt(std::string_view key, int fallback) const { return GetInt(key).value_or(fallback); }

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  if (!impl_->BeginIfNeeded()) return;
  sqlite3_stmt* st = impl_->Get(Stmt::Set);
  BindText(st, 1, key);
  BindText(st, 2, value);
  impl_->Run(st, "writing");
}

void KeyValueStore::SetInt(std::string_view key, int value) {
  if (!impl_->BeginIfNeeded()) return;
  sqlite3_stmt* st = impl_->Get(Stmt::Set);
  BindText(st, 1, key);
  sqlite3_bind_int(st, 2, value);
  impl_->Run(st, "writing");
}

void KeyValueStore::DeleteKey(std::string_view key) {
  if (!impl_->BeginIfNeeded()) return;
  sqlite3_stmt* st = impl_->Get(Stmt::Delete);
  BindText(st, 1, key);
  impl_->Run(st, "deleting");
}

void KeyValueStore::DeleteAll() {
  if (!impl_->BeginIfNeeded()) return;
  impl_->Run(impl_->Get(Stmt::DeleteAll), "deleting everything");
}

void KeyValueStore::Save() { impl_->Commit(); }

// Commits first: the app calls this on its way to the background, where it
// may be killed without another chance to save.
void KeyValueStore::Checkpoint() {
  impl_->Commit();
  if (!impl_->db) return;
  int rc = sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // BUSY only means a reader held the log; the next checkpoint catches up.
  if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) impl_->ReportError("checkpoint", rc);
}

const std::string& KeyValueStore::path() const { return impl_->path; }
const std::string& KeyValueStore::movedAsidePath() const { return impl_->movedAside; }

}  // namespace kestrio
