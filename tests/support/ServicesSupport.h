#pragma once
// What the analytics and reminder managers handed to their services, read back.
#include <string>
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

}  // namespace kestrio::test
