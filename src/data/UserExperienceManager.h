#pragma once
// The first-time hint flags for the whole run.
#include "data/UX.h"
#include "platform/Engine.h"

namespace kestrio {

class UserExperienceManager : public ComponentOf<UserExperienceManager>,
                              public SingleInstance<UserExperienceManager> {
 public:
  static constexpr const char* kKey = "ux";

  UX ux;

  // Writes ux under "ux" and commits.
  void Save();

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnDestroyed() override;

 private:
  bool duplicate_ = false;
};

}  // namespace kestrio
