#pragma once
// The persistent key-value store: string and integer values by key, one
// SQLite file. Save() commits, so a killed process keeps what was saved.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrio {

class KeyValueStore {
 public:
  // Opens (or creates) the store file. A file that cannot be opened or fails
  // its integrity check is renamed aside and a fresh store is used; one log
  // line names both files. In-memory when path is ":memory:".
  static std::unique_ptr<KeyValueStore> Open(const std::string& path);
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
  void DeleteKey(std::string_view key);
  void DeleteAll();
  void Save();        // commit pending changes
  void Checkpoint();  // fold the write-ahead log into the file (app background / quit)

  const std::string& path() const;
  const std::string& movedAsidePath() const;  // non-empty when a bad file was moved aside at open

  struct Impl;

 private:
  explicit KeyValueStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrio
