#pragma once
// Log lines go to stderr and, once a data directory is known, to kestrio.log in it.
#include <string>
#include <string_view>

namespace kestrio::log {

enum class Level { Debug, Info, Warning, Error };

void OpenFile(const std::string& path);  // appends; keeps the previous run's file as kestrio.log.1
void CloseFile();
void SetMinLevel(Level level);
void SetStderr(bool on);                 // headless tests turn stderr output down
void Write(Level level, std::string_view message);

inline void Debug(std::string_view m) { Write(Level::Debug, m); }
inline void Info(std::string_view m) { Write(Level::Info, m); }
inline void Warn(std::string_view m) { Write(Level::Warning, m); }
inline void Error(std::string_view m) { Write(Level::Error, m); }

// Tests read back what was logged.
void CaptureForTests(bool on);
std::string TakeCaptured();

}  // namespace kestrio::log
