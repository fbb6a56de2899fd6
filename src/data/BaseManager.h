#pragma once
// The player profile for the whole run. Lives on the persistent object
// "BaseManager" together with BikeManager and MissionManager.
#include "data/UserStats.h"
#include "platform/Engine.h"

namespace kestrio {

class BaseManager : public ComponentOf<BaseManager>, public SingleInstance<BaseManager> {
 public:
  static constexpr const char* kObjectName = "BaseManager";
  static constexpr const char* kKey = "save";

  UserStats stats;

  // Writes stats under "save" and commits.
  void Save();

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnAppQuit() override;
  void OnDestroyed() override;

 private:
  bool duplicate_ = false;
};

}  // namespace kestrio
