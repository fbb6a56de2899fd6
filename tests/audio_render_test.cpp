// The file output: what sources actually sound like, rendered offline through
// the loopback device and measured in the written WAV.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/WavFile.h"
#include "support/AudioAnalysis.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

// Each test starts with a fresh file output on out.wav and measures what was written. Members are
// destroyed in reverse order, so the engine and its sources go before the sine clip they point to,
// and the temporary directory goes last.
class AudioRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { Open("out.wav"); }
  void TearDown() override { AudioSystem::Shutdown(); }

  // Also called in mid-test to switch to another file; path then follows, so Finish reads the
  // newest one. GTEST_SKIP returns from this helper only, but when reached through SetUp it still
  // keeps the test body from running.
  void Open(const std::string& name) {
    path = dir.File(name);
    std::string error;
    if (!AudioSystem::Install({AudioOutput::File, path}, &error))
      GTEST_SKIP() << "offline audio rendering unavailable: " << error;
  }
  // The source keeps a bare pointer, so the clip must outlive its use. Null is allowed for sources
  // that play one-shots only.
  AudioSource& MakeSource(const AudioClip* c, Vec3 at = {0, 0, 0}) {
    GameObject& o = engine.CreateObject("speaker");
    o.transform().SetPosition(at);
    AudioSource& s = o.AddComponent<AudioSource>();
    s.clip = c;
    return s;
  }
  // Tests change a source's fields and then call this: Update runs first so that the changes are
  // in force for the span rendered next.
  void Run(double seconds) {
    AudioSystem::Current().Update();
    AudioSystem::Current().Advance(seconds);
  }
  wav::Pcm Finish() { return test::FinishRender(path); }

  test::TempDir dir;
  std::string path;
  std::unique_ptr<AudioClip> sine = test::SineClip(441, 1.0);
  Engine engine;
};

TEST_F(AudioRenderTest, OneSecondIsExactly44100StereoFramesWithSound) {
  AudioSource& s = MakeSource(sine.get());
  s.Play();
  Run(1.0);
  wav::Pcm pcm = Finish();
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.sampleRate, 44100);
  EXPECT_EQ(pcm.format, wav::SampleFormat::Int16);
  EXPECT_EQ(pcm.frames(), 44100u);
  EXPECT_GT(test::Rms(test::Channel(pcm, 0, 0, 1)), 0.1);

  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A 44-byte header, then 44100 frames of two 16-bit samples, 4 bytes each: 176444 bytes in all.
  ASSERT_EQ(bytes.size(), 44u + 44100 * 4);
  // The size is little-endian and leaves out the first 8 bytes of the file. The top byte is
  // widened to unsigned before the shift, because shifting it as an int could reach the sign bit.
  uint32_t riff = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24;
  EXPECT_EQ(riff, bytes.size() - 8);
}

// Both loops last 10 seconds and must give 441000 frames each. If a step dropped its fraction, a
// 1/7 s step that computes to just under 6300 frames would lose one each time.
TEST_F(AudioRenderTest, FrameSizedStepsCarryTheirFractions) {
  for (int i = 0; i < 600; ++i) AudioSystem::Current().Advance(1.0 / 60);  // 735 frames each
  for (int i = 0; i < 70; ++i) AudioSystem::Current().Advance(1.0 / 7);    // 6300 frames each, inexact in binary
  EXPECT_EQ(AudioSystem::Current().framesRendered(), 441000u + 441000u);
  EXPECT_EQ(Finish().frames(), 882000u);
}

TEST_F(AudioRenderTest, InterruptedRunLeavesAReadableFile) {
  AudioSource& s = MakeSource(sine.get());
  s.loop = true;
  s.Play();
  Run(1.5);  // no Shutdown: the header has been refreshed along the way
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 44u);
  // Bytes 40 to 43 hold the size of the sample data. 1.5 s is 66150 frames of 4 bytes, so a header
  // left at its opening value would fail here.
  uint32_t data = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | uint32_t(bytes[43]) << 24;
  EXPECT_EQ(data, 66150u * 4);
  wav::Pcm pcm;
  ASSERT_TRUE(wav::Decode(bytes.data(), bytes.size(), pcm, nullptr));
  EXPECT_EQ(pcm.frames(), 66150u);
}

TEST_F(AudioRenderTest, PitchTwoDoublesTheFrequency) {
  AudioSource& s = MakeSource(sine.get());
  s.loop = true;
  s.Play();
  Run(0.5);
  s.pitch = 2;
  Run(0.5);
  wav::Pcm pcm = Finish();
  // Each window starts 0.05 s after a change and ends 0.05 s before the next, which keeps the
  // transition out of the count.
  EXPECT_NEAR(test::ZeroCrossingHz(test::Channel(pcm, 0, 0.05, 0.45), 44100), 441, 5);
  EXPECT_NEAR(test::ZeroCrossingHz(test::Channel(pcm, 0, 0.55, 0.95), 44100), 882, 8);
  EXPECT_NEAR(s.time(), 0.5f, 1e-4f);  // 0.5 s of clip, then 1 s more in 0.5 s: 1.5 wraps to 0.5
}

TEST_F(AudioRenderTest, StereoPanPutsTheEnergyOnOneSide) {
  AudioSource& s = MakeSource(sine.get());
  s.loop = true;
  s.panStereo = -1;
  s.Play();
  Run(0.5);
  s.panStereo = 1;
  Run(0.5);
  s.panStereo = 0;
  Run(0.5);
  wav::Pcm pcm = Finish();
  // Index 0 is the left channel and 1 the right; the three pairs cover hard left, hard right and
  // centre in turn. The silent side is held to 5 percent of the loud one, and centre must give
  // equal levels.
  double l1 = test::Rms(test::Channel(pcm, 0, 0.05, 0.5)), r1 = test::Rms(test::Channel(pcm, 1, 0.05, 0.5));
  double l2 = test::Rms(test::Channel(pcm, 0, 0.55, 1.0)), r2 = test::Rms(test::Channel(pcm, 1, 0.55, 1.0));
  double l3 = test::Rms(test::Channel(pcm, 0, 1.05, 1.5)), r3 = test::Rms(test::Channel(pcm, 1, 1.05, 1.5));
  EXPECT_GT(l1, 0.1);
  EXPECT_LT(r1, l1 * 0.05);
  EXPECT_GT(r2, 0.1);
  EXPECT_LT(l2, r2 * 0.05);
  EXPECT_NEAR(l3 / r3, 1.0, 0.05);
}

TEST_F(AudioRenderTest, OverlappingOneShotsBothSound) {
  auto low = test::SineClip(300, 0.6, 0.4f), high = test::SineClip(700, 0.6, 0.4f);
  // The source has no clip of its own: one-shots bring theirs, and the second must not cut off the
  // first.
  AudioSource& s = MakeSource(nullptr);
  s.PlayOneShot(low.get());
  Run(0.25);
  s.PlayOneShot(high.get(), 0.5f);
  Run(0.25);
  Run(0.5);
  wav::Pcm pcm = Finish();
  // The low tone lasts from 0 to 0.6 s and the high one from 0.25 to 0.85 s, so they overlap here,
  // only the high one is left at 0.65 to 0.8 s, and nothing after 0.9 s.
  auto both = test::Channel(pcm, 0, 0.3, 0.5);
  double lowLevel = test::ToneLevel(both, 300, 44100), highLevel = test::ToneLevel(both, 700, 44100);
  EXPECT_GT(lowLevel, 0.05);
  EXPECT_NEAR(highLevel / lowLevel, 0.5, 0.1);  // the volume scale applies
  auto lateHigh = test::Channel(pcm, 0, 0.65, 0.8);  // the first has ended, the second rings on
  EXPECT_LT(test::ToneLevel(lateHigh, 300, 44100), 0.01);
  EXPECT_GT(test::ToneLevel(lateHigh, 700, 44100), 0.03);
  EXPECT_LT(test::Rms(test::Channel(pcm, 0, 0.9, 1.0)), 1e-4);
}

TEST_F(AudioRenderTest, LoopKeepsSoundingAndStopSilencesAtOnce) {
  AudioSource& s = MakeSource(sine.get());
  s.loop = true;
  s.Play();
  Run(1.5);
  EXPECT_NEAR(s.time(), 0.5f, 1e-4f);
  s.Stop();
  Run(0.5);
  wav::Pcm pcm = Finish();
  EXPECT_GT(test::Rms(test::Channel(pcm, 0, 1.05, 1.45)), 0.1);  // past the clip's end, still there
  // Exact zero, not merely quiet: a stopped source may leave no tail beyond the first 10 ms.
  EXPECT_EQ(test::Peak(test::Channel(pcm, 0, 1.51, 2.0)), 0.0);
  EXPECT_EQ(test::Peak(test::Channel(pcm, 1, 1.51, 2.0)), 0.0);
}

TEST_F(AudioRenderTest, SeeksPausesAndDisablingAreHeard) {
  // First half 300 Hz, second half 700 Hz: what is heard tells the position.
  std::vector<float> pcm(44100);
  // Half a second holds 150 whole cycles of 300 Hz and 350 of 700 Hz, so the switch falls on a
  // zero crossing and makes no click.
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * (i < 22050 ? 300 : 700) * i / 44100.0));
  AudioClip twoTone("two-tone", 1, 44100, std::move(pcm));
  AudioSource& s = MakeSource(&twoTone);
  s.SetTime(0.5f);
  s.Play();
  Run(0.25);  // 0.5 .. 0.75 of the clip
  // Stop rewinds, so the Play after it starts from 0 and not from 0.75; Pause and disabling below
  // keep the position instead.
  s.Stop();
  s.Play();
  Run(0.25);  // 0 .. 0.25
  s.Pause();
  Run(0.25);  // silent
  s.UnPause();
  Run(0.25);  // 0.25 .. 0.5
  s.SetEnabled(false);
  Run(0.25);  // silent
  s.SetEnabled(true);
  Run(0.25);  // 0.5 .. 0.75
  wav::Pcm out = Finish();
  struct Window { double from; const char* heard; };
  const Window windows[] = {{0.0, "high"}, {0.25, "low"}, {0.5, "none"}, {0.75, "low"}, {1.0, "none"}, {1.25, "high"}};
  for (const Window& w : windows) {
    // Trims 0.03 s from both ends of each quarter-second window, so a switch at the border cannot
    // colour the result.
    auto x = test::Channel(out, 0, w.from + 0.03, w.from + 0.22);
    double low = test::ToneLevel(x, 300, 44100), high = test::ToneLevel(x, 700, 44100);
    // A tone counts as heard only when the other is nearly absent, and silence must be exact.
    // Anything else becomes "mixed", which matches no expected value and so fails.
    std::string heard = low > 0.05 && high < 0.01 ? "low" : high > 0.05 && low < 0.01 ? "high" : test::Peak(x) == 0 ? "none" : "mixed";
    EXPECT_EQ(heard, w.heard) << "window at " << w.from << "s: low " << low << ", high " << high;
  }
}

TEST_F(AudioRenderTest, MasterVolumeAndMuteApplyToEverySource) {
  AudioSource& s = MakeSource(sine.get());
  s.loop = true;
  s.Play();
  Run(0.5);
  AudioSystem::Current().SetMasterVolume(0.5f);
  Run(0.5);
  AudioSystem::Current().SetMuted(true);
  Run(0.5);
  AudioSystem::Current().SetMuted(false);
  AudioSystem::Current().SetMasterVolume(1);
  wav::Pcm pcm = Finish();
  // The ratio of two windows of the same sine cancels the clip's own level, leaving only the
  // master volume.
  double full = test::Rms(test::Channel(pcm, 0, 0.1, 0.5)), half = test::Rms(test::Channel(pcm, 0, 0.6, 1.0));
  EXPECT_NEAR(half / full, 0.5, 0.02);
  EXPECT_EQ(test::Peak(test::Channel(pcm, 0, 1.05, 1.5)), 0.0);
}

TEST_F(AudioRenderTest, PositionalSourcesFollowTheListener) {
  GameObject& camera = engine.CreateObject("camera");
  camera.AddComponent<AudioListener>();
  // With spatialBlend 1 the distance and side of the listener decide the gain; only the positions
  // and the rolloff change in the steps below.
  AudioSource& near = MakeSource(sine.get(), {1, 0, 0});  // one metre to the right
  near.spatialBlend = 1;
  near.loop = true;
  near.Play();
  Run(0.5);
  near.transform().SetPosition({4, 0, 0});  // four times the distance: a quarter of the gain
  Run(0.5);
  camera.transform().SetPosition({8, 0, 0});  // now the source is to the listener's left
  Run(0.5);
  near.rolloff = AudioRolloff::Linear;  // 4 m of 1..500: barely quieter than at 1 m
  Run(0.5);
  wav::Pcm pcm = Finish();
  auto rms = [&](int ch, double t) { return test::Rms(test::Channel(pcm, ch, t + 0.05, t + 0.5)); };
  EXPECT_GT(rms(1, 0), 0.1);
  EXPECT_LT(rms(0, 0), rms(1, 0) * 0.05);
  EXPECT_NEAR(rms(1, 0.5) / rms(1, 0), 0.25, 0.02);
  EXPECT_GT(rms(0, 1.0), rms(1, 1.0) * 20);
  // Linear rolloff at 4 m loses (4 - 1) / (500 - 1) = 3/499 of the gain, about 0.994 of the level
  // at 1 m. The source is on the left by now, hence channel 0 against the earlier channel 1.
  EXPECT_NEAR(rms(0, 1.5) / rms(1, 0), 1 - 3.0 / 499, 0.02);
}

// Varies pitch, pan and one-shots from frame to frame, then compares two whole files byte by byte,
// so output that depended on timing or leftover state would show.
TEST_F(AudioRenderTest, SameCallsRenderTheSameBytes) {
  auto render = [&](const std::string& name) {
    AudioSystem::Shutdown();
    Open(name);
    AudioSource& s = MakeSource(sine.get());
    s.loop = true;
    s.Play();
    for (int i = 0; i < 30; ++i) {
      s.pitch = 0.8f + 0.02f * i;
      // Cycles through -0.8, -0.4, 0, 0.4 and 0.8.
      s.panStereo = (i % 5) * 0.4f - 0.8f;
      Run(1.0 / 60);
      if (i % 7 == 0) s.PlayOneShot(sine.get(), 0.3f);
    }
    // The source stays in the shared engine after the lambda returns; left playing, it would carry
    // over into the next render and change its bytes.
    s.Stop();
    // Shutdown comes before the read so that the file is complete.
    AudioSystem::Shutdown();
    std::ifstream in(dir.File(name), std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  auto a = render("a.wav"), b = render("b.wav");
  ASSERT_GT(a.size(), 44u);
  EXPECT_EQ(a, b);
}

TEST_F(AudioRenderTest, PlayingSourcesCarryOverWhenTheOutputChanges) {
  AudioSource& s = MakeSource(sine.get());
  s.loop = true;
  s.Play();
  Run(0.25);
  // The null output makes no sound but still moves the position on: 0.25 s in the file plus 0.25 s
  // here gives 0.5. The source then goes on in the second file without another Play.
  ASSERT_TRUE(AudioSystem::Install({AudioOutput::None}));
  Run(0.25);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5f, 1e-5f);
  Open("second.wav");
  Run(0.5);
  wav::Pcm pcm = Finish();
  EXPECT_GT(test::Rms(test::Channel(pcm, 0, 0.0, 0.5)), 0.1);
}

}  // namespace
}  // namespace kestrio
