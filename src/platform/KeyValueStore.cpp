#include "platform/KeyValueStore.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/Log.h"
#include "platform/ServiceLog.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#endif

namespace kestrio {

namespace {

namespace fs = std::filesystem;

constexpr int kSchemaVersion = 1;

// A column without a declared type keeps what was bound: text stays text and
// integers stay integers, so GetInt never reads a string and vice versa.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";

enum class Stmt { Get, Has, Set, Copy, Delete, DeleteAll, Begin, Commit, Rollback, Count };

constexpr const char* kSql[] = {
    "SELECT value FROM kv WHERE key = ?1",
    "SELECT 1 FROM kv WHERE key = ?1",
    "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)",
    "INSERT OR REPLACE INTO kv (key, value) SELECT ?2, value FROM kv WHERE key = ?1",
    "DELETE FROM kv WHERE key = ?1",
    "DELETE FROM kv",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};
static_assert(sizeof(kSql) / sizeof(kSql[0]) == static_cast<std::size_t>(Stmt::Count));

// Codes that say the file itself is unusable, as opposed to the machine being
// busy, full or short of permissions; only the former justify moving it aside.
bool IsBadFile(int rc) { return !SqliteMachineFault(rc) && (rc & 0xff) != SQLITE_AUTH; }

// An empty view may carry a null pointer, which SQLite would bind as NULL.
void BindText(sqlite3_stmt* st, int index, std::string_view text) {
  sqlite3_bind_text(st, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

bool Exists(const std::string& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

std::string ReadWhole(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes text to p as a whole: beside it first, then renamed over it.
bool WriteWhole(const std::string& p, const std::string& text) {
  const std::string tmp = p + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  return !ec;
}

std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// SQLite's log checksum: pairs of 32-bit words in the byte order the log's
// magic number names, summed in a chain from the previous frame's checksum.
void WalChecksum(bool bigEndian, const unsigned char* data, std::size_t n, std::uint32_t& s0, std::uint32_t& s1) {
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    std::uint32_t a, b;
    if (bigEndian) {
      a = Be32(data + i);
      b = Be32(data + i + 4);
    } else {
      a = std::uint32_t{data[i]} | (std::uint32_t{data[i + 1]} << 8) | (std::uint32_t{data[i + 2]} << 16) |
          (std::uint32_t{data[i + 3]} << 24);
      b = std::uint32_t{data[i + 4]} | (std::uint32_t{data[i + 5]} << 8) | (std::uint32_t{data[i + 6]} << 16) |
          (std::uint32_t{data[i + 7]} << 24);
    }
    s0 += a + s1;
    s1 += b + s0;
  }
}

}  // namespace

// SQLite replays a write-ahead log up to its first frame that fails its
// checksum and drops the rest without a word. A kill during a write can only
// tear the tail, which holds no commit; a commit frame of the log's current
// generation after a bad frame means commits would be lost.
static bool WalLogDamaged(const std::string& walPath, std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(walPath, ec)) return false;
  const std::string bytes = ReadWhole(walPath);
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size < 32) return false;  // empty, or a header still being written
  const std::uint32_t magic = Be32(d);
  const std::uint32_t pageSize = Be32(d + 8);
  const bool bigEndian = (magic & 1) != 0;
  const bool pageOk = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
  std::uint32_t s0 = 0, s1 = 0;
  if ((magic & ~1u) == 0x377f0682u && pageOk) WalChecksum(bigEndian, d, 24, s0, s1);
  if ((magic & ~1u) != 0x377f0682u || !pageOk || s0 != Be32(d + 24) || s1 != Be32(d + 28)) {
    if (size <= 32) return false;
    why = "its write-ahead log " + walPath + " has a damaged header";
    return true;
  }
  const std::uint32_t salt0 = Be32(d + 16), salt1 = Be32(d + 20);
  const std::size_t frame = 24 + static_cast<std::size_t>(pageSize);
  std::size_t off = 32;
  for (; off + frame <= size; off += frame) {
    const unsigned char* f = d + off;
    if (Be32(f + 8) != salt0 || Be32(f + 12) != salt1) return false;  // an older generation: the log ends here
    std::uint32_t c0 = s0, c1 = s1;
    WalChecksum(bigEndian, f, 8, c0, c1);
    WalChecksum(bigEndian, f + 24, pageSize, c0, c1);
    if (c0 != Be32(f + 16) || c1 != Be32(f + 20)) break;
    s0 = c0;
    s1 = c1;
  }
  const std::size_t bad = off;
  for (off += frame; off + frame <= size; off += frame) {
    const unsigned char* f = d + off;
    if (Be32(f + 8) == salt0 && Be32(f + 12) == salt1 && Be32(f + 4) != 0) {
      why = "its write-ahead log " + walPath + " is damaged at byte " + std::to_string(bad) +
            " and SQLite would drop the commits after it";
      return true;
    }
  }
  return false;
}

struct KeyValueStore::Impl {
  std::string path;
  std::string movedAside;
  std::string problem;
  std::string writeError;
  Mode mode = Mode::ReadWrite;
  bool restored = false;
  std::string restoredFrom;
  bool keptBackupSaid = false;  // a backup left for holding more: said once
  StoreOptions options;
  sqlite3* db = nullptr;
  sqlite3_stmt* stmts[static_cast<int>(Stmt::Count)] = {};
  bool inTransaction = false;
  bool pendingFailed = false;  // a change since the last commit did not apply
  std::string pendingWhy;
  int batchDepth = 0;
  int commits = 0;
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

  // A failed write spoils the pending commit; a failed read only says so.
  void ReportError(const char* what, int rc, bool spoilsCommit = true) {
    std::string message = std::string("store: ") + what + " failed for " + path + ": " +
                          (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (code " + std::to_string(rc) + ")";
    if (spoilsCommit) {
      if (!pendingFailed) pendingWhy = message.substr(7);
      pendingFailed = true;
    }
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
    if (mode == Mode::ReadOnly) {
      if (!pendingFailed) pendingWhy = "the save is read-only this run (" + problem + ")";
      pendingFailed = true;
      return false;
    }
    if (inTransaction) return true;
    if (!Run(Get(Stmt::Begin), "starting a write")) return false;
    inTransaction = true;
    return true;
  }

  // Ends the pending changes: commits them, or rolls all of them back when
  // any failed. False when they were not kept.
  bool Commit() {
    bool kept = !pendingFailed;
    if (inTransaction) {
      if (kept) kept = Run(Get(Stmt::Commit), "saving");
      if (kept) ++commits;
#ifdef __EMSCRIPTEN__
      if (kept) web::PersistProfile();  // the browser's storage holds the folder, not the file system
#endif
      // A commit that failed may have rolled back on its own (disk full) or
      // left the transaction open (busy); either way none of it is kept.
      if (db && !sqlite3_get_autocommit(db)) {
        sqlite3_stmt* rollback = Get(Stmt::Rollback);
        sqlite3_step(rollback);
        sqlite3_reset(rollback);
      }
      inTransaction = db && !sqlite3_get_autocommit(db);
    }
    if (!kept && writeError.empty()) writeError = pendingWhy.empty() ? "a save failed" : pendingWhy;
    pendingFailed = false;
    pendingWhy.clear();
    return kept;
  }

  // The first commit into an empty log writes the log's header and syncs it
  // to disk, a wait of milliseconds. Made here (it rewrites the schema
  // version as it stands) after opening and after each checkpoint, so a save,
  // likely made in a frame, only appends to the log.
  void StartLog() {
    if (!db || !sqlite3_get_autocommit(db)) return;
    std::string reason;
    const std::string sql = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (Exec(sql.c_str(), reason) != SQLITE_OK) log::Warn("store: starting the log failed: " + reason);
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

  // The checks of a file, made on a read-only connection so nothing is
  // written to it: its format version, its integrity and its shape (one kv
  // table of two columns, or nothing yet). The connection is closed after.
  int Inspect(const std::string& file, std::string& reason) {
    sqlite3* keep = db;
    db = nullptr;
    int rc = OpenForReading(file, reason);
    if (rc == SQLITE_OK) rc = InspectOpen(reason);
    if (db) sqlite3_close_v2(db);
    db = keep;
    return rc;
  }

  // A read-only connection that has read the schema. In a folder that cannot
  // be written, SQLite cannot make the log's index for a WAL file; with no
  // log to replay the file is read as it stands ("immutable").
  int OpenForReading(const std::string& file, std::string& reason) {
    for (bool immutable : {false, true}) {
      if (db) sqlite3_close_v2(db);
      db = nullptr;
      std::string name = file;
      int flags = SQLITE_OPEN_READONLY;
      if (immutable) {
        std::error_code ec;
        if (fs::exists(file + "-wal", ec) && fs::file_size(file + "-wal", ec) > 0) break;
        name = "file:";
        for (char c : file) {
          if (c == '?' || c == '#' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            name += hex;
          } else {
            name += c;
          }
        }
        name += "?immutable=1";
        flags |= SQLITE_OPEN_URI;
      }
      int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
      if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        long long ignored = 0;
        rc = QueryInt("SELECT count(*) FROM sqlite_master", ignored, reason);
      } else {
        reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      }
      if (rc == SQLITE_OK) return rc;
      if ((rc & 0xff) != SQLITE_READONLY && (rc & 0xff) != SQLITE_CANTOPEN) return rc;
    }
    return SQLITE_CANTOPEN;
  }

  int InspectOpen(std::string& reason) {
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
    return CheckShape(reason);
  }

  int CheckShape(std::string& reason) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
      reason = sqlite3_errmsg(db);
      return rc;
    }
    bool hasTable = false;
    std::string other;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      std::string type = t ? t : "", name = n ? n : "";
      if (type == "table" && name == "kv") hasTable = true;
      else if (!(type == "index" && name == "sqlite_autoindex_kv_1") && other.empty()) other = type + " " + name;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      reason = sqlite3_errmsg(db);
      return rc;
    }
    if (!other.empty()) {
      reason = "it is not a save of this game (it holds the " + other + ")";
      return SQLITE_FORMAT;
    }
    if (!hasTable) return SQLITE_OK;  // nothing yet: a store created and left before its first write
    rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
      reason = sqlite3_errmsg(db);
      return rc;
    }
    std::string columns;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      columns += std::string(columns.empty() ? "" : ",") + (n ? n : "");
    }
    sqlite3_finalize(st);
    if (columns != "key,value") {
      reason = "it is not a save of this game (its kv table has the columns " + columns + ")";
      return SQLITE_FORMAT;
    }
    return SQLITE_OK;
  }

  int Prepare(std::string& reason) {
    for (int i = 0; i < static_cast<int>(Stmt::Count); ++i) {
      int rc = sqlite3_prepare_v3(db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts[i], nullptr);
      if (rc != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        return rc;
      }
    }
    return SQLITE_OK;
  }

  // Opens the (checked) file for writing and proves it can be written: the
  // write lock is taken once. The connection is closed on failure.
  int OpenWritable(std::string& reason) {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, 2000);
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
      rc = SetUpWritable(reason);
    } else {
      reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    if (rc != SQLITE_OK) Close();
    return rc;
  }

  int SetUpWritable(std::string& reason) {
    if (sqlite3_db_readonly(db, "main") == 1) {
      reason = "the file is read-only";
      return SQLITE_READONLY;
    }
    int rc;
    if (options.maxPages > 0) {
      const std::string sql = "PRAGMA max_page_count = " + std::to_string(options.maxPages);
      if ((rc = Exec(sql.c_str(), reason)) != SQLITE_OK) return rc;
    }
    // WAL with synchronous NORMAL: a commit is one append to the log, and a
    // killed process keeps every commit; only a power cut can lose the last.
    long long dummy = 0;
    if ((rc = QueryInt("PRAGMA journal_mode = WAL", dummy, reason)) != SQLITE_OK) return rc;
    if ((rc = Exec("PRAGMA synchronous = NORMAL", reason)) != SQLITE_OK) return rc;
    // The log is folded into the file only when the game asks (pause, after
    // a race, quit), never in the middle of a save.
    sqlite3_wal_autocheckpoint(db, 0);
    if ((rc = Exec("BEGIN IMMEDIATE", reason)) != SQLITE_OK) return rc;
    long long version = 0;
    std::string sql = std::string(kCreateTable) + "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if ((rc = QueryInt("PRAGMA user_version", version, reason)) != SQLITE_OK ||
        (rc = Exec(version < kSchemaVersion ? sql.c_str() : kCreateTable, reason)) != SQLITE_OK ||
        (rc = Exec("COMMIT", reason)) != SQLITE_OK) {
      std::string ignored;
      Exec("ROLLBACK", ignored);
      return rc;
    }
    if ((rc = Prepare(reason)) != SQLITE_OK) return rc;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
    StartLog();
    return SQLITE_OK;
  }

  int OpenReadOnly(std::string& reason) {
    int rc = OpenForReading(path, reason);
    if (rc == SQLITE_OK) rc = Prepare(reason);
    if (rc != SQLITE_OK) Close();
    return rc;
  }

  std::string NewAsideFolder() const {
    const std::string base = path + ".corrupt-" + UtcStamp();
    std::string target = base;
    for (int n = 2; Exists(target); ++n) target = base + "-" + std::to_string(n);
    return target;
  }

  std::string Marker() const { return path + ".moving"; }

  // Renames the store's files into the folder named in the marker; used for
  // a move in progress and to finish one a kill interrupted.
  bool MoveInto(const std::string& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
    const std::string name = fs::path(path).filename().string();
    // The log first: a log left behind would be replayed into the next store.
    for (const char* side : {"-wal", "-shm", ""}) {
      if (!Exists(path + side)) continue;
      fs::rename(path + side, folder + "/" + name + side, ec);
      if (ec) {
        error = ec.message();
        return false;
      }
    }
    fs::remove(Marker(), ec);
    return true;
  }

  // Moves the file and its log aside as one set into <path>.corrupt-<UTC
  // time>[-n]/. A marker naming the folder is written first, so a kill
  // between the renames is finished at the next start. Nothing is deleted.
  bool MoveAside(std::string& error) {
    const std::string folder = NewAsideFolder();
    if (!WriteWhole(Marker(), folder)) {
      error = "cannot write " + Marker();
      return false;
    }
    if (!MoveInto(folder, error)) return false;
    movedAside = folder + "/" + fs::path(path).filename().string();
    return true;
  }

  void FinishInterruptedMove() {
    if (!Exists(Marker())) return;
    const std::string folder = ReadWhole(Marker());
    std::string error;
    // Only a folder beside the store, as MoveAside names them.
    if (folder.rfind(path + ".corrupt-", 0) != 0 || folder.find('/', path.size()) != std::string::npos ||
        !MoveInto(folder, error)) {
      log::Error("store: cannot finish moving " + path + " aside (" + (error.empty() ? "bad marker" : error) + ")");
      return;
    }
    movedAside = folder + "/" + fs::path(path).filename().string();
    log::Warn("store: finished moving " + path + " aside to " + movedAside + " after an interrupted run");
  }

  std::string BackupPath() const { return path + ".backup"; }
  // The backup before the last, kept when a new one replaces it.
  std::string OlderBackupPath() const { return path + ".backup.1"; }

  // A checked file opened on a read-only connection of its own (null when it
  // is missing or does not pass the checks); the caller closes it.
  sqlite3* OpenChecked(const std::string& file) {
    std::string why;
    if (!Exists(file) || Inspect(file, why) != SQLITE_OK) return nullptr;
    sqlite3* keep = db;
    db = nullptr;
    sqlite3* out = OpenForReading(file, why) == SQLITE_OK ? db : nullptr;
    if (!out && db) sqlite3_close_v2(db);
    db = keep;
    return out;
  }

  static std::optional<std::string> ReadText(sqlite3* conn, std::string_view key) {
    std::optional<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      BindText(st, 1, key);
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_TEXT)
        out.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    }
    sqlite3_finalize(st);
    return out;
  }

  // Rows of a checked file's kv table: 0 when it has none or no table yet,
  // -1 when the file cannot be read.
  long long RowsIn(const std::string& file) {
    sqlite3* conn = OpenChecked(file);
    if (!conn) return -1;
    long long rows = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT count(*) FROM kv", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      rows = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close_v2(conn);
    return rows;
  }

  // What the progress measure says of a file; -1 when it cannot be read.
  long long ProgressOf(const std::string& file) {
    sqlite3* conn = OpenChecked(file);
    if (!conn) return -1;
    const long long p = options.progress([conn](std::string_view key) { return ReadText(conn, key); });
    sqlite3_close_v2(conn);
    return p;
  }

  // Copies the newest backup that passes the checks (and, when asked, holds
  // something) to the store's path, which is free again. False when there is
  // none to restore.
  bool RestoreBackup(bool needRows = false) {
    for (const std::string& candidate : {BackupPath(), OlderBackupPath()}) {
      if (RowsIn(candidate) < (needRows ? 1 : 0)) continue;
      if (CopyFile(candidate)) {
        restoredFrom = candidate;
        return true;
      }
    }
    return false;
  }

  bool CopyFile(const std::string& source) {
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    bool ok = sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_open_v2(path.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
      sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
      ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
      ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
    }
    sqlite3_close_v2(from);
    sqlite3_close_v2(to);
    if (!ok) {
      std::error_code ec;
      fs::remove(path, ec);
    }
    return ok;
  }

  // Keeps a copy of a damaged log (and its file) before SQLite reuses it.
  void CopyAside() {
    const std::string folder = NewAsideFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string name = fs::path(path).filename().string();
    for (const char* side : {"", "-wal"})
      if (Exists(path + side)) fs::copy_file(path + side, folder + "/" + name + side, ec);
    movedAside = folder + "/" + name;
  }

  void OpenMemory() {
    std::string reason;
    std::string keep = path;
    path = ":memory:";
    OpenWritable(reason);
    path = keep;
  }
};

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, const StoreOptions& options) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->options = options;
  auto made = [&impl] { return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl))); };
  std::string reason;
  if (path == ":memory:") {
    impl->OpenWritable(reason);
    return made();
  }

  auto unusable = [&](const std::string& why) {
    impl->Close();
    impl->mode = Mode::Memory;
    impl->problem = "cannot open the save " + path + " (" + why + "); progress will not be kept this run";
    log::Error("store: " + impl->problem);
    impl->OpenMemory();
    return made();
  };

  if (options.readOnly) {
    std::error_code fileEc;
    if (fs::is_regular_file(path, fileEc) && impl->OpenReadOnly(reason) == SQLITE_OK) {
      impl->mode = Mode::ReadOnly;
      impl->problem = "it is only read this run";
      return made();
    }
    impl->mode = Mode::Memory;
    impl->problem = "it could not be read";
    impl->OpenMemory();
    return made();
  }

#ifdef __EMSCRIPTEN__
  if (const std::string why = web::StorageProblem(path); !why.empty()) return unusable(why);
#endif
  impl->FinishInterruptedMove();
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  const bool exists = !ec && fs::exists(status);
  if (exists && !fs::is_regular_file(status))
    return unusable(fs::is_directory(status) ? "it is a folder" : "it is not a regular file");

  std::error_code walEc;
  const bool hasLog = fs::is_regular_file(path + "-wal", walEc) && fs::file_size(path + "-wal", walEc) > 0;
  if (exists && (fs::file_size(path, ec) > 0 || hasLog)) {
    std::string walWhy;
    const bool walBad = WalLogDamaged(path + "-wal", walWhy);
    int rc = impl->Inspect(path, reason);
    if (rc != SQLITE_OK && !IsBadFile(rc)) return unusable(reason);
    if (rc != SQLITE_OK || walBad) {
      const std::string why = rc != SQLITE_OK ? reason : walWhy;
      std::string moveError;
      if (rc == SQLITE_OK && !Exists(impl->BackupPath()) && !Exists(impl->OlderBackupPath())) {
        // The file itself is sound and there is nothing better: keep it, and
        // a copy of the log for a look later.
        impl->CopyAside();
        log::Warn("store: " + path + ": " + why + "; no backup to restore, so the commits after the damage are lost;" +
                  " copied both files to " + impl->movedAside);
      } else if (!impl->MoveAside(moveError)) {
        return unusable(why + "; moving it aside failed: " + moveError);
      } else {
        impl->restored = impl->RestoreBackup();
        log::Warn("store: " + path + " could not be used (" + why + "); moved it to " + impl->movedAside +
                  (impl->restored ? " and restored the backup " + impl->restoredFrom : " and started a fresh store at " + path));
      }
    }
  }

  // A save that is gone or holds nothing while a backup holds something was
  // lost, not a fresh install: the backup comes back (an empty file is kept aside).
  if (!impl->restored) {
    std::error_code fileEc;
    const bool present = fs::is_regular_file(path, fileEc);
    const bool hasLogNow = fs::is_regular_file(path + "-wal", fileEc) && fs::file_size(path + "-wal", fileEc) > 0;
    bool blank = !present;
    std::string what = "is missing";
    if (present && fs::file_size(path, fileEc) == 0 && !hasLogNow) {
      blank = true;
      what = "is empty";
    } else if (present && impl->RowsIn(path) == 0) {
      blank = true;
      what = "holds nothing";
    }
    if (blank && (impl->RowsIn(impl->BackupPath()) > 0 || impl->RowsIn(impl->OlderBackupPath()) > 0)) {
      std::string moveError;
      // A log left without its file must not be replayed into the restored one.
      const bool leftovers = present || Exists(path + "-wal");
      if (leftovers && !impl->MoveAside(moveError)) {
        log::Error("store: " + path + " " + what + " but cannot be moved aside for the backup: " + moveError);
      } else if ((impl->restored = impl->RestoreBackup(true))) {
        log::Warn("store: " + path + " " + what + "; restored the backup " + impl->restoredFrom +
                  (leftovers ? " (what was left is kept in " + impl->movedAside + ")" : ""));
      }
    }
  }

  int rc = impl->OpenWritable(reason);
  if (rc == SQLITE_OK) return made();
  std::error_code ec2;
  if (fs::is_regular_file(path, ec2) && !IsBadFile(rc)) {
    std::string readReason;
    if (impl->OpenReadOnly(readReason) == SQLITE_OK) {
      impl->mode = Mode::ReadOnly;
      impl->problem = "the save " + path + " cannot be written (" + reason + "); progress will not be kept this run";
      log::Error("store: " + impl->problem);
      return made();
    }
    reason += "; reading it failed too: " + readReason;
  }
  return unusable(reason);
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
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->ReportError("reading", rc, false);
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
    impl_->ReportError("reading", rc, false);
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
    impl_->ReportError("reading", rc, false);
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

void KeyValueStore::CopyValue(std::string_view from, std::string_view to) {
  if (!impl_->BeginIfNeeded()) return;
  sqlite3_stmt* st = impl_->Get(Stmt::Copy);
  BindText(st, 1, from);
  BindText(st, 2, to);
  impl_->Run(st, "copying");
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

std::vector<std::string> KeyValueStore::KeysWithPrefix(std::string_view prefix) const {
  std::vector<std::string> keys;
  sqlite3_stmt* st = nullptr;
  if (!impl_->db ||
      sqlite3_prepare_v2(impl_->db, "SELECT key FROM kv WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key", -1, &st,
                         nullptr) != SQLITE_OK)
    return keys;
  BindText(st, 1, prefix);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    keys.emplace_back(p, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
  }
  sqlite3_finalize(st);
  return keys;
}

bool KeyValueStore::Save() {
  if (impl_->batchDepth > 0) return !impl_->pendingFailed;
  return impl_->Commit();
}

// Commits first: the app calls this on its way to the background, where it
// may be killed without another chance to save.
void KeyValueStore::Checkpoint() {
  if (impl_->batchDepth == 0) impl_->Commit();
  if (!impl_->db || impl_->mode != Mode::ReadWrite) return;
  int rc = sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // BUSY only means a reader held the log; the next checkpoint catches up.
  if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
    impl_->ReportError("checkpoint", rc, false);  // the commits themselves are kept in the log
    return;
  }
  if (rc == SQLITE_OK) impl_->StartLog();
#ifdef __EMSCRIPTEN__
  web::PersistProfile();
#endif
}

bool KeyValueStore::Backup() {
  if (!impl_->db || impl_->mode != Mode::ReadWrite || impl_->path == ":memory:") return false;
  if (impl_->batchDepth == 0) impl_->Commit();
  const std::string target = impl_->BackupPath();
  if (impl_->options.progress) {
    const long long now = impl_->options.progress([this](std::string_view key) { return GetString(key); });
    const long long kept = impl_->ProgressOf(target);
    if (kept > now) {
      if (!impl_->keptBackupSaid)
        log::Warn("store: kept the backup " + target + ": it holds more progress than " + impl_->path);
      impl_->keptBackupSaid = true;
      return false;
    }
  }
  const std::string tmp = target + ".tmp";
  std::error_code ec;
  fs::remove(tmp, ec);
  sqlite3* to = nullptr;
  bool ok = sqlite3_open_v2(tmp.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", impl_->db, "main");
    ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
    // The copy carries the store's WAL flag; a plain file needs no log beside it.
    ok = ok && sqlite3_exec(to, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  const std::string why = to ? sqlite3_errmsg(to) : "cannot create the file";
  sqlite3_close_v2(to);
  if (ok) {
    // The one it replaces becomes the older generation; a kill between the
    // renames leaves that one, which a restore looks for too.
    if (Exists(target)) fs::rename(target, impl_->OlderBackupPath(), ec);
    fs::rename(tmp, target, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(tmp, ec);
    log::Error("store: backing up " + impl_->path + " to " + target + " failed: " + why);
  }
#ifdef __EMSCRIPTEN__
  web::PersistProfile();
#endif
  return ok;
}

std::vector<std::string> KeyValueStore::BackupValues(std::string_view key) const {
  std::vector<std::string> out;
  if (impl_->path == ":memory:") return out;
  for (const std::string& file : {impl_->BackupPath(), impl_->OlderBackupPath()}) {
    sqlite3* conn = impl_->OpenChecked(file);
    if (!conn) continue;
    if (auto text = Impl::ReadText(conn, key)) out.push_back(std::move(*text));
    sqlite3_close_v2(conn);
  }
  return out;
}

KeyValueStore::Mode KeyValueStore::mode() const { return impl_->mode; }
const std::string& KeyValueStore::problem() const { return impl_->problem; }
const std::string& KeyValueStore::writeError() const { return impl_->writeError; }
const std::string& KeyValueStore::path() const { return impl_->path; }
const std::string& KeyValueStore::movedAsidePath() const { return impl_->movedAside; }
bool KeyValueStore::restoredFromBackup() const { return impl_->restored; }
int KeyValueStore::commits() const { return impl_->commits; }

KeyValueStore::Batch::Batch(KeyValueStore* store) : store_(store) {
  if (store_) ++store_->impl_->batchDepth;
}

KeyValueStore::Batch::~Batch() { End(); }

bool KeyValueStore::Batch::End() {
  if (!store_) return true;
  KeyValueStore* s = store_;
  store_ = nullptr;
  if (--s->impl_->batchDepth > 0) return !s->impl_->pendingFailed;
  return s->impl_->Commit();
}

}  // namespace kestrio
