/*
 * Keeps recorded races as files in one folder and reads them back. Keep picks which slots a
 * finished race fills and hands each to Write, which makes the folder, encodes the race and leaves
 * the bytes to WriteFileWhole. Reading takes the opposite path through ReadReplayFile, which
 * checks the size before it loads and decodes. Failures come back as return values and messages.
 */
#include "data/ReplayStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kestrio {

namespace fs = std::filesystem;

ReplayStore::ReplayStore(std::string dataDir) : folder_(std::move(dataDir) + "/replays") {}

std::string ReplayStore::LastPath() const { return folder_ + "/last.krpl"; }

std::string ReplayStore::MissionBestPath(int mission) const {
  char name[40];
  // File names count from 1 while the index counts from 0: mission 0 gives mission-001-best.krpl.
  std::snprintf(name, sizeof name, "/mission-%03d-best.krpl", mission + 1);
  return folder_ + name;
}

std::string ReplayStore::EndlessBestPath() const { return folder_ + "/endless-best.krpl"; }

bool ReplayStore::Write(const std::string& path, const Replay& replay, std::string* error) const {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    if (error) *error = "cannot make " + folder_ + ": " + ec.message();
    return false;
  }
  return WriteFileWhole(path, EncodeReplay(replay), error);
}

bool ReplayStore::Keep(const Replay& replay, bool best, std::string* error) const {
  // The last race goes first, and a failure there ends the call before the best slot is touched.
  if (!Write(LastPath(), replay, error)) return false;
  if (!best || replay.mode == ReplayMode::Daily) return true;
  return Write(replay.mode == ReplayMode::Mission ? MissionBestPath(replay.mission) : EndlessBestPath(), replay, error);
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  const std::string tmp = path + ".tmp";
  // Reads errno, so it must run before close and unlink, which may overwrite it.
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + tmp + ": " + std::strerror(errno);
    return false;
  };
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal may interrupt write before it takes a byte; the same bytes are then offered again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail("cannot write");
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    // write may take fewer bytes than asked, so the next turn starts where this one stopped.
    done += static_cast<std::size_t>(n);
  }
  // On the disk before the rename, or a power cut could leave an empty file in its place.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    fail("cannot write");
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    fail("cannot rename");
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

ReplayRead ReadReplayFile(const std::string& path, const ReplayProfile& profile) {
  auto refuse = [&](ReplayProblem p, std::string message) {
    ReplayRead r;
    r.problem = p;
    r.message = std::move(message);
    return r;
  };
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return refuse(ReplayProblem::Unreadable, "cannot read replay " + path + ": " + ec.message());
  // Checked before the buffer is allocated, so a huge file costs no memory; exactly 16 MiB still
  // passes.
  if (size > kReplayMaxBytes) return refuse(ReplayProblem::Foreign, path + " is not a replay of this game (far too large)");
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return refuse(ReplayProblem::Unreadable, "cannot read replay " + path);
  ReplayRead r = DecodeReplay(bytes, profile);
  if (!r.replay) r.message = path + ": " + r.message;
  return r;
}

}  // namespace kestrio
