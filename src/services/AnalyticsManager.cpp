/*
 * Turns race happenings into named events with parameters for the analytics service. OnFirstEnable
 * finds or adds the service and starts its dependency check; the answer arrives in OnDependencies,
 * which applies the player's choice and sets the user fields. The event methods test only
 * service_, so they do nothing before OnFirstEnable or on a duplicate, and do not wait for
 * analyticsInitialized.
 */
#include "services/AnalyticsManager.h"

#include <cmath>

#include "data/MissionManager.h"
#include "data/PPSaveData.h"
#include "data/SettingsManager.h"
#include "platform/Log.h"

namespace kestrio {

std::string AnalyticsManager::LevelName(int level) { return "level_" + std::to_string(level); }

// Consent must be given, but a missing SettingsManager counts as the switch being on. With consent
// given and prefs.analytics off the result is false.
bool AnalyticsManager::CollectionAllowed() {
  const SettingsManager* settings = SettingsManager::Instance();
  return PPSaveData::getPrivacyPolicyStatus() && (!settings || settings->prefs.analytics);
}

void AnalyticsManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

// A duplicate did not get the claim, so it must not release the instance another manager holds.
void AnalyticsManager::OnDestroyed() {
  if (!duplicate_) ReleaseInstance(this);
}

void AnalyticsManager::OnFirstEnable() {
  if (duplicate_) return;
  service_ = gameObject().GetComponent<AnalyticsService>();
  if (!service_) service_ = &gameObject().AddComponent<AnalyticsService>();
  // Without consent nothing waits for the check: the service drops every event from the start.
  if (!CollectionAllowed()) service_->SetAnalyticsCollectionEnabled(false);
  service_->CheckAndFixDependenciesAsync([this](AnalyticsStatus s) { OnDependencies(s); });
}

void AnalyticsManager::OnAppQuit() {
  // A run shorter than the check: its events wait for the answer, not for a frame that never comes.
  if (!duplicate_ && service_) service_->WaitForAnswer();
}

void AnalyticsManager::OnDependencies(AnalyticsStatus status) {
  dependencyStatus = status;
  // Any other status stops here: the user fields stay unset and analyticsInitialized stays false.
  if (status != AnalyticsStatus::Available) {
    log::Error(std::string("Could not resolve all analytics dependencies: ") + AnalyticsStatusName(status));
    return;
  }
  // Consent or the switch may have changed while the check ran, so both are read again here.
  RefreshCollection();
  service_->SetUserProperty(AnalyticsService::kUserPropertySignUpMethod, kSignUpMethod);
  service_->SetUserId(kUserId);
  analyticsInitialized = true;
}

void AnalyticsManager::RefreshCollection() {
  if (service_) service_->SetAnalyticsCollectionEnabled(CollectionAllowed());
}

void AnalyticsManager::LevelStarted(int level) {
  if (!service_) return;
  service_->LogEvent(AnalyticsService::kEventLevelStart,
                     {{AnalyticsService::kParameterLevel, static_cast<int64_t>(level)},
                      {AnalyticsService::kParameterLevelName, LevelName(level)}});
}

void AnalyticsManager::EndlessStarted() {
  if (service_) service_->LogEvent("endless_start");
}

void AnalyticsManager::LevelCompleted(int level) {
  if (!service_) return;
  service_->LogEvent("level_complete", {{AnalyticsService::kParameterLevel, static_cast<int64_t>(level)},
                                        {AnalyticsService::kParameterLevelName, LevelName(level)}});
}

void AnalyticsManager::LevelFailed(int level) {
  if (!service_) return;
  const MissionManager* missions = MissionManager::Instance();
  // An Endless failure goes out without parameters and the level argument is dropped. With no
  // MissionManager the failure counts as a level's.
  if (missions && missions->_isEndless) {
    service_->LogEvent("endless_fail");
    return;
  }
  service_->LogEvent("level_fail", {{AnalyticsService::kParameterLevel, static_cast<int64_t>(level)},
                                    {AnalyticsService::kParameterLevelName, LevelName(level)}});
}

void AnalyticsManager::LevelRetry(std::string_view levelName) {
  if (service_) service_->LogEvent("level_retry", {{AnalyticsService::kParameterLevelName, levelName}});
}

void AnalyticsManager::EventsLog(std::string_view parameter) {
  if (service_) service_->LogEvent(parameter);
}

void AnalyticsManager::DailyResult(std::string_view date, int score, float distanceKm, bool best) {
  if (!service_) return;
  // Distance is sent in whole metres, rounded to the nearest: 2.3456 km gives 2345.6 and goes out
  // as 2346. The best flag goes as 1 or 0.
  service_->LogEvent("daily_result", {{"date", date},
                                      {"score", static_cast<int64_t>(score)},
                                      {"distance_m", static_cast<int64_t>(std::lround(distanceKm * 1000.0f))},
                                      {"best", static_cast<int64_t>(best ? 1 : 0)}});
}

}  // namespace kestrio
