#pragma once
// The career missions for the whole run: builds the collection from the
// catalogue on a fresh install, keeps it in the store afterwards, and provides
// the record the next race uses (a career mission or a fresh Endless record).
#include <string>
#include <vector>

#include "data/CivilDate.h"
#include "data/MissionCollection.h"
#include "platform/Engine.h"

namespace kestrio {

class MissionManager : public ComponentOf<MissionManager>, public SingleInstance<MissionManager> {
 public:
  static constexpr const char* kKey = "mission";
  static constexpr const char* kAssetFolder = "Missions/";

  int curMission = 0;
  int lastMission = 0;
  int nextMission = 0;
  std::vector<std::string> missionList;  // asset names in career order
  // The record the next race uses: the collection's entry at curMission (the
  // same object, so its state is saved) or the Endless record. Never null after Load().
  MissionData* data = nullptr;
  MissionCollection collection;
  bool _isEndless = false;  // not saved
  CivilDate daily;          // an Endless run on that date's daily road (no date: none); not saved

  void Load();
  void Save();

  static MissionData MakeEndless();
  int missionCount() const { return static_cast<int>(collection.mdata.size()); }

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnDestroyed() override;

 private:
  void BuildCollection();

  MissionData endless_;
  MissionData empty_;
  bool duplicate_ = false;
};

}  // namespace kestrio
