// A race heard through the offline file output allocates nothing per frame:
// the engine layers, shifts, whooshes, crashes and the rendering itself.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/AudioSystem.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "presentation/AudioManager.h"
#include "presentation/BikeEngineSound.h"
#include "race/Autopilot.h"
#include "race/BikeController.h"
#include "race/GameManager.h"
#include "shell/AudioOut.h"
#include "shell/CommandLine.h"
#include "shell/HeadlessRace.h"
#include "support/TestSupport.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t n, std::align_val_t a) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try { return Allocate(n); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try { return Allocate(n); } catch (...) { return nullptr; }
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace kestrio {
namespace {

TEST(SoundAllocations, AnEndlessRaceRenderedToAFileAllocatesNothingPerFrame) {
  log::SetStderr(false);
  test::TempDir dir;
  auto store = KeyValueStore::Open(":memory:");
  EngineConfig config;
  config.seed = 7;
  Engine engine(config);
  engine.SetStore(store.get());

  Options opts;
  opts.endless = true;
  opts.autopilot = true;
  opts.continueAnswer = ContinueAnswer::Accept;
  opts.audioOut = dir.File("race.wav");
  ASSERT_EQ(StartHeadlessRace(opts, engine), 0);
  std::string error;
  if (!AudioOut::Begin(opts, AudioOut::Mode::Headless, &error)) GTEST_SKIP() << error;
  auto frame = [&] {
    engine.Step(1.0f / 60.0f);
    AudioOut::Frame(engine.time().unscaledDeltaTime);
  };
  for (int i = 0; i < 60 * 15; ++i) frame();  // past the banner and the first spawns

  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(gm->bikeController, nullptr);
  const BikeEngineSound* es = gm->bikeController->gameObject().GetComponent<BikeEngineSound>();
  ASSERT_NE(es, nullptr);
  const AudioManager* am = AudioManager::Instance();
  ASSERT_NE(am, nullptr);
  // Slips more often than a good rider, so the counted stretch surely has crashes.
  Autopilot* pilot = gm->gameObject().GetComponent<Autopilot>();
  ASSERT_NE(pilot, nullptr);
  pilot->mistakeChance = 0.01f;
  const int crashes = am->crashCount, whooshes = am->overtakeCount, shifts = es->shiftSoundsPlayed();

  allocations = 0;
  counting = true;
  for (int i = 0; i < 6000; ++i) frame();
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  // The stretch must have played the sounds that change during a race.
  EXPECT_GT(am->crashCount, crashes);
  EXPECT_GT(am->overtakeCount, whooshes);
  EXPECT_GT(es->shiftSoundsPlayed(), shifts);
  EXPECT_GT(AudioSystem::Current().framesRendered(), 6000u * 735);
  AudioOut::End();
  engine.Quit();
}

}  // namespace
}  // namespace kestrio
