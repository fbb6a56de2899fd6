/*
 * Loads the engine and effects sound records and turns them into configured components on the
 * bike, the camera and the menu's host. The Add functions load the record they need afresh,
 * resolve clip names through Clip and write the results straight into the component's fields.
 * Curves take a longer path: CurveAsset::Build checks a record's keys, fills in the tangents left
 * out and hands over a finished AnimationCurve. PreloadSceneClips walks the same clip names
 * without building anything, so it belongs before the functions that add the components.
 */
#include "scenes/SoundContent.h"

#include <string>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "presentation/AudioManager.h"
#include "presentation/BikeEngineSound.h"
#include "presentation/CameraAmbience.h"
#include "presentation/MenuMusic.h"
#include "presentation/UIButtonSound.h"
#include "scenes/ContentAsset.h"
#include "scenes/SoundAssets.h"

namespace kestrio {

// Works in two passes: the first validates and copies the keys, the second computes tangents for
// keys given as time and value alone. Nothing reaches out until both are done, so a rejected
// record leaves the caller's curve as it was. An empty key list passes and yields a curve without
// keys.
bool CurveAsset::Build(AnimationCurve& out, std::string* why) const {
  const bool linear = shape == "linear";
  if (!linear && shape != "smooth") {
    if (why) *why = "unknown curve shape \"" + shape + "\"";
    return false;
  }
  std::vector<Keyframe> k(keys.size());
  std::vector<bool> given(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& n = keys[i];
    if (n.size() != 2 && n.size() != 4) {
      if (why) *why = "key " + std::to_string(i) + " needs 2 or 4 numbers";
      return false;
    }
    // Times must rise strictly, or slope below would divide by zero. Written as a negated
    // comparison, the test also rejects a NaN on either side.
    if (i > 0 && !(n[0] > keys[i - 1][0])) {
      if (why) *why = "key " + std::to_string(i) + " is not after the one before";
      return false;
    }
    k[i].time = n[0];
    k[i].value = n[1];
    given[i] = n.size() == 4;
    if (given[i]) {
      k[i].inTangent = n[2];
      k[i].outTangent = n[3];
    }
  }
  auto slope = [&](std::size_t a, std::size_t b) { return (k[b].value - k[a].value) / (k[b].time - k[a].time); };
  const std::size_t last = k.empty() ? 0 : k.size() - 1;
  for (std::size_t i = 0; i < k.size(); ++i) {
    if (given[i]) continue;
    if (linear) {
      // Each side follows its own neighbouring segment, and the end keys borrow the one segment
      // they touch. Keys (0,0), (1,2), (3,4) give the middle key 2 in and 1 out, the first key 2
      // on both sides and the last 1. A lone key gets 0.
      k[i].inTangent = i > 0 ? slope(i - 1, i) : (last > 0 ? slope(0, 1) : 0);
      k[i].outTangent = i < last ? slope(i, i + 1) : (last > 0 ? slope(last - 1, last) : 0);
    } else {
      // One slope across both neighbours: (4 - 0) / (3 - 0), about 1.33, for the middle key of the
      // same example. End keys lie flat.
      const float s = i > 0 && i < last ? slope(i - 1, i + 1) : 0;
      k[i].inTangent = k[i].outTangent = s;
    }
  }
  out = AnimationCurve(std::move(k));
  return true;
}

namespace {

constexpr const char* kEngineAsset = "sound/engine";
constexpr const char* kEffectsAsset = "sound/effects";

// The load's result is not checked: after a failure the caller goes on with whatever the record
// holds.
template <class T>
T LoadContent(const char* path) {
  T out;
  LoadContentAsset(out, path, "sound");
  return out;
}

const AudioClip* Clip(const std::string& name) { return name.empty() ? nullptr : AudioClip::Load(name); }

}  // namespace

bool ConfigureEngineSound(BikeEngineSound& s, const EngineSoundAsset& c) {
  s.masterVolume = c.masterVolume;
  s.dopplerAmount = c.dopplerAmount;
  s.pitchMultiplier = c.pitchMultiplier;
  s.minDistance = c.minDistance;
  s.maxDistance = c.maxDistance;
  s.singleGear = c.singleGear;
  s.shiftOnGearChange = c.shiftOnGearChange;
  s.shiftSignalSeconds = c.shiftSignalSeconds;
  s.idleClip = Clip(c.idleClip);
  s.lowOnClip = Clip(c.lowOnClip);
  s.medOnClip = Clip(c.medOnClip);
  s.highOnClip = Clip(c.highOnClip);
  s.shiftingSoundClip = Clip(c.shiftingSoundClip);
  const struct {
    const char* name;
    const CurveAsset& in;
    AnimationCurve& out;
  } curves[] = {
      {"idleVolCurve", c.idleVolCurve, s.idleVolCurve},       {"lowVolCurve", c.lowVolCurve, s.lowVolCurve},
      {"medVolCurve", c.medVolCurve, s.medVolCurve},          {"highVolCurve", c.highVolCurve, s.highVolCurve},
      {"idlePitchCurve", c.idlePitchCurve, s.idlePitchCurve}, {"lowPitchCurve", c.lowPitchCurve, s.lowPitchCurve},
      {"medPitchCurve", c.medPitchCurve, s.medPitchCurve},    {"highPitchCurve", c.highPitchCurve, s.highPitchCurve},
  };
  bool ok = true;
  // A curve that fails keeps what the component already had, and the loop goes on, so one call
  // reports each bad curve by name.
  for (const auto& curve : curves) {
    std::string why;
    if (!curve.in.Build(curve.out, &why)) {
      log::Error(std::string("engine sound ") + curve.name + ": " + why);
      ok = false;
    }
  }
  return ok;
}

BikeEngineSound& AddEngineSound(GameObject& bike) {
  BikeEngineSound& sound = bike.AddComponent<BikeEngineSound>();
  ConfigureEngineSound(sound, LoadContent<EngineSoundAsset>(kEngineAsset));
  return sound;
}

void AddRaceSound(Engine& engine) { AddRaceSound(engine, engine.FindWithTag("MainCamera")); }

void AddRaceSound(Engine& engine, GameObject* camera) {
  const auto fx = LoadContent<EffectsAsset>(kEffectsAsset);

  GameObject* host = engine.Find("AudioManager");
  AudioManager* found = host ? host->GetComponent<AudioManager>() : nullptr;
  AudioManager& audio = found ? *found : engine.CreateObject("AudioManager").AddComponent<AudioManager>();
  audio.crashClip = Clip(fx.crashClip);
  audio.timerClip = Clip(fx.timerClip);
  audio.railingClip = Clip(fx.railingClip);
  audio.overtakeClip = Clip(fx.overtakeClip);
  audio.failClip = Clip(fx.failClip);
  audio.completeClip = Clip(fx.completeClip);
  audio.collectClip = Clip(fx.collectClip);

  // The manager's clips are already set by now, so a race without a camera loses only the
  // listener, ambience and interface sounds.
  if (!camera) {
    log::Error("race sound: no main camera to carry the listener");
    return;
  }
  camera->AddComponent<AudioListener>();
  AudioSource& ambience = camera->AddComponent<AudioSource>(Clip(fx.ambienceClip));
  ambience.loop = true;
  // Starts silent; the CameraAmbience added below is what sets the volume.
  ambience.volume = 0;
  ambience.playOnEnable = true;
  ambience.spatialBlend = fx.ambienceSpatialBlend;
  ambience.minDistance = fx.ambienceMinDistance;
  ambience.maxDistance = fx.ambienceMaxDistance;
  camera->AddComponent<CameraAmbience>();

  UIButtonSound& ui = camera->AddComponent<UIButtonSound>();
  ui.clickSound = Clip(fx.clickSound);
  ui.closeSound = Clip(fx.closeSound);
  ui.selectSound = Clip(fx.selectSound);
}

UIButtonSound& AddButtonSounds(GameObject& camera) {
  const auto fx = LoadContent<EffectsAsset>(kEffectsAsset);
  UIButtonSound& ui = camera.AddComponent<UIButtonSound>();
  ui.clickSound = Clip(fx.clickSound);
  ui.closeSound = Clip(fx.closeSound);
  ui.selectSound = Clip(fx.selectSound);
  return ui;
}

void PreloadSceneClips(bool race) {
  const auto fx = LoadContent<EffectsAsset>(kEffectsAsset);
  // The returned pointers are dropped; the call matters only for leaving the clip in the cache.
  for (const std::string* name : {&fx.clickSound, &fx.closeSound, &fx.selectSound}) Clip(*name);
  if (!race) {
    Clip(fx.musicClip);
    return;
  }
  const auto e = LoadContent<EngineSoundAsset>(kEngineAsset);
  for (const std::string* name : {&e.idleClip, &e.lowOnClip, &e.medOnClip, &e.highOnClip, &e.shiftingSoundClip,
                                  &fx.crashClip, &fx.timerClip, &fx.railingClip, &fx.overtakeClip, &fx.failClip,
                                  &fx.completeClip, &fx.collectClip, &fx.ambienceClip})
    Clip(*name);
}

MenuMusic& AddMenuMusic(GameObject& host) {
  const auto fx = LoadContent<EffectsAsset>(kEffectsAsset);
  MenuMusic& music = host.AddComponent<MenuMusic>();
  music.musicClip = Clip(fx.musicClip);
  music.volume = fx.musicVolume;
  return music;
}

}  // namespace kestrio
