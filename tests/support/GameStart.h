#pragma once
// Starts the persistent managers the way the app does, over a given store,
// so tests can look at what a first (or later) start reads and writes.
#include <cstdint>
#include <memory>

#include "data/Catalogue.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "scenes/PersistentObjects.h"

namespace kestrio::test {

// The shipped catalogue cut down to the first bikes and missions.
inline Catalogue ShippedCatalogue(std::size_t bikes = 1000, std::size_t missions = 1000) {
  Catalogue c = LoadCatalogue().value();
  if (c.bikeUI.size() > bikes) c.bikeUI.resize(bikes);
  if (c.missionList.size() > missions) c.missionList.resize(missions);
  return c;
}

// One run of the game: engine, persistent objects, one frame so every
// first-enable step has run. The destructor quits like the app does.
class GameStart {
 public:
  static constexpr int kMemoryMB = 4096;

  explicit GameStart(KeyValueStore& store, const Catalogue& catalogue = ShippedCatalogue(),
                     int systemMemoryMB = kMemoryMB, uint64_t seed = 1, bool playerThere = false) {
    EngineConfig config;
    config.seed = seed;
    config.scripted = playerThere;  // someone answers dialogs and adverts, as in a window
    engine_ = std::make_unique<Engine>(config);
    engine_->SetStore(&store);
    engine_->device().systemMemoryMB = systemMemoryMB;
    CreateBaseManager(*engine_, catalogue);
    engine_->Step(1.0f / 60.0f);
  }
  ~GameStart() {
    engine_->Quit();
    engine_.reset();
  }
  GameStart(const GameStart&) = delete;
  GameStart& operator=(const GameStart&) = delete;

  Engine& engine() { return *engine_; }
  void Frame() { engine_->Step(1.0f / 60.0f); }

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace kestrio::test
