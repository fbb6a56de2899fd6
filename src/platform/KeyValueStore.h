#pragma once
// The persistent key-value store: string and integer values by key, one
// SQLite file. Save() commits, so a killed process keeps what was saved.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrio {

// Reads a text value of some store by key; nothing when absent or not text.
using StoreReader = std::function<std::optional<std::string>(std::string_view key)>;

struct StoreOptions {
  // Caps the file at this many pages (0: no cap). Lets tests fill the "disk".
  int maxPages = 0;
  // How much progress a store holds, read through its values. Backup() never
  // replaces a backup that holds more than the store. Unset: it always does.
  std::function<long long(const StoreReader&)> progress;
  // Only read the file, never repair or write it (watching a replay must
  // leave the profile as it was); a file that cannot be read gives a blank
  // in-memory store.
  bool readOnly = false;
};

class KeyValueStore {
 public:
  // How the store could be opened.
  enum class Mode {
    ReadWrite,  // the file, for reading and writing (or ":memory:" when asked for)
    ReadOnly,   // the file could be read but not written: the real profile, nothing kept
    Memory,     // the file could not be used at all: a blank profile, nothing kept
  };

  // Opens (or creates) the store file. The file is checked with a read-only
  // connection before anything is written to it: a file that is damaged,
  // from a newer build or of another shape is moved aside with its log into
  // <path>.corrupt-<UTC time>/, untouched, and the rolling backup (when it
  // passes the same checks) is restored in its place, else a fresh store is
  // used. A file that cannot be written opens read-only; one that cannot be
  // opened at all gives an in-memory store. problem() says why in both cases.
  // A store that is missing or holds nothing beside a backup that holds
  // something is a lost save too: the backup is restored.
  // In-memory when path is ":memory:".
  static std::unique_ptr<KeyValueStore> Open(const std::string& path, const StoreOptions& options = {});
  ~KeyValueStore();

  bool HasKey(std::string_view key) const;
  // Every key, sorted (comparing saves, tools; not for per-frame use).
  std::vector<std::string> Keys() const;
  std::optional<std::string> GetString(std::string_view key) const;
  std::string GetString(std::string_view key, std::string_view fallback) const;
  std::optional<int> GetInt(std::string_view key) const;
  int GetInt(std::string_view key, int fallback) const;
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  // Copies a stored value to another key as it is stored: its bytes and type.
  void CopyValue(std::string_view from, std::string_view to);
  void DeleteKey(std::string_view key);
  void DeleteAll();
  std::vector<std::string> KeysWithPrefix(std::string_view prefix) const;  // in key order
  // Commits pending changes. When any of them failed, none is kept (the
  // changes roll back) and false is returned. Inside a Batch the commit waits
  // for the batch's end.
  bool Save();
  void Checkpoint();  // fold the write-ahead log into the file (pause, after a race, quit)
  // Copies the store with SQLite's backup API to <path>.backup (replaced as a
  // whole: written beside it, then renamed); the backup it replaces is kept
  // as <path>.backup.1. A backup holding more progress than the store (see
  // StoreOptions) is left as it is. False, logged, on failure or when kept.
  bool Backup();
  // The text value of key in each backup that passes the checks, newest
  // first: a record that does not read can be taken from there.
  std::vector<std::string> BackupValues(std::string_view key) const;

  Mode mode() const;
  // Why the store is not the file opened for writing; empty when it is.
  const std::string& problem() const;
  // The first save of this session that did not keep its changes; empty
  // while every save has been kept.
  const std::string& writeError() const;

  const std::string& path() const;
  const std::string& movedAsidePath() const;  // non-empty when a bad file was moved aside at open
  bool restoredFromBackup() const;            // the backup replaced a bad file at open
  // Commits kept since the store was opened: what the game writes as one
  // step (a purchase, a race end) adds exactly one.
  int commits() const;

  // Every save made while a batch lives is one commit: all of them or none
  // (a purchase: coins and bike together). Batches nest; the outermost ends it.
  class Batch {
   public:
    explicit Batch(KeyValueStore* store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    bool End();  // ends it now; false when the changes were not kept

   private:
    KeyValueStore* store_;
  };

  struct Impl;

 private:
  explicit KeyValueStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrio
