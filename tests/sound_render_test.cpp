// The race heard: rendered offline into a WAV and measured, in-process and
// through the kestrio binary's --audio-out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "data/SettingsManager.h"
#include "platform/Audio.h"
#include "platform/WavFile.h"
#include "presentation/BikeEngineSound.h"
#include "presentation/CameraAmbience.h"
#include "app/AudioOut.h"
#include "support/AudioAnalysis.h"
#include "support/RaceFixture.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

using test::RaceFixture;

// The output is installed before the race starts, and only Ride advances the audio, adding the
// same step to t. So t is also the position in the WAV, in seconds, and tests note it down to
// choose the stretches they measure.
class RaceRender : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.File("race.wav");
    std::string error;
    if (!AudioSystem::Install({AudioOutput::File, path}, &error)) GTEST_SKIP() << error;
    race.missionRecord(0).targetDistance = 100;
    race.missionRecord(0).timeCounter = 1000;
    race.ux().accrt = true;
    race.StartRace(0);
    es = race.bike().gameObject().GetComponent<BikeEngineSound>();
    ASSERT_NE(es, nullptr);
    camera = race.engine().FindWithTag("MainCamera");
    ASSERT_NE(camera, nullptr);
    // The engine and the effects alone: the ambience bed would mask the measure.
    camera->GetComponent<CameraAmbience>()->SetEnabled(false);
    camera->GetComponent<AudioSource>()->mute = true;
  }
  // Runs even when SetUp skipped or failed, so the file output never outlives its test.
  void TearDown() override { AudioSystem::Shutdown(); }

  // Frames with the camera held just behind the bike, as the chase camera holds it.
  void Ride(double seconds, float revs = -1) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 0.8 seconds gives 48 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
      // Set again before each frame because the bike's own update may change the speed. A negative
      // revs leaves the speed alone, as the ride after the crash needs.
      if (revs >= 0) race.bike().curSpeed = race.bike().maxSpeed * revs;
      race.Frame();
      // Placed once the race has moved the bike and before the audio frame, so the distance
      // between them is the same in each rendered frame and loudness does not vary with it.
      camera->transform().SetPosition(race.bike().transform().position() + Vec3(0, 2, -4));
      AudioOut::Frame(RaceFixture::kFrame);
      t += RaceFixture::kFrame;
    }
  }
  wav::Pcm Finish() { return test::FinishRender(path); }

  test::TempDir dir;
  std::string path;
  RaceFixture race;
  BikeEngineSound* es = nullptr;
  GameObject* camera = nullptr;
  double t = 0;
};

TEST_F(RaceRender, TheEngineGetsLouderWithTheRevsAndTheCrashStandsOut) {
  es->singleGear = true;  // hold the revs through the speed
  Ride(1.0, 0.15f);
  // Leaves out the first 0.2 seconds of the ride, so the low stretch runs from 0.2 to 1.0. The
  // high one follows half a second of settling, from 1.5 to 2.3, where the crash begins.
  const double lowFrom = t - 0.8;
  Ride(0.5, 0.9f);
  const double highFrom = t;
  Ride(0.8, 0.9f);
  const double crashAt = t;
  race.bike().StartCrash();
  Ride(1.0);
  const wav::Pcm pcm = Finish();

  const double low = test::Rms(test::Channel(pcm, 0, lowFrom, lowFrom + 0.8));
  const double high = test::Rms(test::Channel(pcm, 0, highFrom, highFrom + 0.8));
  // A floor for the quiet stretch, as the ratio below would mean little against near silence.
  EXPECT_GT(low, 0.01);
  EXPECT_GT(high, low * 1.3) << "low " << low << " high " << high;

  // Peaks here rather than RMS: a crash is a short burst that averaging would flatten.
  const double before = test::Peak(test::Channel(pcm, 0, crashAt - 0.5, crashAt));
  const double crash = test::Peak(test::Channel(pcm, 0, crashAt, crashAt + 0.3));
  EXPECT_GT(crash, 0.3);
  EXPECT_GT(crash, before * 1.5) << "before " << before << " crash " << crash;
  // The engine is gone once the crash has died down.
  EXPECT_LT(test::Rms(test::Channel(pcm, 0, crashAt + 0.9, crashAt + 1.0)), high * 0.5);
}

// ---- Through the binary ----

struct BinaryRun {
  int status = -1;
  std::string output;
  // Stays negative when the output holds no run_seconds, which fails the length check in the test.
  double runSeconds = -1;
};

// Standard error is merged into the output, so error messages can be searched for as well. The
// paths stand in single quotes and must not contain one.
BinaryRun RunRace(const std::string& dataDir, const std::string& wavPath, int seed) {
  BinaryRun r;
  r.status = test::RunCommand(std::string("'") + KESTRIO_BINARY + "' --headless --data-dir '" + dataDir +
                                  "' --race 1 --autopilot --seconds 20 --seed " + std::to_string(seed) +
                                  " --audio-out '" + wavPath + "' 2>&1",
                              &r.output);
  std::smatch m;
  if (std::regex_search(r.output, m, std::regex("\"run_seconds\":([0-9.]+)"))) r.runSeconds = std::stod(m[1]);
  return r;
}

// The dot stops at a line end, so this is the rest of the line from the outcome on, or empty if
// there is none.
std::string Summary(const std::string& output) {
  std::smatch m;
  return std::regex_search(output, m, std::regex("\\{\"outcome\".*")) ? m.str() : std::string();
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AudioOutBinary, AHeadlessRaceRendersItsWholeLengthAndTheSameSeedGivesTheSameFile) {
  test::TempDir a, b;
  const BinaryRun first = RunRace(a.path(), a.File("race.wav"), 11);
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_GT(first.runSeconds, 5) << first.output;

  wav::Pcm pcm;
  std::string error;
  ASSERT_TRUE(wav::ReadFile(a.File("race.wav"), pcm, &error)) << error;
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.sampleRate, 44100);
  // 735 samples are one frame at 60 per second (44100 / 60).
  EXPECT_NEAR(static_cast<double>(pcm.frames()), first.runSeconds * 44100, 735);
  const auto left = test::Channel(pcm, 0, 0, first.runSeconds);
  EXPECT_GT(test::Rms(left), 0.005);
  EXPECT_GT(test::Peak(left), 0.1);
  EXPECT_GT(test::Rms(test::Channel(pcm, 0, 0.2, 1.2)), 0.005);  // the engine from the start

  // A data directory of its own keeps anything the first run stored from affecting this one.
  const BinaryRun second = RunRace(b.path(), b.File("race.wav"), 11);
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(Summary(second.output), Summary(first.output));
  // Two missing summaries would also compare equal.
  EXPECT_FALSE(Summary(first.output).empty());
  // Compared inside EXPECT_TRUE so that a mismatch does not print both files.
  EXPECT_TRUE(Bytes(a.File("race.wav")) == Bytes(b.File("race.wav"))) << "renders of the same seed differ";
}

TEST(AudioOutBinary, AFileThatCannotBeWrittenFailsTheRun) {
  // A file that cannot be opened, and one whose writes fail (a full disk):
  // the latter once ended with status 0.
  for (const char* target : {"no/such/folder/race.wav", "/dev/full"}) {
    SCOPED_TRACE(target);
    test::TempDir d;
    const std::string file = target[0] == '/' ? std::string(target) : d.File(target);
    const BinaryRun r = RunRace(d.path(), file, 1);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write the sound to " + file), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace kestrio
