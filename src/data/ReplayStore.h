#pragma once
// The replays kept in the data folder's replays/: the last race, and the best
// run of each mission and of Endless. Each file is written beside its place
// and renamed over it, so a crash mid-write leaves the old file whole.
#include <cstdint>
#include <string>
#include <vector>

#include "data/Replay.h"

namespace kestrio {

class ReplayStore {
 public:
  explicit ReplayStore(std::string dataDir);

  const std::string& folder() const { return folder_; }
  std::string LastPath() const;
  std::string MissionBestPath(int mission) const;  // 0-based mission index
  std::string EndlessBestPath() const;

  // False with `error` set when the file could not be written whole.
  bool Write(const std::string& path, const Replay& replay, std::string* error = nullptr) const;
  // A finished race: always the last race, and the best of its mission or
  // of Endless when `best` (the race end decides that from the records).
  // A daily ride's best stays with the daily results, not here.
  bool Keep(const Replay& replay, bool best, std::string* error = nullptr) const;

 private:
  std::string folder_;
};

// Reads a replay file; a missing, unreadable or oversized file is refused
// like a bad one, with the reason in the message (which names the file).
ReplayRead ReadReplayFile(const std::string& path, const ReplayProfile& profile = {});

// Writes bytes to path as a whole: a temporary file beside it, flushed to the
// disk, then renamed over it.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace kestrio
