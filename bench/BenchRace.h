#pragma once
// The race the simulation benchmarks measure: an autopilot Endless race whose
// continues are accepted, on an in-memory store, under a fixed seed. Start it
// with StartHeadlessRace(opts, *engine) after adjusting opts.
#include <cstdint>
#include <memory>

#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "app/CommandLine.h"

namespace kestrio {

struct BenchRace {
  explicit BenchRace(uint64_t seed) : store(KeyValueStore::Open(":memory:")) {
    EngineConfig config;
    config.seed = seed;
    engine = std::make_unique<Engine>(config);
    engine->SetStore(store.get());
    opts.endless = true;
    opts.autopilot = true;
    opts.continueAnswer = ContinueAnswer::Accept;
  }

  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<Engine> engine;  // after the store: it goes first
  Options opts;
};

}  // namespace kestrio
