// The race's effects, the interface sounds, the camera's ambience and the
// menu music: what each operation plays and how the sound setting gates it.
#include <gtest/gtest.h>

#include "data/SettingsManager.h"
#include "platform/Audio.h"
#include "platform/ui/UiButton.h"
#include "presentation/AudioManager.h"
#include "presentation/MenuMusic.h"
#include "presentation/UIButtonSound.h"
#include "scenes/SoundContent.h"
#include "app/AudioOut.h"
#include "support/AudioAnalysis.h"
#include "support/RaceFixture.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

using test::RaceFixture;
using GS = Enums::GameState;

// The race's sound objects as the race scene makes them, without the race
// itself (whose HUD and bike switch the loops every step).
class RaceSound : public ::testing::Test {
 protected:
  // The sound setting is written before the sound objects are made, because with sound off no
  // audio sources are created at all. One frame then passes before AudioManager::Instance() is
  // read.
  void Start(bool sound = true) {
    SettingsManager::Instance()->prefs.sound = sound;
    camera = &race.engine().CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    AddRaceSound(race.engine(), camera);
    Frames(1);
    am = AudioManager::Instance();
    ASSERT_NE(am, nullptr);
  }
  // Steps the game first and the audio output second, by the same 1/60 s, so clip positions can be
  // predicted: 6 frames move a playing clip on by about 0.1 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      race.Frame();
      AudioOut::Frame(RaceFixture::kFrame);
    }
  }

  RaceFixture race;
  AudioManager* am = nullptr;
  GameObject* camera = nullptr;
};

TEST_F(RaceSound, EachEffectPlaysItsOwnClipAtFullVolume) {
  Start();
  // One source for each row of the table below, so effects do not cut each other off.
  EXPECT_EQ(test::AudioSourcesOn(am->gameObject()), 7);
  struct Case {
    const char* name;
    void (*play)(AudioManager&);
    AudioSource* AudioManager::*source;
    const char* clip;
  };
  // Each row pairs a call with the source it must start, named by a pointer to member. The lambdas
  // capture nothing, which is what lets them convert to plain function pointers.
  const Case cases[] = {
      {"Crash", [](AudioManager& a) { a.Crash(); }, &AudioManager::m_Crash, "Sounds/crash"},
      {"Fail", [](AudioManager& a) { a.Fail(); }, &AudioManager::m_Fail, "Sounds/mission_fail"},
      {"Complete", [](AudioManager& a) { a.Complete(); }, &AudioManager::m_Complete, "Sounds/mission_complete"},
      {"Collect", [](AudioManager& a) { a.Collect(); }, &AudioManager::m_Collect, "Sounds/coin"},
      {"Timer", [](AudioManager& a) { a.Timer(true); }, &AudioManager::m_Timer, "Sounds/timer_warning"},
      {"Railing", [](AudioManager& a) { a.Railing(true, 0.7f); }, &AudioManager::m_Railing, "Sounds/rail_scrape"},
      {"Overtake", [](AudioManager& a) { a.Overtake(1, 0); }, &AudioManager::m_Overtake, "Sounds/near_pass"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource* s = am->*c.source;
    ASSERT_NE(s, nullptr);
    // Sources are never reset between rows, so this also shows that no earlier row started this
    // one.
    EXPECT_FALSE(s->isPlaying());
    c.play(*am);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->clip, AudioClip::Load(c.clip));
    // The comparison above would also hold if both loads gave null; this rules out a missing clip.
    EXPECT_NE(s->clip, nullptr);
    EXPECT_FLOAT_EQ(s->volume, 1);
  }
  EXPECT_TRUE(am->m_Timer->loop);
  EXPECT_TRUE(am->m_Railing->loop);
  EXPECT_FALSE(am->m_Crash->loop);
  EXPECT_FALSE(am->m_Overtake->loop);
}

TEST_F(RaceSound, SoundOffMakesEveryOperationDoNothing) {
  Start(false);
  EXPECT_EQ(test::AudioSourcesOn(am->gameObject()), 0);
  am->Crash();
  am->Fail();
  am->Complete();
  am->Collect();
  am->Overtake(1, 0.7f);
  am->Timer(true);
  am->Railing(true, 0.7f);
  // Ten frames give anything started late the time to show up before the sources are counted
  // again.
  Frames(10);
  EXPECT_EQ(test::AudioSourcesOn(am->gameObject()), 0);
  EXPECT_FALSE(am->TimerPlaying());
  EXPECT_FALSE(am->RailingPlaying());
  EXPECT_EQ(am->crashCount + am->failCount + am->completeCount + am->collectCount + am->overtakeCount, 0);
}

TEST_F(RaceSound, TheTimerLoopRunsOnWhileAskedEveryStepAndStopsOnce) {
  Start();
  // 90 frames are 1.5 s of play, taken modulo the clip length because the source loops. If every
  // call restarted the clip, its position would end near a single frame, about 0.017 s.
  for (int i = 0; i < 90; ++i) {
    am->Timer(true);
    Frames(1);
  }
  EXPECT_TRUE(am->TimerPlaying());
  EXPECT_NEAR(am->m_Timer->time(), std::fmod(90 / 60.0f, am->timerClip->length()), 1e-3f);  // never restarted
  am->Timer(false);
  EXPECT_FALSE(am->TimerPlaying());
  EXPECT_FLOAT_EQ(am->m_Timer->volume, 0);
  am->Timer(false);
  EXPECT_FALSE(am->TimerPlaying());
}

TEST_F(RaceSound, TheScrapeKeepsTheSideItStartedOn) {
  Start();
  am->Railing(true, 0.7f);
  Frames(10);
  // Asking for the other side while the loop plays must leave the pan alone. The new side counts
  // only after a stop, as the last three checks show.
  am->Railing(true, -0.7f);
  EXPECT_FLOAT_EQ(am->m_Railing->panStereo, 0.7f);
  EXPECT_TRUE(am->RailingPlaying());
  am->Railing(false, 0);
  EXPECT_FALSE(am->RailingPlaying());
  EXPECT_FLOAT_EQ(am->m_Railing->volume, 0);
  am->Railing(true, -0.7f);
  EXPECT_FLOAT_EQ(am->m_Railing->panStereo, -0.7f);
  EXPECT_TRUE(am->RailingPlaying());
}

TEST(RaceSoundInRace, TheBikeScrapesOnTheSideOfTheRailItRubs) {
  RaceFixture race;
  // A distance of 100 km and a clock of 1000 s keep the race from ending while the bike is being
  // placed.
  race.missionRecord(0).targetDistance = 100;
  race.missionRecord(0).timeCounter = 1000;
  race.ux().accrt = true;
  race.StartRace(0);
  AudioManager& am = *AudioManager::Instance();
  // The left pass also depends on the stop at the end of the right one: a scrape still running
  // would keep its pan of 0.7 instead of taking -0.7.
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    if (side > 0) race.input().OnRightButtonPressed();
    else race.input().OnLeftButtonPressed();
    // Multiplying by side makes the tilt positive in both directions, so one test serves left and
    // right. The wait ends at half tilt or after 60 frames.
    for (int i = 0; i < 60 && race.input().curTilt * side < 0.5f; ++i) race.Frame();  // steering builds up
    // 60 km/h stays below the 100 km/h from which touching the rail is a crash rather than a
    // scrape.
    race.SetKmh(60);
    race.Place(side * 20, race.bike().transform().position().z);
    race.Frame();
    EXPECT_TRUE(am.RailingPlaying());
    EXPECT_FLOAT_EQ(am.m_Railing->panStereo, 0.7f * side);
    // Both buttons are released whichever was pressed, so no steering carries over into the next
    // pass.
    race.input().OnRightButtonReleased();
    race.input().OnLeftButtonReleased();
    race.Place(0, race.bike().transform().position().z);
    race.Frames(2);
    EXPECT_FALSE(am.RailingPlaying());  // off the rail, the bike stops it
  }
}

TEST_F(RaceSound, RepeatedEffectsRestartAndWhooshesTakeTheCallersVolumeAndPan) {
  Start();
  am->Collect();
  Frames(6);
  const float into = am->m_Collect->time();
  EXPECT_GT(into, 0.05f);
  am->Collect();
  // No frame runs between the call and this check, so the restart has to happen inside Collect()
  // itself.
  EXPECT_LT(am->m_Collect->time(), 1e-4f);
  EXPECT_EQ(am->collectCount, 2);

  am->Overtake(0.35f, -0.7f);
  EXPECT_FLOAT_EQ(am->m_Overtake->volume, 0.35f);
  EXPECT_FLOAT_EQ(am->m_Overtake->panStereo, -0.7f);
  Frames(3);
  am->Overtake(1, 0.7f);
  EXPECT_FLOAT_EQ(am->m_Overtake->volume, 1);
  EXPECT_FLOAT_EQ(am->m_Overtake->panStereo, 0.7f);
  EXPECT_LT(am->m_Overtake->time(), 1e-4f);
}

TEST(RaceSoundInRace, TheCameraCarriesTheListenerTheAmbienceLoopAndTheButtonSounds) {
  RaceFixture race;
  race.StartRace(0);
  GameObject* camera = race.engine().FindWithTag("MainCamera");
  ASSERT_NE(camera, nullptr);
  EXPECT_NE(camera->GetComponent<AudioListener>(), nullptr);
  AudioSource* ambience = camera->GetComponent<AudioSource>();  // the camera shake's ambience source
  ASSERT_NE(ambience, nullptr);
  EXPECT_EQ(ambience->clip, AudioClip::Load("Sounds/ambience"));
  EXPECT_TRUE(ambience->loop);
  EXPECT_TRUE(ambience->isPlaying());
  UIButtonSound* ui = camera->GetComponent<UIButtonSound>();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->m_Click->clip, AudioClip::Load("Sounds/ui_click"));
  EXPECT_EQ(ui->m_Close->clip, AudioClip::Load("Sounds/ui_close"));
  EXPECT_EQ(ui->m_Select->clip, AudioClip::Load("Sounds/ui_select"));

  // Half volume while the race runs with sound on, silent otherwise.
  race.Frame();
  EXPECT_FLOAT_EQ(ambience->volume, 0.5f);
  for (GS s : {GS::Paused, GS::Completed, GS::Failed, GS::Continue}) {
    // The state is written directly, without the flow's own transitions, so the volume can only
    // follow from reading it in the next frame.
    race.gm().gameState = s;
    race.Frame();
    EXPECT_FLOAT_EQ(ambience->volume, 0) << static_cast<int>(s);
  }
  // Back to Running first, so that the sound setting is the only reason left for silence.
  race.gm().gameState = GS::Running;
  SettingsManager::Instance()->prefs.sound = false;
  race.Frame();
  EXPECT_FLOAT_EQ(ambience->volume, 0);
}

// The interface sounds, heard: rendered to a file and measured.
class InterfaceSound : public ::testing::Test {
 protected:
  // If the file output cannot be installed the test is skipped, though TearDown still runs. The
  // clips are assigned before the first frame, and that opening 0.1 s is part of the recording, so
  // every time measured later counts from there.
  void SetUp() override {
    path = dir.File("ui.wav");
    std::string error;
    if (!AudioSystem::Install({AudioOutput::File, path}, &error)) GTEST_SKIP() << error;
    SettingsManager::Instance()->prefs.sound = true;
    GameObject& cam = race.engine().CreateObject("Main Camera");
    ui = &cam.AddComponent<UIButtonSound>();
    ui->clickSound = AudioClip::Load("Sounds/ui_click");
    ui->closeSound = AudioClip::Load("Sounds/ui_close");
    ui->selectSound = AudioClip::Load("Sounds/ui_select");
    Run(0.1);  // first enable: the three silent sources
  }
  void TearDown() override { AudioSystem::Shutdown(); }
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product such as 0.05 * 60 cannot lose one to
    // truncation.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
      race.Frame();
      AudioOut::Frame(RaceFixture::kFrame);
    }
  }
  wav::Pcm Finish() { return test::FinishRender(path); }

  RaceFixture race;
  test::TempDir dir;
  std::string path;
  UIButtonSound* ui = nullptr;
};

TEST_F(InterfaceSound, EachSoundIsHeardAndQuickTapsOverlap) {
  ASSERT_NE(ui->m_Click, nullptr);
  EXPECT_FLOAT_EQ(ui->m_Click->volume, 0);  // made silent
  // With the 0.1 s from SetUp, click, close and select start at 0.1, 0.5 and 0.9 s, and the taps
  // at 1.3, 1.35 and 1.4 s.
  ui->PlayClick();
  Run(0.4);
  ui->PlayClose();
  Run(0.4);
  ui->PlaySelect();
  Run(0.4);
  // Three quick taps: each one starts a sound of its own.
  for (int i = 0; i < 3; ++i) {
    ui->PlayClick();
    Run(0.05);
  }
  Run(0.3);
  wav::Pcm pcm = Finish();
  for (double at : {0.1, 0.5, 0.9}) EXPECT_GT(test::Peak(test::Channel(pcm, 0, at, at + 0.1)), 0.05) << at;
  EXPECT_LT(test::Peak(test::Channel(pcm, 0, 0, 0.1)), 0.001);
  int onsets = 0;
  bool loud = false;
  auto taps = test::Channel(pcm, 0, 1.3, 1.6);
  for (std::size_t i = 0; i + 64 <= taps.size(); i += 64) {
    std::vector<float> block(taps.begin() + static_cast<long>(i), taps.begin() + static_cast<long>(i) + 64);
    const double rms = test::Rms(block);
    // Two limits keep one sound from counting twice: after an onset the level must fall to 0.006
    // or less before another counts. Block levels of 0.03, 0.01, 0.025, 0.004 and 0.03 give two
    // onsets, at the first and the last. A block between the limits also sets loud, so only a jump
    // from at most 0.006 to above 0.02 between neighbouring blocks is counted.
    if (!loud && rms > 0.02) ++onsets;
    loud = rms > 0.006;
  }
  EXPECT_EQ(onsets, 3);
}

TEST_F(InterfaceSound, SoundOffPlaysThemSilently) {
  // The sources already exist here, made while sound was on, so silence has to come from the
  // volume and not from missing sources.
  SettingsManager::Instance()->prefs.sound = false;
  ui->PlayClick();
  ui->PlayClose();
  ui->PlaySelect();
  EXPECT_FLOAT_EQ(ui->m_Click->volume, 0);
  Run(0.5);
  EXPECT_LT(test::Peak(test::Channel(Finish(), 0, 0, 0.6)), 1e-4);
}

TEST_F(InterfaceSound, ABoundButtonSoundsOnEveryClickAndOnlyThen) {
  UiButton& button = race.engine().CreateObject("Button").AddComponent<UiButton>();
  EXPECT_GE(ui->Attach(button, ButtonSound::Select), 0);
  // Silence up to 0.4 s shows that attaching plays nothing; the two clicks then fall at 0.4 and
  // 0.8 s.
  Run(0.3);
  for (int i = 0; i < 2; ++i) {
    button.Click();
    Run(0.4);
  }
  const wav::Pcm pcm = Finish();
  EXPECT_LT(test::Peak(test::Channel(pcm, 0, 0.1, 0.4)), 1e-4);
  EXPECT_GT(test::Peak(test::Channel(pcm, 0, 0.4, 0.6)), 0.05);
  EXPECT_GT(test::Peak(test::Channel(pcm, 0, 0.8, 1.0)), 0.05);
}

TEST(MenuMusicSound, FollowsTheMusicSettingWhileTheMenuRuns) {
  RaceFixture game;
  SettingsManager& settings = *SettingsManager::Instance();
  settings.prefs.music = true;
  GameObject& host = game.engine().CreateObject("MenuManager");
  MenuMusic& music = AddMenuMusic(host);
  game.Frame();
  ASSERT_NE(music.m_Music, nullptr);
  EXPECT_EQ(music.m_Music->clip, AudioClip::Load("Sounds/music"));
  EXPECT_NE(music.m_Music->clip, nullptr);
  EXPECT_TRUE(music.m_Music->loop);
  EXPECT_TRUE(music.Playing());
  settings.prefs.music = false;
  game.Frame();
  // A single frame is enough for a changed setting to take effect, in either direction.
  EXPECT_FALSE(music.Playing());
  settings.prefs.music = true;
  game.Frame();
  EXPECT_TRUE(music.Playing());

  // Starting with music off: nothing until it is turned on.
  settings.prefs.music = false;
  // A second host is needed because the first one's music has already been started.
  GameObject& other = game.engine().CreateObject("MenuManager2");
  MenuMusic& quiet = AddMenuMusic(other);
  game.Frame();
  EXPECT_FALSE(quiet.Playing());
}

}  // namespace
}  // namespace kestrio
