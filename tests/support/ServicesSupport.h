#pragma once
// What the analytics and reminder managers handed to their services, read back.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/AnalyticsService.h"
#include "platform/NotificationService.h"
#include "services/AnalyticsManager.h"
#include "services/NotificationManager.h"

namespace kestrio::test {

// The event log's rows, oldest first, once the service has answered and written.
inline std::vector<AnalyticsRecord> AnalyticsRows() {
  AnalyticsManager* a = AnalyticsManager::Instance();
  return a && a->service() ? a->service()->Events() : std::vector<AnalyticsRecord>{};
}

inline std::vector<std::string> AnalyticsNames() {
  std::vector<std::string> names;
  for (const AnalyticsRecord& r : AnalyticsRows()) names.push_back(r.name);
  return names;
}

inline std::vector<PendingNotification> PendingReminders(const char* channel = nullptr) {
  std::vector<PendingNotification> out;
  NotificationManager* n = NotificationManager::Instance();
  if (!n || !n->service()) return out;
  for (PendingNotification& p : n->service()->Pending())
    if (!channel || p.channel == channel) out.push_back(std::move(p));
  return out;
}

// The ways a service's own file can be unusable: what is made at its path.
using ServiceFileDamage = std::pair<const char*, std::function<void(const std::string& path)>>;
inline std::vector<ServiceFileDamage> DamagedServiceFiles() {
  return {
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"not a database", [](const std::string& p) { std::ofstream(p) << std::string(8192, 'Z'); }},
      {"another program's database",
       [](const std::string& p) {
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE accounts (name TEXT)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
}

inline int FilesStartingWith(const std::string& dir, const std::string& prefix) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.path().filename().string().rfind(prefix, 0) == 0;
  return n;
}

}  // namespace kestrio::test
