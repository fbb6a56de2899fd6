// The bike's engine sound: layer volumes and pitches along the revs, when it
// is silent, the shift one-shot, and the shipped curves.
#include <gtest/gtest.h>

#include <cmath>

#include "data/SettingsManager.h"
#include "platform/Audio.h"
#include "platform/Assets.h"
#include "platform/Json.h"
#include "presentation/BikeEngineSound.h"
#include "scenes/SoundAssets.h"
#include "scenes/SoundContent.h"
#include "app/AudioOut.h"
#include "support/AudioAnalysis.h"
#include "support/RaceFixture.h"

namespace kestrio {
namespace {

using test::RaceFixture;
using GS = Enums::GameState;

class EngineSound : public ::testing::Test {
 protected:
  void Start(bool sound = true) {
    race.base();  // the managers exist
    SettingsManager::Instance()->prefs.sound = sound;
    race.missionRecord(0).targetDistance = 100;  // never finishes here
    race.missionRecord(0).timeCounter = 1000;
    race.ux().accrt = true;
    race.StartRace(0);
    es = race.bike().gameObject().GetComponent<BikeEngineSound>();
    ASSERT_NE(es, nullptr);
  }
  void Frame() {
    race.Frame();
    AudioOut::Frame(RaceFixture::kFrame);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  const AudioSource* const* Layers() const {
    layers[0] = es->m_Idle, layers[1] = es->m_Low, layers[2] = es->m_Med, layers[3] = es->m_High;
    return layers;
  }
  bool AnyLayerPlaying() const {
    for (int i = 0; i < 4; ++i)
      if (Layers()[i]->isPlaying()) return true;
    return false;
  }

  RaceFixture race;
  BikeEngineSound* es = nullptr;
  mutable const AudioSource* layers[4] = {};
};

TEST_F(EngineSound, LayersReadTheirCurvesAtTheRevsScaledByMasterVolumeAndPitchMultiplier) {
  Start();
  // Straight-line curves so the expected numbers can be read off; each layer differs.
  es->idleVolCurve = AnimationCurve::Linear(0, 1, 0.5f, 0);
  es->lowVolCurve = AnimationCurve::Linear(0, 0, 1, 1);
  es->medVolCurve = AnimationCurve::Linear(0.5f, 0, 1, 0.5f);
  es->highVolCurve = AnimationCurve::Constant(0.25f);
  es->idlePitchCurve = AnimationCurve::Linear(0, 1, 1, 2);
  es->lowPitchCurve = AnimationCurve::Linear(0, 0.5f, 1, 1.5f);
  es->medPitchCurve = AnimationCurve::Constant(0.8f);
  es->highPitchCurve = AnimationCurve::Linear(0, 0.6f, 1, 1.2f);
  es->masterVolume = 0.5f;
  es->pitchMultiplier = 1.5f;
  es->singleGear = true;  // revs = speed over top speed

  struct Case {
    float revs;
    float vol[4], pitch[4];  // before the multipliers
  };
  const Case cases[] = {
      {0.20f, {0.6f, 0.2f, 0.0f, 0.25f}, {1.2f, 0.7f, 0.8f, 0.72f}},
      {0.40f, {0.2f, 0.4f, 0.0f, 0.25f}, {1.4f, 0.9f, 0.8f, 0.84f}},
      {0.75f, {0.0f, 0.75f, 0.25f, 0.25f}, {1.75f, 1.25f, 0.8f, 1.05f}},
      {1.00f, {0.0f, 1.0f, 0.5f, 0.25f}, {2.0f, 1.5f, 0.8f, 1.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revs);
    race.bike().curSpeed = race.bike().maxSpeed * c.revs;
    Frame();
    ASSERT_NEAR(es->revs, c.revs, 0.01f);  // the bike itself may coast a little within the frame
    // Slopes are at most 2 per unit of revs: 0.01 of revs moves a value by at most 0.02.
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(Layers()[i]->volume, c.vol[i] * 0.5f, 0.011f) << "layer " << i;
      EXPECT_NEAR(Layers()[i]->pitch, c.pitch[i] * 1.5f, 0.03f) << "layer " << i;
    }
  }
}

TEST_F(EngineSound, WithoutSingleGearTheRevsAreTheBikesGearRevs) {
  Start();
  race.input().OnAccelerationPressed();
  for (int i = 0; i < 200; ++i) {
    Frame();
    ASSERT_FLOAT_EQ(es->revs, race.bike().Revs());
  }
  EXPECT_GT(es->revs, 0.3f);
}

TEST_F(EngineSound, LoopsAreMadeOnceAtStartPlayingOutOfPhase) {
  Start();
  EXPECT_EQ(test::AudioSourcesOn(race.bike().gameObject()), 5);  // four loops and the shift voice
  const float t0 = Layers()[0]->time();
  bool differ = false;
  for (int i = 0; i < 4; ++i) {
    const AudioSource& s = *Layers()[i];
    EXPECT_TRUE(s.loop);
    EXPECT_NE(s.clip, nullptr) << "layer " << i;
    EXPECT_FLOAT_EQ(s.spatialBlend, es->dopplerAmount);
    EXPECT_FLOAT_EQ(s.minDistance, es->minDistance);
    EXPECT_FLOAT_EQ(s.maxDistance, es->maxDistance);
    differ = differ || std::fabs(s.time() - t0) > 1e-3f;
  }
  EXPECT_TRUE(differ);
  Frames(300);
  EXPECT_EQ(test::AudioSourcesOn(race.bike().gameObject()), 5);
}

TEST_F(EngineSound, SilentWhenTheRaceStopsOrTheBikeCrashesAndBackAfterwards) {
  Start();
  Frame();
  ASSERT_TRUE(es->m_StartedSound);
  EXPECT_TRUE(AnyLayerPlaying());

  race.gm().gameState = GS::Paused;
  Frame();
  EXPECT_FALSE(es->m_StartedSound);
  EXPECT_FALSE(AnyLayerPlaying());
  race.gm().gameState = GS::Running;
  Frame();
  EXPECT_TRUE(es->m_StartedSound);
  EXPECT_TRUE(AnyLayerPlaying());

  // A crash silences the engine while the race is still running.
  race.bike().isCrashed = true;
  Frames(5);
  ASSERT_EQ(race.gm().gameState, GS::Running);
  EXPECT_FALSE(es->m_StartedSound);
  EXPECT_FALSE(AnyLayerPlaying());
  race.bike().isCrashed = false;
  Frame();
  EXPECT_TRUE(es->m_StartedSound);
  EXPECT_TRUE(AnyLayerPlaying());

  // The end of the race stops it for good.
  for (GS end : {GS::Completed, GS::Failed, GS::Continue}) {
    race.gm().gameState = end;
    Frame();
    EXPECT_FALSE(AnyLayerPlaying()) << static_cast<int>(end);
    race.gm().gameState = GS::Running;
    Frame();
  }
}

TEST_F(EngineSound, SoundOffMakesNoSourcesWhateverTheRaceDoes) {
  Start(false);
  GameObject& bike = race.bike().gameObject();
  EXPECT_EQ(test::AudioSourcesOn(bike), 0);
  es->isShifting = true;
  for (GS s : {GS::Running, GS::Paused, GS::Running}) {
    race.gm().gameState = s;
    Frames(3);
  }
  EXPECT_EQ(test::AudioSourcesOn(bike), 0);
  EXPECT_FALSE(es->m_StartedSound);
  EXPECT_EQ(es->shiftSoundsPlayed(), 0);
}

TEST_F(EngineSound, EachShiftingPeriodPlaysOneShiftSound) {
  Start();
  es->shiftOnGearChange = false;  // the signal comes from the test
  Frame();
  EXPECT_EQ(es->shiftSoundsPlayed(), 0);
  for (int period = 1; period <= 3; ++period) {
    es->isShifting = true;
    Frames(5);
    EXPECT_EQ(es->shiftSoundsPlayed(), period);
    EXPECT_TRUE(es->m_Shifting->isPlaying());
    EXPECT_GE(es->m_Shifting->pitch, 0.69f);
    EXPECT_LE(es->m_Shifting->pitch, 1.69f);
    EXPECT_FLOAT_EQ(es->m_Shifting->spatialBlend, 1);
    EXPECT_FLOAT_EQ(es->m_Shifting->volume, es->masterVolume);
    Frames(60);  // a long period still makes one sound
    EXPECT_EQ(es->shiftSoundsPlayed(), period);
    es->isShifting = false;
    Frame();
    EXPECT_FALSE(es->m_Shifting->isPlaying());
    Frames(5);
  }
  // A stopped engine also holds a shift sound in progress, and lets it go on after.
  es->isShifting = true;
  Frame();
  ASSERT_TRUE(es->m_Shifting->isPlaying());
  race.gm().gameState = GS::Paused;
  Frame();
  EXPECT_FALSE(es->m_Shifting->isPlaying());
  race.gm().gameState = GS::Running;
  Frame();
  EXPECT_TRUE(es->m_Shifting->isPlaying());
  EXPECT_EQ(es->shiftSoundsPlayed(), 4);
}

TEST_F(EngineSound, UpShiftsDriveTheShiftSound) {
  Start();
  ASSERT_TRUE(es->shiftOnGearChange);  // as the shipped content has it
  race.input().OnAccelerationPressed();
  int upShifts = 0, gear = race.bike().curGear;
  for (int i = 0; i < 60 * 30; ++i) {
    Frame();
    upShifts += race.bike().curGear > gear;
    gear = race.bike().curGear;
  }
  ASSERT_GE(upShifts, 2);
  EXPECT_EQ(es->shiftSoundsPlayed(), upShifts);
}

// The shipped engine curves: a crossfade without holes whose loudness rises
// with the revs, and layers that stay in a sane pitch range where heard.
TEST(EngineSoundContent, ShippedCurvesCrossfadeWithoutGapsAndGetLouderWithRevs) {
  auto text = assets::LoadText("sound/engine");
  ASSERT_TRUE(text);
  EngineSoundAsset content;
  std::string why;
  ASSERT_TRUE(FromJson(*text, content, &why)) << why;
  Engine engine;
  BikeEngineSound& s = engine.CreateObject("bike").AddComponent<BikeEngineSound>();
  ASSERT_TRUE(ConfigureEngineSound(s, content));
  for (const AudioClip* clip : {s.idleClip, s.lowOnClip, s.medOnClip, s.highOnClip, s.shiftingSoundClip})
    EXPECT_NE(clip, nullptr);

  const AnimationCurve* vol[] = {&s.idleVolCurve, &s.lowVolCurve, &s.medVolCurve, &s.highVolCurve};
  const AnimationCurve* pitch[] = {&s.idlePitchCurve, &s.lowPitchCurve, &s.medPitchCurve, &s.highPitchCurve};
  auto loudness = [&](float r) {
    double sum = 0;
    for (auto* c : vol) sum += c->Evaluate(r);
    return sum;
  };
  for (int i = 0; i <= 100; ++i) {
    const float r = i / 100.0f;
    SCOPED_TRACE(r);
    EXPECT_GE(loudness(r), 0.35);
    for (int l = 0; l < 4; ++l) {
      const float v = vol[l]->Evaluate(r);
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
      if (v > 0.01f) {  // where a layer is heard
        EXPECT_GE(pitch[l]->Evaluate(r), 0.5f);
        EXPECT_LE(pitch[l]->Evaluate(r), 2.5f);
      }
    }
  }
  EXPECT_GT(loudness(0.9f), loudness(0.05f) * 1.3);
  EXPECT_GT(loudness(0.7f), loudness(0.3f));
}

TEST(EngineSoundContent, CurveKeysAreChecked) {
  struct Case {
    const char* json;
    bool ok;
    float at, value;  // evaluated when ok
  };
  const Case cases[] = {
      {R"({"shape":"linear","keys":[[0,0],[1,2],[2,0]]})", true, 0.5f, 1.0f},
      {R"({"shape":"linear","keys":[[0,0],[1,2],[2,0]]})", true, 1.5f, 1.0f},
      {R"({"shape":"smooth","keys":[[0,0],[1,1]]})", true, 0.5f, 0.5f},
      {R"({"shape":"smooth","keys":[[0,0],[1,1]]})", true, 0.25f, 0.15625f},  // flat ends ease in
      {R"({"keys":[[0,0,0,4],[1,1,4,0]]})", true, 1.0f, 1.0f},
      {R"({"keys":[[0,0],[0,1]]})", false, 0, 0},    // keys must move on in time
      {R"({"keys":[[0,0,1]]})", false, 0, 0},        // three numbers
      {R"({"shape":"wiggly","keys":[[0,0]]})", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    CurveAsset asset;
    ASSERT_TRUE(FromJson(c.json, asset));
    AnimationCurve curve;
    std::string why;
    EXPECT_EQ(asset.Build(curve, &why), c.ok) << why;
    if (c.ok) EXPECT_NEAR(curve.Evaluate(c.at), c.value, 1e-5f);
    else EXPECT_FALSE(why.empty());
  }
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

// Sound draws its own random numbers: the same seed rides the same race
// whether sound is on or off.
TEST(EngineSoundRace, TheSoundSettingDoesNotChangeTheRace) {
  auto ride = [](bool sound) {
    RaceFixture race(3, 6, 4);
    SettingsManager::Instance()->prefs.sound = sound;
    race.ux().accrt = true;
    GameLevelOptions o;
    o.autopilot = true;
    o.acceptContinue = true;
    race.StartRace(0, true, o);
    race.Seconds(40);
    const BikeController& b = race.bike();
    return std::vector<float>{b.transform().position().x, b.transform().position().z, b.highscore,
                              static_cast<float>(b.overtakeCount), static_cast<float>(b.crash)};
  };
  const auto on = ride(true), off = ride(false);
  EXPECT_EQ(on, off);
  EXPECT_GT(on[3], 0);  // it met the traffic
}

}  // namespace
}  // namespace kestrio
