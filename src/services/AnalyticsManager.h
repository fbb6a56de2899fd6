#pragma once
// Reports race starts and results to the local analytics service. Lives for
// the whole run; its start-up check runs once per launch. Collection follows
// the player's consent and the settings' analytics switch: without either,
// the service keeps nothing.
#include <string>
#include <string_view>

#include "platform/AnalyticsService.h"
#include "platform/Engine.h"

namespace kestrio {

class AnalyticsManager : public ComponentOf<AnalyticsManager>, public SingleInstance<AnalyticsManager> {
 public:
  static AnalyticsManager* instance() { return Instance(); }
  static constexpr const char* kSignUpMethod = "Test";
  static constexpr const char* kUserId = "user_510";

  AnalyticsStatus dependencyStatus = AnalyticsStatus::UnavailablePending;
  bool analyticsInitialized = false;

  void LevelStarted(int level);
  void EndlessStarted();
  void LevelCompleted(int level);
  void LevelFailed(int level);  // "endless_fail" in the Endless mode
  void LevelRetry(std::string_view levelName);
  void EventsLog(std::string_view parameter);
  // One daily road ride: its date, score, distance and whether it is the day's new best.
  void DailyResult(std::string_view date, int score, float distanceKm, bool best);

  // "level_4" for mission 4.
  static std::string LevelName(int level);
  // Consent given and the settings' switch on. The settings popup calls
  // RefreshCollection after its switch changes.
  static bool CollectionAllowed();
  void RefreshCollection();

  AnalyticsService* service() const { return service_; }

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnAppQuit() override;
  void OnDestroyed() override;

 private:
  void OnDependencies(AnalyticsStatus status);
  AnalyticsService* service_ = nullptr;
  bool duplicate_ = false;
};

}  // namespace kestrio
