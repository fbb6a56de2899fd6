#pragma once
// Scene values of the race's and the menu's sound, read from assets/sound/.
// Clip names are asset paths ("Sounds/crash"); curves are lists of keys.
#include <string>
#include <vector>

#include "platform/AnimationCurve.h"

namespace kestrio {

// A curve as content: keys are [time, value] or [time, value, inTangent, outTangent].
// shape "smooth": two-number keys get auto tangents (flat at the ends);
// shape "linear": two-number keys get the slopes of their segments (straight lines).
struct CurveAsset {
  std::string shape = "smooth";
  std::vector<std::vector<float>> keys;

  template <class V>
  void Visit(V& v) { v("shape", shape); v("keys", keys); }

  // False when a key does not have 2 or 4 numbers, keys do not move on in time
  // or the shape is unknown; why says which.
  bool Build(AnimationCurve& out, std::string* why) const;
};

struct EngineSoundAsset {
  float masterVolume = 1;
  float dopplerAmount = 1;
  float pitchMultiplier = 1;
  float minDistance = 1;
  float maxDistance = 500;
  bool singleGear = false;
  bool shiftOnGearChange = false;
  float shiftSignalSeconds = 0.2f;
  std::string idleClip, lowOnClip, medOnClip, highOnClip, shiftingSoundClip;
  CurveAsset idleVolCurve, lowVolCurve, medVolCurve, highVolCurve;
  CurveAsset idlePitchCurve, lowPitchCurve, medPitchCurve, highPitchCurve;

  template <class V>
  void Visit(V& v) {
    v("masterVolume", masterVolume);
    v("dopplerAmount", dopplerAmount);
    v("pitchMultiplier", pitchMultiplier);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
    v("singleGear", singleGear);
    v("shiftOnGearChange", shiftOnGearChange);
    v("shiftSignalSeconds", shiftSignalSeconds);
    v("idleClip", idleClip);
    v("lowOnClip", lowOnClip);
    v("medOnClip", medOnClip);
    v("highOnClip", highOnClip);
    v("shiftingSoundClip", shiftingSoundClip);
    v("idleVolCurve", idleVolCurve);
    v("lowVolCurve", lowVolCurve);
    v("medVolCurve", medVolCurve);
    v("highVolCurve", highVolCurve);
    v("idlePitchCurve", idlePitchCurve);
    v("lowPitchCurve", lowPitchCurve);
    v("medPitchCurve", medPitchCurve);
    v("highPitchCurve", highPitchCurve);
  }
};

struct EffectsAsset {
  // The race's effects.
  std::string crashClip, timerClip, railingClip, overtakeClip, failClip, completeClip, collectClip;
  // Interface sounds.
  std::string clickSound, closeSound, selectSound;
  // The camera's ambience loop.
  std::string ambienceClip;
  float ambienceMinDistance = 1, ambienceMaxDistance = 500;
  float ambienceSpatialBlend = 0;
  // The menu's music loop.
  std::string musicClip;
  float musicVolume = 0.6f;

  template <class V>
  void Visit(V& v) {
    v("crashClip", crashClip);
    v("timerClip", timerClip);
    v("railingClip", railingClip);
    v("overtakeClip", overtakeClip);
    v("failClip", failClip);
    v("completeClip", completeClip);
    v("collectClip", collectClip);
    v("clickSound", clickSound);
    v("closeSound", closeSound);
    v("selectSound", selectSound);
    v("ambienceClip", ambienceClip);
    v("ambienceMinDistance", ambienceMinDistance);
    v("ambienceMaxDistance", ambienceMaxDistance);
    v("ambienceSpatialBlend", ambienceSpatialBlend);
    v("musicClip", musicClip);
    v("musicVolume", musicVolume);
  }
};

}  // namespace kestrio
