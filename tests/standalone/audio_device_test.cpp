// The real-time device output, opened on OpenAL Soft's silent driver so it
// runs without sound hardware. A process of its own: the driver choice is
// read once, when the library first starts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "support/AudioAnalysis.h"

namespace kestrio {
namespace {

TEST(AudioDevice, OpensPlaysAndCarriesSourcesBackToTheNullOutput) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  auto clip = test::SineClip(440, 1.0);
  Engine engine;
  AudioSource& s = engine.CreateObject("speaker").AddComponent<AudioSource>();
  s.clip = clip.get();
  s.loop = true;
  std::string error;
  if (!AudioSystem::Install({AudioOutput::Device}, &error)) GTEST_SKIP() << "no OpenAL device: " << error;
  EXPECT_EQ(AudioSystem::Current().output(), AudioOutput::Device);
  s.Play();
  s.PlayOneShot(clip.get());
  for (int i = 0; i < 30; ++i) {
    s.pitch = 1 + 0.01f * i;
    AudioSystem::Current().Update();
    AudioSystem::Current().Advance(1.0 / 60);
  }
  EXPECT_TRUE(s.isPlaying());
  EXPECT_GT(s.time(), 0.5f);
  AudioSystem::Shutdown();
  EXPECT_EQ(AudioSystem::Current().output(), AudioOutput::None);
  EXPECT_TRUE(s.isPlaying());
}

}  // namespace
}  // namespace kestrio
