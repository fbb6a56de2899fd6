/*
 * Opens a SQLite log for writing, or gives the reason it cannot. A path that is no regular file,
 * fails the integrity check or holds foreign tables is renamed with its side files, and the loop's
 * second pass creates a new database there. Machine trouble, such as a lock or a full disk,
 * returns null and leaves the file in place, since its contents may be sound. The read-only report
 * shares the checks but moves nothing.
 */
#include "platform/ServiceLog.h"

#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/Log.h"

namespace kestrio {

namespace {

namespace fs = std::filesystem;

// Empty when the open file passes SQLite's quick check and holds only this
// service's tables; else what is wrong.
std::string Damage(sqlite3* db, std::initializer_list<const char*> tables) {
  sqlite3_stmt* st = nullptr;
  std::string what;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
  if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (!r || std::strcmp(r, "ok") != 0) what = std::string("integrity check: ") + (r ? r : "no result");
  } else {
    what = sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  if (!what.empty()) return what;
  if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) != SQLITE_OK)
    return sqlite3_errmsg(db);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW && what.empty()) {
    const char* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const std::string name = n ? n : "";
    // SQLite creates this table itself for AUTOINCREMENT, so it does not mark the file as foreign.
    bool ours = name == "sqlite_sequence";
    for (const char* t : tables) ours = ours || name == t;
    if (!ours) what = "it is not this game's file (it holds the table " + name + ")";
  }
  if (what.empty() && rc != SQLITE_DONE) what = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return what;
}


std::string AsideName(const std::string& path) {
  const std::string base = path + ".corrupt-" + UtcStamp();
  std::string name = base;
  std::error_code ec;
  // symlink_status does not follow links, so even a dangling link counts as a taken name; further
  // moves within the same second get -2, then -3.
  for (int n = 2; fs::symlink_status(name, ec).type() != fs::file_type::not_found; ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

// The file (or whatever stands at its path) and its log beside it, renamed
// as a set: nothing is deleted.
bool MoveAside(const std::string& path, std::string& where) {
  where = AsideName(path);
  std::error_code ec;
  // The side files go first: if one cannot be renamed, the database stays too, and no fresh
  // database is started beside a stale log.
  for (const char* side : {"-wal", "-shm", ""}) {
    const std::string from = path + side;
    if (fs::symlink_status(from, ec).type() == fs::file_type::not_found) continue;
    fs::rename(from, where + side, ec);
    if (ec) return false;
  }
  return true;
}

sqlite3* OpenFile(const std::string& path, int flags, std::string& why, int& rc) {
  sqlite3* db = nullptr;
  rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // A failed open can still return a handle, which must be closed, but only after its message is
    // copied.
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  return db;
}

}  // namespace

bool SqliteMachineFault(int rc) {
  // The low byte is the primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff gives 10,
  // SQLITE_IOERR.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
      return true;
    default:
      return false;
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

sqlite3* OpenServiceLog(const std::string& path, std::initializer_list<const char*> tables, const char* what,
                        std::string& why) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = SQLITE_OK;
  if (path == ":memory:") return OpenFile(path, flags, why, rc);
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::error_code ec;
    std::string damage;
    const fs::file_status status = fs::symlink_status(path, ec);
    // The link itself is examined, so a symlink to a good database is moved aside too.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      damage = fs::is_directory(status) ? "it is a folder" : "it is not a regular file";
    } else if (sqlite3* db = OpenFile(path, flags, why, rc)) {
      // SQLite can fall back to read-only access when writing is denied, so a successful open does
      // not prove the file writable.
      if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close_v2(db);
        why = "the file is read-only";
        return nullptr;
      }
      damage = Damage(db, tables);
      // Read before closing, because the code belongs to the handle.
      const int code = sqlite3_extended_errcode(db);
      if (damage.empty()) return db;
      sqlite3_close_v2(db);
      if (SqliteMachineFault(code)) {
        why = damage;
        return nullptr;
      }
    } else if (SqliteMachineFault(rc)) {
      return nullptr;
    } else {
      damage = why;
    }
    std::string where;
    // Only the first pass may move a file; if the fresh one fails as well, the loop gives up.
    if (attempt > 0 || !MoveAside(path, where)) {
      why = damage + "; it cannot be moved aside";
      return nullptr;
    }
    log::Warn(std::string(what) + ": " + path + " could not be used (" + damage + "); moved it to " + where +
              " and started afresh");
  }
  return nullptr;
}

std::string ServiceLogProblem(const std::string& path, std::initializer_list<const char*> tables) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return {};
  if (!fs::is_regular_file(status)) return fs::is_directory(status) ? "it is a folder" : "it is not a regular file";
  std::string why;
  int rc = SQLITE_OK;
  // Without the create flag, a file that vanishes after the check above is not recreated.
  sqlite3* db = OpenFile(path, SQLITE_OPEN_READONLY, why, rc);
  if (!db) return why;
  why = Damage(db, tables);
  sqlite3_close_v2(db);
  return why;
}

}  // namespace kestrio
