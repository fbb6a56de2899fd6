/*
 * Writes tagged log lines to stderr and an optional file, and can also collect them in memory. The
 * settings, the file handle and the captured text sit in one shared state, and each public
 * function holds its mutex throughout, so lines from different threads do not mix.
 */
#include "platform/Log.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace kestrio::log {

namespace {
struct State {
  std::mutex mutex;
  FILE* file = nullptr;
  Level minLevel = Level::Info;
  bool toStderr = true;
  bool capture = false;
  std::string captured;
};
State& S() {
  // Built on first use, so logging also works from another file's static initialisers.
  static State s;
  return s;
}
const char* Tag(Level l) {
  switch (l) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
  }
  return "?";
}
}  // namespace

void OpenFile(const std::string& path) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  std::error_code ec;
  // Replaces any older ".1" file. If the rename fails, the error stays in ec and the open below
  // appends to the old log.
  if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, path + ".1", ec);
  s.file = std::fopen(path.c_str(), "a");
  // Prints directly because Write() would lock the mutex already held here.
  if (!s.file && s.toStderr) std::fprintf(stderr, "[warning] cannot open log file %s\n", path.c_str());
}

void CloseFile() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void SetMinLevel(Level level) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.minLevel = level;
}

void SetStderr(bool on) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.toStderr = on;
}

void Write(Level level, std::string_view message) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // Capture comes before the level filter, so it also receives lines below minLevel.
  if (s.capture) {
    s.captured.append("[").append(Tag(level)).append("] ").append(message).append("\n");
  }
  if (level < s.minLevel) return;
  // A string_view need not end in a zero byte, so the length is passed as the precision, which
  // must be an int.
  int n = static_cast<int>(message.size());
  if (s.toStderr) std::fprintf(stderr, "[%s] %.*s\n", Tag(level), n, message.data());
  if (s.file) {
    std::fprintf(s.file, "[%s] %.*s\n", Tag(level), n, message.data());
    // Flushing each line keeps it if the process dies later.
    std::fflush(s.file);
  }
}

void CaptureForTests(bool on) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.capture = on;
  s.captured.clear();
}

std::string TakeCaptured() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  std::string out;
  out.swap(s.captured);
  return out;
}

}  // namespace kestrio::log
