// Steady-state audio work must not touch the heap: per-frame updates, starting
// and stopping sources and one-shots from the pool, on the null and file outputs.
#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "support/AllocationCounter.h"
#include "support/AudioAnalysis.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

// Sets up 24 sources, warms them up, then returns the number of allocations made during 240 busy
// frames. Everything that may allocate, such as the objects and the vector, comes before the
// counting starts.
long CountFrames(Engine& engine, const AudioClip& loopClip, const AudioClip& shot) {
  GameObject& camera = engine.CreateObject("camera");
  camera.AddComponent<AudioListener>();
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 24; ++i) {
    GameObject& o = engine.CreateObject("speaker");
    o.transform().SetPosition({float(i), 0, 2});
    AudioSource& s = o.AddComponent<AudioSource>();
    s.clip = &loopClip;
    s.loop = i % 2 == 0;
    // Cycles through 0, 0.5 and 1. Together with the alternating loop flag, six sources in a row
    // cover every pairing.
    s.spatialBlend = (i % 3) * 0.5f;
    sources.push_back(&s);
  }
  AudioSystem& audio = AudioSystem::Current();
  // One uncounted frame with all sources playing lets first-use allocations happen before the
  // count.
  for (AudioSource* s : sources) s->Play();
  audio.Update();
  audio.Advance(1.0 / 60);

  test::StartCountingAllocations();
  for (int frame = 0; frame < 240; ++frame) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      AudioSource& s = *sources[i];
      s.volume = 0.5f + 0.5f * ((frame + i) % 10) / 10.0f;
      s.pitch = 0.7f + 0.01f * (frame % 50);
      s.panStereo = ((frame + i) % 3) - 1.0f;
      s.transform().SetPosition({float(frame % 7), 0, float(i)});
      // Adding i staggers the sources, and each gets every one of these calls at least six times
      // in 240 frames. At frame 0 source 0 gets them all in a row, from Play to PlayOneShot.
      if ((frame + i) % 17 == 0) s.Play();
      if ((frame + i) % 23 == 0) s.Stop();
      if ((frame + i) % 29 == 0) s.SetTime(0.3f);
      if ((frame + i) % 31 == 0) s.Pause();
      if ((frame + i) % 37 == 0) s.UnPause();
      // Four or five sources start a one-shot in each frame, which keeps the pool busy.
      if ((frame + i) % 5 == 0) s.PlayOneShot(&shot, 0.7f);
    }
    camera.transform().SetPosition({0, 0, float(frame) * 0.1f});
    audio.Update();
    audio.Advance(1.0 / 60);
  }
  return test::StopCountingAllocations();
}

TEST(AudioAllocation, SteadyStateFramesDoNotAllocate) {
  // Declared outside both blocks because the sources hold plain pointers to the clips, which must
  // outlive each engine.
  auto loopClip = test::SineClip(220, 1.0), shot = test::SineClip(880, 0.2);
  {
    Engine engine;
    ASSERT_TRUE(AudioSystem::Install({AudioOutput::None}));
    EXPECT_EQ(CountFrames(engine, *loopClip, *shot), 0) << "null output";
  }
  test::TempDir dir;
  std::string error;
  if (!AudioSystem::Install({AudioOutput::File, dir.File("alloc.wav")}, &error))
    GTEST_SKIP() << "offline audio rendering unavailable: " << error;
  {
    Engine engine;
    EXPECT_EQ(CountFrames(engine, *loopClip, *shot), 0) << "file output";
  }
  AudioSystem::Shutdown();
}

}  // namespace
}  // namespace kestrio
