/*
 * Mixes the engine from four loops whose volume and pitch OnFrame sets from the revs.
 * OnFirstEnable builds the sources; after that OnFrame enables or disables them as the race state
 * and crashes demand, with m_StartedSound recording which holds. DriveShifting turns an up-shift
 * into a timed isShifting signal, and playOnce reduces that signal to one sound per period.
 */
#include "presentation/BikeEngineSound.h"

#include <cmath>

#include "platform/Audio.h"
#include "presentation/SoundSettings.h"
#include "sim/BikeController.h"
#include "sim/RaceState.h"

namespace kestrio {

namespace {
// Sound draws its own numbers so the race plays the same with sound on or off.
constexpr uint64_t kSoundSeedSalt = 0x5eed50d1ull;
}  // namespace

void BikeEngineSound::ComputeRevs(bool atStart) {
  if (!m_BikeController) return;
  if (singleGear) {
    const float top = m_BikeController->maxSpeed;
    // With a single gear the revs are the share of top speed, so 30 out of 60 gives 0.5; a top
    // speed of zero gives 0 instead of a division by zero.
    const float r = top != 0 ? m_BikeController->curSpeed / top : 0.0f;
    revs = atStart ? std::fabs(r) : r;
  } else {
    revs = m_BikeController->Revs();
  }
}

AudioSource* BikeEngineSound::SetUpEngineAudioSource(const AudioClip* clip) {
  AudioSource& s = gameObject().AddComponent<AudioSource>();
  s.clip = clip;
  // The loop runs silently until OnFrame writes its first curve volume.
  s.volume = 0;
  s.loop = true;
  // Start each loop somewhere else so the layers do not run in phase.
  s.SetTime(random_.RangeFloat(0, clip ? clip->length() : 0));
  s.Play();
  s.minDistance = minDistance;
  s.maxDistance = maxDistance;
  s.dopplerLevel = 1;
  s.spatialBlend = dopplerAmount;
  return &s;
}

void BikeEngineSound::OnFirstEnable() {
  m_BikeController = gameObject().GetComponent<BikeController>();
  ComputeRevs(true);
  sound_ = SoundEnabled();
  if (!sound_) return;
  // Seeding must precede the source setup, which draws a random start position for each loop.
  random_.Seed(engine().config().seed ^ kSoundSeedSalt);
  m_Idle = SetUpEngineAudioSource(idleClip);
  m_Low = SetUpEngineAudioSource(lowOnClip);
  m_Med = SetUpEngineAudioSource(medOnClip);
  m_High = SetUpEngineAudioSource(highOnClip);
  // The shift voice is made with the loops so a shift costs no allocation.
  AudioSource& shift = gameObject().AddComponent<AudioSource>();
  shift.clip = shiftingSoundClip;
  shift.volume = 0;
  shift.loop = false;
  m_Shifting = &shift;
  if (m_BikeController) lastGear_ = m_BikeController->curGear;
}

void BikeEngineSound::StartSound() {
  // This reaches every AudioSource on the object, the shift voice included, not just the four
  // loops.
  for (const auto& c : gameObject().components())
    if (auto* s = dynamic_cast<AudioSource*>(c.get())) s->SetEnabled(true);
  m_StartedSound = true;
}

void BikeEngineSound::StopSound() {
  for (const auto& c : gameObject().components())
    if (auto* s = dynamic_cast<AudioSource*>(c.get())) s->SetEnabled(false);
  m_StartedSound = false;
}

void BikeEngineSound::CreateShiftSound() {
  if (!m_Shifting) return;
  AudioSource& s = *m_Shifting;
  s.maxDistance = maxDistance;
  s.spatialBlend = 1;
  s.volume = masterVolume;
  s.pitch = random_.RangeFloat(0.69f, 1.69f);
  s.loop = false;
  s.clip = shiftingSoundClip;
  s.Play();
  shiftLive_ = true;
  ++shiftsPlayed_;
}

void BikeEngineSound::RemoveShiftSound() {
  // Without this flag Stop() would be called on every frame outside a shift. A clip longer than
  // the shift period is cut off here.
  if (!shiftLive_) return;
  m_Shifting->Stop();
  shiftLive_ = false;
}

void BikeEngineSound::DriveShifting(float dt) {
  if (!m_BikeController) return;
  const int gear = m_BikeController->curGear;
  // A lastGear_ of -1 means no gear has been seen, so a first reading is not taken for an
  // up-shift. Down-shifts only update lastGear_.
  if (lastGear_ >= 0 && gear > lastGear_ && m_StartedSound) shiftTimer_ = shiftSignalSeconds;
  lastGear_ = gear;
  // The flag is read before dt is taken off, so even a frame longer than the signal reports the
  // shift once. With 0.2 s and frames of 0.06 s the timer reads 0.2, 0.14, 0.08 and 0.02, giving
  // four frames of true, then false at -0.04.
  isShifting = shiftTimer_ > 0;
  shiftTimer_ -= dt;
}

void BikeEngineSound::OnFrame() {
  ComputeRevs(false);
  if (!sound_) return;

  const RaceState* gm = RaceState::Current();
  const bool running = gm && gm->gameState == Enums::GameState::Running;
  const bool crashed = m_BikeController && m_BikeController->isCrashed;
  if (m_StartedSound && (!running || crashed)) StopSound();
  if (running && !m_StartedSound && !crashed) StartSound();

  if (m_StartedSound) {
    // Past the sound_ check the four sources exist, so they need no null test.
    m_Idle->volume = idleVolCurve.Evaluate(revs) * masterVolume;
    m_Low->volume = lowVolCurve.Evaluate(revs) * masterVolume;
    m_Med->volume = medVolCurve.Evaluate(revs) * masterVolume;
    m_High->volume = highVolCurve.Evaluate(revs) * masterVolume;
    m_Idle->pitch = idlePitchCurve.Evaluate(revs) * pitchMultiplier;
    m_Low->pitch = lowPitchCurve.Evaluate(revs) * pitchMultiplier;
    m_Med->pitch = medPitchCurve.Evaluate(revs) * pitchMultiplier;
    m_High->pitch = highPitchCurve.Evaluate(revs) * pitchMultiplier;
  }

  if (shiftOnGearChange) DriveShifting(engine().time().deltaTime);
  if (!isShifting) {
    playOnce = false;
    RemoveShiftSound();
  } else if (!playOnce) {
    // An up-shift during the period reloads the timer and prolongs isShifting, but playOnce keeps
    // it from starting a second sound.
    CreateShiftSound();
    playOnce = true;
  }
}

}  // namespace kestrio
