#pragma once
// The "Persistent" scene: the run-long objects. "BaseManager" and the other
// persistent managers, the loading screen and its popups (PopupManager, laid
// out from assets/shell/loading.json and popups.json), the advert manager
// with the ad service, and the analytics and reminder managers. Everything in
// it survives later scene changes; the loading screen then loads the first scene.
#include <string>

#include "platform/AdService.h"
#include "services/Services.h"

namespace kestrio {

class Engine;

// The layout assets the scene builds.
constexpr const char* kLoadingLayout = "shell/loading.json";
constexpr const char* kPopupsLayout = "shell/popups.json";

struct PersistentSceneOptions {
  AdFill ads = AdFill::Ok;               // the ad service's fill
  std::string startScene = "MainMenu";   // what the loading screen loads first
  Services* services = nullptr;          // when given, receives the run's services once they are built
};

void RegisterPersistentScene(Engine& engine, PersistentSceneOptions options = {});
// The scene's objects, built into the current scene (the registered builder calls this).
void BuildPersistentScene(Engine& engine, const PersistentSceneOptions& options);

}  // namespace kestrio
