#pragma once
// The run-long services, as a scene set-up hands them to what it builds
// (the race manager, the race HUD). Any of them may be missing.
#include "platform/Engine.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/NotificationManager.h"
#include "services/PopupManager.h"

namespace kestrio {

struct Services {
  AdsManager* ads = nullptr;
  AnalyticsManager* analytics = nullptr;
  NotificationManager* notifications = nullptr;
  PopupManager* popups = nullptr;

  // Looked up on the objects: inside a scene build new managers have not claimed their instance yet.
  static Services Find(const Engine& engine) {
    return {engine.FindComponent<AdsManager>(), engine.FindComponent<AnalyticsManager>(),
            engine.FindComponent<NotificationManager>(), engine.FindComponent<PopupManager>()};
  }
};

}  // namespace kestrio
