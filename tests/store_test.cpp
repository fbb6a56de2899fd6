#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

// A missing file reads as an empty string. The bad-file test relies on this to compare logs in
// cases that have none.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the bytes are in the file before the caller opens a store on it.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on a file through a separate connection, as another program would.
void RawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // ASSERT returns from this helper only; the calling test carries on after a failure here.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  // SQLite leaves the message null on success. It is copied, freed and the connection closed
  // before the check below, which returns early on failure.
  std::string err = msg ? msg : "";
  sqlite3_free(msg);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << err;
}

// Splits at newlines and drops empty lines: "a\n\nb" gives "a" and "b". A last line without a
// newline still counts.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Capture lasts as long as the object, so it is switched off even when an ASSERT leaves the test
// early. Take also empties the buffer, so a second call returns only what was logged since the
// first.
class LogCapture {
 public:
  LogCapture() { log::CaptureForTests(true); }
  ~LogCapture() { log::CaptureForTests(false); }
  std::vector<std::string> Take() { return Lines(log::TakeCaptured()); }
};

TEST(KeyValueStore, ValuesKeepTheirType) {
  auto store = KeyValueStore::Open(":memory:");
  store->SetString("text", "42");
  store->SetInt("number", 42);
  store->SetString("empty", "");

  EXPECT_EQ(store->GetString("text"), "42");
  // Text that looks like a number is not converted: a value of the other type counts as missing,
  // so the fallback applies, here and for the number read as text below.
  EXPECT_EQ(store->GetInt("text"), std::nullopt);
  EXPECT_EQ(store->GetInt("text", -1), -1);
  EXPECT_EQ(store->GetInt("number"), 42);
  EXPECT_EQ(store->GetString("number"), std::nullopt);
  EXPECT_EQ(store->GetString("number", "fallback"), "fallback");
  EXPECT_EQ(store->GetString("empty"), "");  // an empty string is text, not a missing value
  EXPECT_TRUE(store->HasKey("number"));
  EXPECT_FALSE(store->HasKey("absent"));
  EXPECT_EQ(store->GetString("absent", "fb"), "fb");

  store->SetInt("text", 7);  // overwriting changes the type too
  EXPECT_EQ(store->GetInt("text"), 7);
  EXPECT_EQ(store->GetString("text"), std::nullopt);
}

TEST(KeyValueStore, KeysAndValuesAreStoredVerbatim) {
  // Pasted into a statement, several of these keys would end it or change its meaning. The last
  // one is given its length of 10 because a plain C string would stop at the nul and become "nul".
  const std::vector<std::string> keys = {
      "it's",
      "a\"b\"",
      "x; DROP TABLE kv; --",
      "'); DELETE FROM kv; --",
      "key = ?1 OR 1=1",
      "",
      "bike_rented_Ñandú 🏍",
      std::string("nul\0inside", 10),
  };
  auto store = KeyValueStore::Open(":memory:");
  // This row would disappear if any of the keys ran as SQL.
  store->SetString("witness", "still here");
  // The index makes each value different, so two keys that were mixed up would show; the empty
  // key, for example, holds "|5".
  for (std::size_t i = 0; i < keys.size(); ++i) store->SetString(keys[i], keys[i] + "|" + std::to_string(i));
  store->Save();

  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store->GetString(keys[i]), keys[i] + "|" + std::to_string(i));
  EXPECT_EQ(store->GetString("witness"), "still here");
  EXPECT_FALSE(store->HasKey("nul"));  // the bytes after the nul are part of the key
  // Deleting must match the key literally too: this entry goes and the witness stays.
  store->DeleteKey("'); DELETE FROM kv; --");
  EXPECT_FALSE(store->HasKey("'); DELETE FROM kv; --"));
  EXPECT_EQ(store->GetString("witness"), "still here");
}

TEST(KeyValueStore, SavedAndPendingChangesAcrossReopen) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  {
    auto store = KeyValueStore::Open(path);
    EXPECT_EQ(store->path(), path);
    EXPECT_TRUE(store->movedAsidePath().empty());
    store->SetString("save", "{}");
    store->SetInt("privacy_policy_status", 1);
    EXPECT_EQ(store->GetString("save"), "{}");  // pending changes are visible at once
    store->Save();
    store->SetInt("after_save", 5);
  }  // a clean close keeps the change made after the last save
  {
    auto store = KeyValueStore::Open(path);
    EXPECT_EQ(store->GetString("save"), "{}");
    EXPECT_EQ(store->GetInt("privacy_policy_status"), 1);
    EXPECT_EQ(store->GetInt("after_save"), 5);
    // The deletion is visible at once, like other pending changes; the third session below shows
    // that it also reached the file.
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("save"));
    store->Save();
  }
  auto store = KeyValueStore::Open(path);
  EXPECT_FALSE(store->HasKey("save"));
  EXPECT_FALSE(store->HasKey("privacy_policy_status"));
  EXPECT_FALSE(store->HasKey("after_save"));
}

TEST(KeyValueStore, CheckpointFoldsPendingChangesIntoTheMainFile) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  auto store = KeyValueStore::Open(path);
  store->SetString("ux", "{\"hint\": true}");
  store->Checkpoint();  // commits as well: the app may be killed in the background

  // The log is emptied and started again at once (its header and one small
  // commit), so the next save appends instead of restarting it: a restart
  // syncs the log's header to disk, milliseconds in the middle of a frame.
  const std::string started = ReadFile(path + "-wal");
  // An SQLite log has a 32-byte header, then for each page a 24-byte frame header and the page
  // itself. One frame of a 4096-byte page makes 4152 bytes.
  EXPECT_EQ(started.size(), 32u + 24u + 4096u);
  store->SetString("save", "level 2");
  ASSERT_TRUE(store->Save());
  const std::string appended = ReadFile(path + "-wal");
  EXPECT_GT(appended.size(), started.size());
  // A restarted log gets new salt values in its header, so an unchanged header means the frames
  // were added behind the old ones.
  EXPECT_EQ(appended.substr(0, 32), started.substr(0, 32)) << "the save restarted the log";
  // The main file alone, without its log, holds the value.
  std::filesystem::copy_file(path, dir.File("copy.db"));
  // The copy has no -wal file beside it, so what it returns can only come from the main file.
  auto copy = KeyValueStore::Open(dir.File("copy.db"));
  EXPECT_TRUE(copy->movedAsidePath().empty());
  EXPECT_EQ(copy->GetString("ux"), "{\"hint\": true}");

  // A later session finds no log (a clean close folds it in) and starts one as it opens.
  store.reset();
  auto again = KeyValueStore::Open(path);
  EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 32u + 24u + 4096u);
  EXPECT_EQ(again->GetString("save"), "level 2");
}

// One way to spoil a store file. The name becomes part of the test name, so it must be unique and
// hold only letters, digits or underscores; the fragment must appear in the logged reason.
struct BadFileCase {
  const char* name;
  void (*make)(const std::string& path);
  const char* reasonFragment;
};

void MakeGarbage(const std::string& path) {
  std::string bytes;
  // A fixed pattern keeps the case repeatable. It starts 00 EF DE, which is not the text that
  // opens an SQLite file.
  for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 7919) & 0xff));
  WriteFile(path, bytes);
}

void MakeTruncated(const std::string& path) {
  {
    auto store = KeyValueStore::Open(path);
    // About 150,000 bytes of values spread over many pages, so that cutting the file in half
    // removes pages the intact header still counts. The store is closed first, so that its data is
    // in the main file when it is cut.
    for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(500, static_cast<char>('a' + i % 26)));
  }
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

void MakeNewerVersion(const std::string& path) {
  // The table has the usual key and value columns, so it is the version number that gives this
  // file away.
  RawExec(path, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                "INSERT INTO kv VALUES ('save', 'from the future');"
                "PRAGMA user_version = 2;");
}

// A newer build was killed with its last commits still in the log. The log
// belongs to the moved file: left at the path it would be replayed into the
// fresh store.
void MakeNewerVersionWithLeftoverLog(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Closing the last connection normally folds in the log and deletes it; this setting leaves it
  // behind, as a kill would. The null needs its type because the function takes variable
  // arguments.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL;"
                         "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                         "INSERT INTO kv VALUES ('save', 'from the future');"
                         "PRAGMA user_version = 2;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // Without a log on disk this case would only repeat the plain newer-version one.
  ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u);
}

// Files of another program: moved aside byte for byte, never adopted.
void MakeForeignTable(const std::string& path) {
  RawExec(path, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                "INSERT INTO notes (body) VALUES ('not ours');");
}
void MakeKvWithOtherColumns(const std::string& path) {
  // The table name matches but the columns do not, so the name alone must not be enough to accept
  // a file.
  RawExec(path, "CREATE TABLE kv (k TEXT, v TEXT, stamp INTEGER); INSERT INTO kv VALUES ('save', '{}', 1);");
}
void MakeKvView(const std::string& path) {
  // A view answers the same SELECT as a table would, so a trial read could not tell them apart.
  RawExec(path, "CREATE TABLE t (key TEXT, value); CREATE VIEW kv AS SELECT key, value FROM t;");
}
void MakeKvWithTrigger(const std::string& path) {
  // The columns are right, but the trigger would refuse every insert, so the file could be read
  // and never saved to.
  RawExec(path, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                "CREATE TRIGGER full BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'no'); END;");
}

class BadStoreFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadStoreFile, IsMovedAsideWithItsBytesAndAFreshStoreIsUsed) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  GetParam().make(path);
  // Both files are read before the open, which moves them. The log text is empty for cases that
  // leave no log.
  const std::string original = ReadFile(path);
  const std::string originalLog = ReadFile(path + "-wal");
  ASSERT_FALSE(original.empty());

  // Capture starts after the bad file is made, so the single line expected below belongs to this
  // open.
  LogCapture capture;
  {
    auto store = KeyValueStore::Open(path);
    const std::string moved = store->movedAsidePath();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(moved.rfind(path + ".corrupt-", 0), 0u) << moved;
    EXPECT_EQ(ReadFile(moved), original);
    // The log must travel with its database under the matching name; where there was none, both
    // sides are empty.
    EXPECT_EQ(ReadFile(moved + "-wal"), originalLog);

    auto lines = capture.Take();
    ASSERT_EQ(lines.size(), 1u);
    // The moved name begins with the path as well, so the trailing space makes sure that the path
    // itself is named.
    EXPECT_NE(lines[0].find(path + " "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(moved), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().reasonFragment), std::string::npos) << lines[0];

    EXPECT_FALSE(store->HasKey("save"));
    store->SetString("save", "fresh");
    store->Save();
  }
  auto again = KeyValueStore::Open(path);
  EXPECT_TRUE(again->movedAsidePath().empty());
  EXPECT_EQ(again->GetString("save"), "fresh");
  // The earlier Take emptied the buffer, so this covers the save, the close and the second open: a
  // fresh store gives nothing to report.
  EXPECT_TRUE(capture.Take().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BadStoreFile,
                         ::testing::Values(BadFileCase{"Garbage", MakeGarbage, "not a database"},
                                           BadFileCase{"NewerVersionWithLeftoverLog", MakeNewerVersionWithLeftoverLog,
                                                       "newer version"},
                                           BadFileCase{"Truncated", MakeTruncated, "malformed"},
                                           BadFileCase{"NewerVersion", MakeNewerVersion, "newer version"},
                                           BadFileCase{"ForeignTable", MakeForeignTable, "table notes"},
                                           BadFileCase{"KvWithOtherColumns", MakeKvWithOtherColumns, "columns k,v,stamp"},
                                           BadFileCase{"KvView", MakeKvView, "not a save of this game"},
                                           BadFileCase{"KvWithTrigger", MakeKvWithTrigger, "trigger full"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyValueStore, ASecondBadFileNeverReplacesTheFirst) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  LogCapture capture;
  WriteFile(path, std::string(2048, 'A'));
  // The temporary store is closed at the end of this statement, so the next write replaces a file
  // that nobody holds open.
  std::string first = KeyValueStore::Open(path)->movedAsidePath();
  WriteFile(path, std::string(2048, 'B'));
  std::string second = KeyValueStore::Open(path)->movedAsidePath();

  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  // Two moves in quick succession may fall in the same second, so a name built from the time alone
  // could collide.
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadFile(first), std::string(2048, 'A'));
  EXPECT_EQ(ReadFile(second), std::string(2048, 'B'));
}

TEST(KeyValueStore, UnreachableDirectoryFallsBackToMemory) {
  test::TempDir dir;
  const std::string path = dir.File("missing/dir/store.db");
  LogCapture capture;
  auto store = KeyValueStore::Open(path);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->movedAsidePath().empty());
  // The store still takes and returns values without a file behind it, but they last only as long
  // as this object.
  store->SetInt("privacy_policy_status", 1);
  store->Save();
  EXPECT_EQ(store->GetInt("privacy_policy_status"), 1);
  // The missing folders must not be created as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
  auto lines = capture.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(path), std::string::npos);
}

// A full disk, through SQLite's page limit: a save that does not fit keeps
// none of its changes, says so once, and what was saved before stays.
TEST(KeyValueStore, AFullDiskKeepsNoneOfASaveAndSaysSoOnce) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  {
    auto store = KeyValueStore::Open(path);
    store->SetString("kept", "old");
  }
  LogCapture capture;
  auto store = KeyValueStore::Open(path, StoreOptions{8, {}});
  EXPECT_TRUE(store->problem().empty());
  EXPECT_NO_THROW({
    store->SetString("save", "small");
    store->SetString("career", std::string(200000, 'x'));
    EXPECT_FALSE(store->Save());
    store->SetString("career", std::string(100000, 'y'));
    EXPECT_FALSE(store->Save());
  });
  auto lines = capture.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("full"), std::string::npos) << lines[0];
  EXPECT_NE(store->writeError().find("full"), std::string::npos) << store->writeError();
  EXPECT_FALSE(store->HasKey("save"));  // rolled back with the part that did not fit
  EXPECT_FALSE(store->HasKey("career"));
  EXPECT_EQ(store->GetString("kept"), "old");
  store->DeleteKey("kept");  // smaller changes still work and commit
  EXPECT_TRUE(store->Save());
  EXPECT_FALSE(store->HasKey("kept"));
}

TEST(KeyValueStore, ABatchIsOneCommitAllOrNone) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  {
    auto store = KeyValueStore::Open(path, StoreOptions{8, {}});
    {
      KeyValueStore::Batch purchase(store.get());
      store->SetInt("coins", 10);
      EXPECT_TRUE(store->Save());  // waits for the batch
      {
        KeyValueStore::Batch inner(store.get());
        store->SetString("bikes", "owned");
        store->Save();
      }
      EXPECT_TRUE(purchase.End());
    }
    log::CaptureForTests(true);
    {
      KeyValueStore::Batch race(store.get());
      store->SetInt("coins", 500);
      store->Save();
      store->SetString("career", std::string(200000, 'c'));  // does not fit
      store->Save();
      EXPECT_FALSE(race.End());
    }
    log::TakeCaptured();
    log::CaptureForTests(false);
    EXPECT_FALSE(store->writeError().empty());
  }
  auto store = KeyValueStore::Open(path);
  EXPECT_EQ(store->GetInt("coins"), 10);  // the profile did not advance without the career
  EXPECT_EQ(store->GetString("bikes"), "owned");
  EXPECT_FALSE(store->HasKey("career"));
}

// A store in a folder that is left with a half-done move aside (a kill
// between the renames) is finished before anything opens the file.
TEST(KeyValueStore, AnInterruptedMoveAsideIsFinishedAtTheNextStart) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  // The state after a kill halfway: the log is already in the folder, the main file is still at
  // its old path, and the .moving file holds the folder's path.
  const std::string folder = path + ".corrupt-20260101T000000Z";
  std::filesystem::create_directory(folder);
  WriteFile(folder + "/store.db-wal", "moved log");
  WriteFile(path, std::string(4096, 'G'));
  WriteFile(path + ".moving", folder);
  LogCapture capture;
  auto store = KeyValueStore::Open(path);
  EXPECT_EQ(store->mode(), KeyValueStore::Mode::ReadWrite);
  // The main file joins its log under its own name, and the log moved earlier is left as it was.
  EXPECT_EQ(ReadFile(folder + "/store.db"), std::string(4096, 'G'));
  EXPECT_EQ(ReadFile(folder + "/store.db-wal"), "moved log");
  // The marker has to go, or the next start would move the fresh store away too.
  EXPECT_FALSE(std::filesystem::exists(path + ".moving"));
  store->SetString("save", "fresh");
  EXPECT_TRUE(store->Save());
}

// A commit in the log after a damaged frame would be dropped by SQLite
// without a word; the rolling backup is restored instead and the damaged set
// is moved aside together.
TEST(KeyValueStore, ADamagedLogRestoresTheBackup) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  {
    auto store = KeyValueStore::Open(path);
    store->SetString("save", "level 3");
    store->Save();
    store->Checkpoint();
    // The backup now holds level 3; the later commits are made behind the store's back and never
    // reach it.
    ASSERT_TRUE(store->Backup());
  }
  // Later sessions: several commits in the log, left without a checkpoint.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
  // Each statement commits by itself, so levels 4, 5 and 6 add at least one frame each, which the
  // size check below confirms.
  for (int i = 4; i <= 6; ++i) {
    const std::string sql = "UPDATE kv SET value = 'level " + std::to_string(i) + "' WHERE key = 'save'";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(db);
  std::string log = ReadFile(path + "-wal");
  ASSERT_GT(log.size(), 3u * 4096u);
  // Skips the 32-byte log header and the 24-byte frame header and lands 100 bytes into the page.
  // The changed byte breaks that frame's checksum, where SQLite stops reading, so all three
  // commits would be lost.
  log[32 + 24 + 100] ^= 0x5a;  // inside the first frame's page
  WriteFile(path + "-wal", log);

  LogCapture capture;
  auto store = KeyValueStore::Open(path);
  EXPECT_TRUE(store->restoredFromBackup());
  EXPECT_EQ(store->GetString("save"), "level 3");
  const std::string moved = store->movedAsidePath();
  ASSERT_FALSE(moved.empty());
  // The log is kept with its damage, byte for byte, beside the database it belongs to.
  EXPECT_EQ(ReadFile(moved + "-wal"), log);
  auto lines = capture.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("write-ahead log"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("restored the backup"), std::string::npos) << lines[0];
}

TEST(KeyValueStore, ABadFileWithABackupGetsTheBackup) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  {
    auto store = KeyValueStore::Open(path);
    store->SetString("save", "backed up");
    // There is no Save before this, so the backup must include the pending change.
    ASSERT_TRUE(store->Backup());
    store->SetString("save", "after the backup");
  }
  WriteFile(path, std::string(4096, 'Z'));
  // Removing a file that is not there is no error; without a log, the main file is the only thing
  // wrong.
  std::filesystem::remove(path + "-wal");
  LogCapture capture;
  auto store = KeyValueStore::Open(path);
  EXPECT_TRUE(store->restoredFromBackup());
  // Going back to the backup gives up the change made after it.
  EXPECT_EQ(store->GetString("save"), "backed up");
  EXPECT_EQ(ReadFile(store->movedAsidePath()), std::string(4096, 'Z'));
}

// The rolling backup follows progress: a store holding less (a blank start,
// a reset) never replaces it, and the one replaced is kept as the older one.
TEST(KeyValueStore, BackupsNeverGoBackAndKeepAnOlderGeneration) {
  test::TempDir dir;
  const std::string path = dir.File("store.db");
  StoreOptions options;
  options.progress = [](const StoreReader& read) {
    const auto v = read("races");
    return v ? std::stoll(*v) : -1;
  };
  auto backedUp = [&](const std::string& file) {
    sqlite3* db = nullptr;
    std::string value = "<none>";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = 'races'", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
  };
  auto store = KeyValueStore::Open(path, options);
  for (const char* races : {"1", "2", "2", "5"}) {
    store->SetString("races", races);
    store->Save();
    ASSERT_TRUE(store->Backup()) << races;
  }
  EXPECT_EQ(backedUp(path + ".backup"), "5");
  EXPECT_EQ(backedUp(path + ".backup.1"), "2");
  store->SetString("races", "0");
  store->Save();
  LogCapture capture;
  EXPECT_FALSE(store->Backup());
  EXPECT_FALSE(store->Backup());
  EXPECT_EQ(backedUp(path + ".backup"), "5");
  EXPECT_EQ(backedUp(path + ".backup.1"), "2");
  EXPECT_EQ(capture.Take().size(), 1u);  // said once
  store.reset();

  // With the newest backup lost between its renames, the older one restores a lost store.
  std::filesystem::remove(path + ".backup");
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  auto again = KeyValueStore::Open(path, options);
  EXPECT_TRUE(again->restoredFromBackup());
  EXPECT_EQ(again->GetString("races"), "2");
  EXPECT_EQ(again->BackupValues("races"), std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace kestrio
