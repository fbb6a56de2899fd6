// Playback state on the null output: what the game logic sees without a device.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/WavFile.h"
#include "app/AudioOut.h"
#include "app/CommandLine.h"
#include "support/AudioAnalysis.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

// Installs the audio system without an output device for each test, and Run moves playback on by a
// chosen number of seconds. The test framework calls TearDown before it destroys the members, so
// the clip and the engine still exist during Shutdown.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(AudioSystem::Install({AudioOutput::None})); }
  void TearDown() override { AudioSystem::Shutdown(); }

  AudioSource& MakeSource(const char* name = "speaker") {
    GameObject& o = engine.CreateObject(name);
    AudioSource& s = o.AddComponent<AudioSource>();
    s.clip = clip.get();
    return s;
  }
  // A pitch or a clip set just before Run already counts in that same Run, and the tests below
  // rely on it.
  void Run(double seconds) {
    AudioSystem::Current().Update();
    AudioSystem::Current().Advance(seconds);
  }

  std::unique_ptr<AudioClip> clip = test::SineClip(440, 1.0);  // outlives the engine below
  Engine engine;
};

TEST_F(AudioSourceTest, TimeAdvancesWithPitchAndANonLoopingClipEnds) {
  AudioSource& s = MakeSource();
  EXPECT_FALSE(s.isPlaying());
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  Run(0.25);
  EXPECT_NEAR(s.time(), 0.25f, 1e-6f);
  s.pitch = 2;
  Run(0.25);
  // The position moves by seconds times pitch: 0.25 + 0.25·2 = 0.75.
  EXPECT_NEAR(s.time(), 0.75f, 1e-6f);
  Run(0.2);  // 0.75 + 0.4 passes the end
  EXPECT_FALSE(s.isPlaying());
  // A clip that ran out is rewound, so the position reads 0 and not the clip's length.
  EXPECT_FLOAT_EQ(s.time(), 0);
}

TEST_F(AudioSourceTest, LoopWrapsTime) {
  AudioSource& s = MakeSource();
  s.loop = true;
  s.Play();
  Run(1.3);
  EXPECT_TRUE(s.isPlaying());
  // The clip is 1 s long, so 1.3 s leaves 0.3 after one wrap. The seek to 2.5 below drops two
  // whole passes and leaves 0.5.
  EXPECT_NEAR(s.time(), 0.3f, 1e-5f);
  s.SetTime(2.5f);  // seeking past the end of a loop wraps too
  EXPECT_NEAR(s.time(), 0.5f, 1e-5f);
}

// Play has two cases: a stopped source starts from the position SetTime gave it, while a playing
// one goes back to 0. The seek therefore counts for one start and is not remembered as a restart
// point.
TEST_F(AudioSourceTest, PlayRestartsButStartsAStoppedSourceWhereItWasSet) {
  AudioSource& s = MakeSource();
  s.SetTime(0.6f);  // the engine loops start at a random point
  s.Play();
  EXPECT_NEAR(s.time(), 0.6f, 1e-6f);
  Run(0.1);
  s.Play();  // playing again cuts off and restarts
  EXPECT_FLOAT_EQ(s.time(), 0);
  Run(0.1);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FLOAT_EQ(s.time(), 0);
  Run(0.1);
  // Time passing does not move a stopped source off 0.
  EXPECT_FLOAT_EQ(s.time(), 0);
}

// isPlaying is false for a paused source as well as for a stopped one; isPaused and the kept
// position tell them apart. The 0.5 s spent paused adds nothing, so the end is 0.2 + 0.1 = 0.3.
TEST_F(AudioSourceTest, PauseHoldsThePosition) {
  AudioSource& s = MakeSource();
  s.Play();
  Run(0.2);
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  Run(0.5);
  EXPECT_NEAR(s.time(), 0.2f, 1e-6f);
  s.UnPause();
  Run(0.1);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.3f, 1e-6f);
}

// The app in the background: every sound holds where it is, including one
// started meanwhile, and all of them go on together when it comes back.
TEST_F(AudioSourceTest, ASuspendedAppHoldsEverySoundUntilItComesBack) {
  AudioSource& music = MakeSource("music");
  music.loop = true;
  music.Play();
  Run(0.2);
  AudioSystem::Current().SetSuspended(true);
  AudioSource& late = MakeSource("late");
  late.Play();
  Run(0.5);
  EXPECT_NEAR(music.time(), 0.2f, 1e-6f);
  EXPECT_NEAR(late.time(), 0.0f, 1e-6f);
  AudioSystem::Current().SetSuspended(false);
  Run(0.1);
  // 0.2 from before the suspension plus 0.1 from after it; the 0.5 s in between counts for neither
  // source.
  EXPECT_NEAR(music.time(), 0.3f, 1e-6f);
  EXPECT_NEAR(late.time(), 0.1f, 1e-6f);
  EXPECT_TRUE(music.isPlaying());
}

TEST_F(AudioSourceTest, DisablingSilencesAndEnablingResumes) {
  AudioSource& s = MakeSource();
  s.loop = true;
  s.Play();
  Run(0.2);
  // Disabling acts as a pause and not as a stop: the position survives, and enabling goes on from
  // there without another Play.
  s.SetEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  Run(0.5);
  EXPECT_NEAR(s.time(), 0.2f, 1e-6f);
  s.SetEnabled(true);
  EXPECT_TRUE(s.isPlaying());
  // The object going inactive does the same.
  s.gameObject().SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  s.gameObject().SetActive(true);
  Run(0.1);
  // The 0.2 held through both interruptions plus the 0.1 just run.
  EXPECT_NEAR(s.time(), 0.3f, 1e-5f);
}

TEST_F(AudioSourceTest, PlayOnEnableStartsWhenTheObjectIsEnabled) {
  GameObject& o = engine.CreateObject("ambience");
  // The object is inactive while the source is added and set up, so the clip and playOnEnable are
  // in place before SetActive(true) enables it.
  o.SetActive(false);
  AudioSource& s = o.AddComponent<AudioSource>();
  s.clip = clip.get();
  s.playOnEnable = true;
  s.loop = true;
  EXPECT_FALSE(s.isPlaying());
  o.SetActive(true);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, CopiesStartStoppedWithTheirOwnPlayback) {
  AudioSource& s = MakeSource();
  s.volume = 0.3f;
  s.loop = true;
  s.Play();
  Run(0.4);
  // The copy takes over settings such as the volume but not the playing state or the position of
  // 0.4.
  GameObject& copy = engine.Instantiate(s.gameObject());
  AudioSource* c = copy.GetComponent<AudioSource>();
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->volume, 0.3f);
  EXPECT_FALSE(c->isPlaying());
  c->Play();
  Run(0.1);
  EXPECT_NEAR(c->time(), 0.1f, 1e-6f);
  // The original went on from 0.4 while the copy began at 0, so each keeps its own time; stopping
  // the copy below leaves the original playing.
  EXPECT_NEAR(s.time(), 0.5f, 1e-6f);
  c->Stop();
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsPlayback) {
  auto other = test::SineClip(220, 2.0);
  AudioSource& s = MakeSource();
  s.Play();
  Run(0.1);
  // No Stop is called here: the next Run has to notice the new clip and end the playback by
  // itself.
  s.clip = other.get();
  Run(0.1);
  EXPECT_FALSE(s.isPlaying());
  s.Play();
  Run(1.5);  // longer than the first clip
  EXPECT_TRUE(s.isPlaying());
}

// The test owns the clip and the source just points at it, so destroying the clip has to clear
// that pointer. There is no Run between the reset and the checks, which means the clearing cannot
// wait for the next update.
TEST_F(AudioSourceTest, DestroyedClipLeavesNoDanglingSource) {
  auto temporary = test::SineClip(330, 1.0);
  AudioSource& s = MakeSource();
  s.clip = temporary.get();
  s.loop = true;
  s.Play();
  temporary.reset();
  EXPECT_EQ(s.clip, nullptr);
  EXPECT_FALSE(s.isPlaying());
  Run(0.1);
  s.Play();  // no clip: nothing happens
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, SourcesBeyondTheChannelPoolStaySilentWithAWarning) {
  log::CaptureForTests(true);
  std::vector<AudioSource*> sources;
  // Two sources more than there are channels. The last one fails although nothing is playing yet,
  // so a channel is held from a source's creation and not from its Play.
  for (int i = 0; i < AudioSystem::kSourceChannels + 2; ++i) sources.push_back(&MakeSource());
  sources.back()->Play();
  EXPECT_FALSE(sources.back()->isPlaying());
  sources.front()->Play();
  EXPECT_TRUE(sources.front()->isPlaying());
  EXPECT_NE(log::TakeCaptured().find("every source channel is taken"), std::string::npos);
  log::CaptureForTests(false);
  // Destroying sources gives their channels back.
  engine.Destroy(sources.front()->gameObject());
  // The replacement is made after this step, when the destroyed source's channel has to be free
  // again.
  engine.Step(0.016f);
  AudioSource& late = MakeSource("late");
  late.Play();
  EXPECT_TRUE(late.isPlaying());
}

// --- Clips ------------------------------------------------------------------

TEST(AudioClip, LoadsAssetsOnceAndCachesMissingOnes) {
  const AudioClip* coin = AudioClip::Load("Sounds/coin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(AudioClip::Load("Sounds/coin"), coin);
  EXPECT_EQ(coin->channels(), 1);
  EXPECT_EQ(coin->frequency(), 44100);
  EXPECT_NEAR(coin->length(), coin->samples() / 44100.0, 1e-6);

  log::CaptureForTests(true);
  EXPECT_EQ(AudioClip::Load("Sounds/no_such_sound"), nullptr);
  // The failure is remembered too: the second call returns null without a second warning, which
  // the search from first + 1 confirms.
  EXPECT_EQ(AudioClip::Load("Sounds/no_such_sound"), nullptr);
  std::string logged = log::TakeCaptured();
  log::CaptureForTests(false);
  auto first = logged.find("no_such_sound");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(logged.find("no_such_sound", first + 1), std::string::npos) << "warned once: " << logged;
}

// Builds a WAV file from a 44-byte header and the data. MakeHeader writes a 16-bit header, then
// the format tag at offset 20, the block alignment at 32 and the bits per sample at 34 are
// overwritten, so a test can make one field disagree with the others. One byte of each field is
// written, so the values must stay below 256.
std::vector<uint8_t> WavBytes(int tag, int channels, int rate, int bits, const std::vector<uint8_t>& data,
                              int blockAlign = -1) {
  std::vector<uint8_t> b(44);
  uint8_t header[44];
  wav::MakeHeader(header, channels, rate, wav::SampleFormat::Int16, static_cast<uint32_t>(data.size()));
  std::memcpy(b.data(), header, 44);
  b[20] = static_cast<uint8_t>(tag);
  b[34] = static_cast<uint8_t>(bits);
  // Left at -1, the alignment follows from the format: 2 channels of 16 bits give 4. For 12 bits
  // the whole division would give 1, so that case passes its own 2.
  int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
  b[32] = static_cast<uint8_t>(align);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(WavDecode, ReadsEveryPcmWidthAndFloat) {
  struct Case { const char* what; int tag, bits; std::vector<uint8_t> data; float expected; };
  // 8-bit samples are unsigned around 128, so 0xC0 = 192 gives (192 − 128) / 128 = 0.5. Wider ones
  // are signed with the low byte first, so 0x00, 0xC0 gives −16384 / 32768 = −0.5.
  const Case cases[] = {
      {"8-bit", 1, 8, {0xC0}, 0.5f},
      {"16-bit", 1, 16, {0x00, 0xC0}, -0.5f},
      {"24-bit", 1, 24, {0x00, 0x00, 0x40}, 0.5f},
      {"32-bit", 1, 32, {0x00, 0x00, 0x00, 0xC0}, -0.5f},
      {"float", 3, 32, {0x00, 0x00, 0x00, 0x3F}, 0.5f},
  };
  for (const Case& c : cases) {
    auto bytes = WavBytes(c.tag, 1, 22050, c.bits, c.data);
    wav::Pcm pcm;
    std::string error;
    ASSERT_TRUE(wav::Decode(bytes.data(), bytes.size(), pcm, &error)) << c.what << ": " << error;
    EXPECT_EQ(pcm.frames(), 1u) << c.what;
    EXPECT_EQ(pcm.sampleRate, 22050) << c.what;
    // The decoder may hand back 16-bit or float samples, and both are brought to the same scale
    // before comparing.
    float v = pcm.format == wav::SampleFormat::Int16 ? pcm.s16[0] / 32768.0f : pcm.f32[0];
    EXPECT_FLOAT_EQ(v, c.expected) << c.what;
  }
}

TEST(WavDecode, RejectsMalformedFiles) {
  std::vector<uint8_t> twoFrames = {1, 0, 2, 0};
  auto good = WavBytes(1, 1, 44100, 16, twoFrames);
  struct Case { const char* what; std::vector<uint8_t> bytes; };
  // Most rows spoil one thing in an otherwise valid file, so a rejection can be put down to that
  // thing. Each must also leave an error text.
  std::vector<Case> cases = {
      {"empty", {}},
      {"not RIFF", [&] { auto b = good; b[0] = 'X'; return b; }()},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"three channels", WavBytes(1, 3, 44100, 16, {0, 0, 0, 0, 0, 0})},
      {"compressed", WavBytes(2, 1, 44100, 16, twoFrames)},
      {"12-bit", WavBytes(1, 1, 44100, 12, twoFrames, 2)},
      {"bad block alignment", WavBytes(1, 1, 44100, 16, twoFrames, 7)},
      {"zero sample rate", WavBytes(1, 1, 0, 16, twoFrames)},
      {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
  };
  for (auto& c : cases) {
    wav::Pcm pcm;
    std::string error;
    EXPECT_FALSE(wav::Decode(c.bytes.data(), c.bytes.size(), pcm, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(WavDecode, SurvivesEveryTruncationAndByteDamage) {
  // A file with an odd-sized chunk before the data, cut at every length and
  // with each header byte flipped: decoding fails cleanly or yields at most
  // the frames present (the sanitizer builds catch any read past the end).
  std::vector<uint8_t> bytes = WavBytes(1, 2, 44100, 16, {1, 0, 2, 0, 3, 0, 4, 0});
  // RIFF chunks start at even offsets, so the 3 bytes of content are followed by a padding byte: 8
  // + 3 + 1 = 12 bytes. They go in at 36, between the format chunk and the data chunk.
  std::vector<uint8_t> extra = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  bytes.insert(bytes.begin() + 36, extra.begin(), extra.end());
  // The RIFF size starts at offset 4 with its low byte. It grows from 44 to 56, which still fits
  // that byte.
  bytes[4] += static_cast<uint8_t>(extra.size());
  wav::Pcm pcm;
  ASSERT_TRUE(wav::Decode(bytes.data(), bytes.size(), pcm, nullptr));
  ASSERT_EQ(pcm.frames(), 2u);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
    if (wav::Decode(cut.data(), cut.size(), pcm, nullptr)) {
      EXPECT_LE(pcm.frames(), 2u) << n;
    }
  }
  // 56 is the 44 header bytes plus the 12 inserted ones, so the samples stay untouched. The bound
  // is 4 frames here because the 8 data bytes hold that many 2-byte frames.
  for (std::size_t i = 0; i < 56; ++i)
    for (uint8_t v : {uint8_t(0), uint8_t(0xFF), uint8_t(0x80)}) {
      std::vector<uint8_t> damaged = bytes;
      damaged[i] = v;
      if (wav::Decode(damaged.data(), damaged.size(), pcm, nullptr)) {
        EXPECT_LE(pcm.frames(), 4u) << i;
      }
    }
}

TEST(WavDecode, TruncatedDataKeepsTheWholeFramesPresent) {
  // An interrupted writer: the header claims more data than the file holds.
  auto bytes = WavBytes(1, 2, 44100, 16, {1, 0, 2, 0, 3, 0, 4, 0, 5});
  // Offset 40 holds the low byte of the data size, so the header now claims 255 bytes where 9 are
  // present. At 4 bytes a frame that leaves two whole frames, and the ninth byte is dropped.
  bytes[40] = 0xFF;  // data size far beyond the file
  wav::Pcm pcm;
  ASSERT_TRUE(wav::Decode(bytes.data(), bytes.size(), pcm, nullptr));
  EXPECT_EQ(pcm.frames(), 2u);
  EXPECT_EQ(pcm.s16[3], 4);
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

// The run's output chooses: a headless run without a file leaves its sources
// where they are; --audio-out (and a window) moves them on with the frames.
TEST(AudioOutRun, OnlyARunThatIsHeardMovesItsSoundOn) {
  test::TempDir dir;
  struct Case {
    const char* name;
    bool file;
    float after;  // the source's time after half a second of frames
  };
  for (const Case c : {Case{"headless", false, 0.0f}, Case{"headless to a file", true, 0.5f}}) {
    SCOPED_TRACE(c.name);
    Options opts;
    if (c.file) opts.audioOut = dir.File("run.wav");
    ASSERT_TRUE(AudioOut::Begin(opts, AudioOut::Mode::Headless));
    EXPECT_EQ(AudioOut::Heard(), c.file);
    auto clip = test::SineClip(440, 1.0);
    {
      // The inner block destroys the engine and its source before AudioOut::End runs and before
      // the clip goes.
      Engine engine;
      AudioSource& s = engine.CreateObject("speaker").AddComponent<AudioSource>();
      s.clip = clip.get();
      s.loop = true;
      s.Play();
      // 30 frames of 1/60 s make the half second that the table's after column expects.
      for (int i = 0; i < 30; ++i) AudioOut::Frame(1.0 / 60);
      EXPECT_TRUE(s.isPlaying());
      EXPECT_NEAR(s.time(), c.after, 1e-4f);
    }
    AudioOut::End();
    // Once a run has ended Heard is true again, even if that run was not heard.
    EXPECT_TRUE(AudioOut::Heard());
  }
}

}  // namespace
}  // namespace kestrio
