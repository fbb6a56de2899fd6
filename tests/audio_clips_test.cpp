// The synthesized clips as the build writes them: present, audible, not
// clipping, free of clicks at the edges and seamless where they loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/AudioClip.h"
#include "support/AudioAnalysis.h"

namespace kestrio {
namespace {

// What one clip must satisfy: its length in seconds has to lie between the two bounds, both
// included, and loop selects the stricter end check and the seam check.
struct ClipCase {
  const char* name;
  bool loop;
  float minSeconds, maxSeconds;
  int channels;
};

const ClipCase kClips[] = {
    {"engine_idle", true, 1, 4, 1},       {"engine_low", true, 1, 4, 1},
    {"engine_mid", true, 1, 4, 1},        {"engine_high", true, 1, 4, 1},
    {"gear_shift", false, 0.1f, 1, 1},    {"crash", false, 0.8f, 3, 1},
    {"mission_fail", false, 1, 3, 1},     {"mission_complete", false, 0.8f, 3, 1},
    {"coin", false, 0.1f, 0.6f, 1},       {"near_pass", false, 0.4f, 1.5f, 1},
    {"timer_warning", true, 0.4f, 2, 1},  {"rail_scrape", true, 1, 4, 1},
    {"ambience", true, 4, 12, 1},         {"ui_click", false, 0.02f, 0.2f, 1},
    {"ui_close", false, 0.05f, 0.4f, 1},  {"ui_select", false, 0.05f, 0.4f, 1},
    {"music", true, 16, 30, 2},
};

// One pass over every channel gathers the peak, the sum of squares and the largest jump between
// neighbouring samples; the level and seam checks then work from these three.
TEST(SynthesizedClips, AreAudibleUnclippedAndCleanAtTheEdges) {
  for (const ClipCase& c : kClips) {
    SCOPED_TRACE(c.name);
    const AudioClip* clip = AudioClip::Load(std::string("Sounds/") + c.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_GE(clip->length(), c.minSeconds);
    EXPECT_LE(clip->length(), c.maxSeconds);

    double peak = 0, sum = 0, maxStep = 0;
    std::size_t n = clip->samples();
    for (int ch = 0; ch < clip->channels(); ++ch)
      for (std::size_t i = 0; i < n; ++i) {
        double v = clip->SampleAt(i, ch);
        peak = std::max(peak, std::fabs(v));
        sum += v * v;
        // Sample 0 has no predecessor inside the clip; its jump from the last sample is the seam,
        // tested separately below.
        if (i > 0) maxStep = std::max(maxStep, std::fabs(v - clip->SampleAt(i - 1, ch)));
      }
    // samples() counts per channel, so the mean divides by samples times channels; stereo music
    // would otherwise read too loud by a factor of the square root of 2.
    double rms = std::sqrt(sum / (n * clip->channels()));
    // A level of -3 dBFS is about 0.708 of full scale, inside the 0.6 to 0.75 window.
    EXPECT_GT(peak, 0.6) << "peak near -3 dBFS";
    EXPECT_LT(peak, 0.75) << "headroom kept, nothing clips";
    EXPECT_GT(rms, 0.02) << "not silent";

    for (int ch = 0; ch < clip->channels(); ++ch) {
      double first = clip->SampleAt(0, ch), last = clip->SampleAt(n - 1, ch);
      EXPECT_LT(std::fabs(first), 0.02) << "starts near zero, channel " << ch;
      // A one-shot stops into silence, so its last sample must be ten times closer to zero than
      // that of a loop, which runs on into its first sample.
      EXPECT_LT(std::fabs(last), c.loop ? 0.02 : 0.002) << "ends near zero, channel " << ch;
      if (c.loop) {
        // Across the seam the wave moves no more than it does anywhere inside.
        EXPECT_LE(std::fabs(first - last), maxStep) << "seam, channel " << ch;
      }
    }
  }
}

TEST(SynthesizedClips, EngineLoopsRiseInPitchWithTheRevRange) {
  const char* ranges[] = {"engine_idle", "engine_low", "engine_mid", "engine_high"};
  // Starting at 0 also makes the first clip fail if no tone is found in the band, since bestHz
  // then stays 0.
  double previous = 0;
  for (const char* name : ranges) {
    const AudioClip* clip = AudioClip::Load(std::string("Sounds/") + name);
    ASSERT_NE(clip, nullptr);
    // Energy-weighted frequency over the firing-rate band.
    std::vector<float> x(clip->samples());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = clip->SampleAt(i, 0);
    double best = 0, bestHz = 0;
    // Sweeps 20 to 399 Hz in steps of 1 and keeps the strongest tone; on a tie the lower frequency
    // stays.
    for (double hz = 20; hz < 400; hz += 1) {
      double level = test::ToneLevel(x, hz, 44100);
      if (level > best) best = level, bestHz = hz;
    }
    EXPECT_GT(bestHz, previous) << name;
    previous = bestHz;
  }
}

}  // namespace
}  // namespace kestrio
