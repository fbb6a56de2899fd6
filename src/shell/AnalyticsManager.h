#pragma once
// Stand-in for the analytics events: its own issue sends them to the
// service. Until then the events are recorded.
#include "platform/Engine.h"

namespace kestrio {

class AnalyticsManager : public ComponentOf<AnalyticsManager>, public SingleInstance<AnalyticsManager> {
 public:
  static AnalyticsManager* instance() { return Instance(); }

  int endlessStarted = 0, levelStarted = 0, levelCompleted = 0, levelFailed = 0;
  int lastLevel = 0;  // the level of the latest level event

  void EndlessStarted() { ++endlessStarted; }
  void LevelStarted(int level) { ++levelStarted; lastLevel = level; }
  void LevelCompleted(int level) { ++levelCompleted; lastLevel = level; }
  void LevelFailed(int level) { ++levelFailed; lastLevel = level; }

  void OnCreate() override { duplicate_ = !ClaimInstance(this); }
  void OnDestroyed() override { ReleaseInstance(this); }

 private:
  bool duplicate_ = false;
};

}  // namespace kestrio
