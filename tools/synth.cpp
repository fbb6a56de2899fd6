// Builds the game's sound clips from scratch: engine loops, effects, interface
// sounds and the music loop. Deterministic (own random generator, fixed seeds)
// and fast, so the build can run it every time the sources change.
//
//   kestrio_synth OUTPUT_DIR [NAME...]   (no names: every clip)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/WavFile.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr float kPeak = 0.7079f;  // -3 dBFS

using Buffer = std::vector<float>;

// xorshift64*: the same numbers on every platform and compiler.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 2685821657736338717ull;
  }
  double Uniform() { return (Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Bipolar() { return Uniform() * 2 - 1; }
  double Range(double a, double b) { return a + (b - a) * Uniform(); }
};

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// --- Filters -------------------------------------------------------------

struct OnePoleLow {
  double a = 0, y = 0;
  explicit OnePoleLow(double hz = 1000) { Set(hz); }
  void Set(double hz) { a = 1 - std::exp(-kTwoPi * hz / kRate); }
  double operator()(double x) { return y += a * (x - y); }
};

struct OnePoleHigh {
  OnePoleLow low;
  explicit OnePoleHigh(double hz = 20) : low(hz) {}
  double operator()(double x) { return x - low(x); }
};

// Chamberlin state-variable filter, run twice per sample for stability up high.
struct Svf {
  double low = 0, band = 0, f = 0, q = 1;
  void Set(double hz, double resonance) {
    f = 2 * std::sin(kPi * std::min(hz, kRate * 0.22) / (2.0 * kRate));
    q = 1.0 / resonance;
  }
  double Band(double x) {
    for (int i = 0; i < 2; ++i) {
      low += f * band;
      double high = x - low - q * band;
      band += f * high;
    }
    return band;
  }
  double Low(double x) {
    Band(x);
    return low;
  }
};

// Two-pole resonator: rings at hz with a decay time (seconds to -60 dB).
struct Resonator {
  double b1 = 0, b2 = 0, y1 = 0, y2 = 0, gain = 1;
  Resonator(double hz, double decay) {
    double r = std::exp(-6.9 / (decay * kRate));
    b1 = 2 * r * std::cos(kTwoPi * hz / kRate);
    b2 = -r * r;
    gain = 1 - r;
  }
  double operator()(double x) {
    double y = gain * x + b1 * y1 + b2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// --- Oscillators -----------------------------------------------------------

double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

struct Osc {
  double phase = 0;  // [0, 1)
  double Saw(double hz) {
    double dt = hz / kRate;
    double v = 2 * phase - 1 - PolyBlep(phase, dt);
    Step(dt);
    return v;
  }
  double Square(double hz, double width = 0.5) {
    double dt = hz / kRate;
    double v = (phase < width ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 1 - width, 1.0), dt);
    Step(dt);
    return v;
  }
  double Sine(double hz) {
    double v = std::sin(kTwoPi * phase);
    Step(hz / kRate);
    return v;
  }
  void Step(double dt) {
    phase += dt;
    phase -= std::floor(phase);
  }
};

// --- Envelopes and finishing ----------------------------------------------

// 0 → 1 over `attack` seconds (raised cosine), then exponential decay.
double AttackDecay(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return 0.5 - 0.5 * std::cos(kPi * t / attack);
  return std::exp(-(t - attack) / decay);
}

void FadeEdges(Buffer& b, int channels, double inSeconds, double outSeconds) {
  std::size_t frames = b.size() / channels;
  std::size_t fin = std::min<std::size_t>(frames, Samples(inSeconds));
  std::size_t fout = std::min<std::size_t>(frames, Samples(outSeconds));
  for (std::size_t i = 0; i < fin; ++i)
    for (int c = 0; c < channels; ++c) b[i * channels + c] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fin));
  for (std::size_t i = 0; i < fout; ++i)
    for (int c = 0; c < channels; ++c)
      b[(frames - 1 - i) * channels + c] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fout));
}

void RemoveDcOneShot(Buffer& b, int channels) {
  for (int c = 0; c < channels; ++c) {
    OnePoleHigh hp(15);
    for (std::size_t i = c; i < b.size(); i += channels) b[i] = static_cast<float>(hp(b[i]));
  }
}

void Normalize(Buffer& b, float peak = kPeak) {
  float m = 0;
  for (float v : b) m = std::max(m, std::fabs(v));
  if (m <= 0) return;
  float g = peak / m;
  for (float& v : b) v *= g;
}

// Loops: the material is generated `overlap` frames longer than the loop and
// the surplus is cross-faded (equal power) over the loop's start, so the last
// frame runs straight into the first.
Buffer WrapLoop(const Buffer& longer, int channels, std::size_t loopFrames) {
  std::size_t total = longer.size() / channels;
  std::size_t overlap = total - loopFrames;
  Buffer out(longer.begin(), longer.begin() + loopFrames * channels);
  for (std::size_t i = 0; i < overlap; ++i) {
    double w = static_cast<double>(i) / overlap;  // weight of the head
    double gHead = std::sin(0.5 * kPi * w), gTail = std::cos(0.5 * kPi * w);
    for (int c = 0; c < channels; ++c) {
      std::size_t k = i * channels + c;
      out[k] = static_cast<float>(gHead * longer[k] + gTail * longer[(loopFrames + i) * channels + c]);
    }
  }
  return out;
}

// Circular clean-up of a seamless loop: remove its mean, then rotate it so it
// starts on the quietest zero crossing within `searchSeconds` before the
// start (whole loop when negative; music keeps its downbeat a hair after the
// start). Rotation keeps the loop seamless and lets it start and end near zero.
void FinishLoop(Buffer& b, int channels, double searchSeconds = -1) {
  std::size_t frames = b.size() / channels;
  for (int c = 0; c < channels; ++c) {
    double mean = 0;
    for (std::size_t i = c; i < b.size(); i += channels) mean += b[i];
    mean /= frames;
    for (std::size_t i = c; i < b.size(); i += channels) b[i] -= static_cast<float>(mean);
  }
  std::size_t limit = searchSeconds < 0 ? frames : std::min<std::size_t>(frames, Samples(searchSeconds));
  std::size_t best = 0;
  double bestCost = 1e30;
  for (std::size_t k = 0; k < limit; ++k) {
    std::size_t i = (frames - k) % frames;
    std::size_t prev = (i + frames - 1) % frames;
    double cost = 0;
    for (int c = 0; c < channels; ++c) {
      double a = b[prev * channels + c], x = b[i * channels + c];
      cost += std::fabs(a) + std::fabs(x) + (a * x > 0 ? 1.0 : 0.0);  // prefer a sign change
    }
    if (cost < bestCost) {
      bestCost = cost;
      best = i;
    }
  }
  std::rotate(b.begin(), b.begin() + best * channels, b.end());
  Normalize(b);
}

void FinishOneShot(Buffer& b, int channels, double fadeIn = 0.002, double fadeOut = 0.03) {
  RemoveDcOneShot(b, channels);
  FadeEdges(b, channels, fadeIn, fadeOut);
  Normalize(b);
}

// Adds `frames` of a generator at `start`, wrapping around the buffer end
// (the music and the engine build their loops circularly).
void AddWrapped(Buffer& b, int channels, long start, int frames, const std::function<void(int, double*)>& gen) {
  long total = static_cast<long>(b.size() / channels);
  double frame[2];
  for (int i = 0; i < frames; ++i) {
    frame[0] = frame[1] = 0;
    gen(i, frame);
    long at = ((start + i) % total + total) % total;
    for (int c = 0; c < channels; ++c) b[at * channels + c] += static_cast<float>(frame[c]);
  }
}

// --- Engine loops ---------------------------------------------------------

struct EngineVoice {
  double firing;      // combustion pulses per second
  double resonance;   // exhaust body resonance, Hz
  double brightness;  // final low-pass, Hz
  double grit;        // mechanical noise level
  uint64_t seed;
};

// A seamless loop of firing pulses: each pulse is a short burst that excites
// the exhaust resonances; alternating pulse strength gives the lumpy half-order
// note, a slow periodic swell keeps it alive. Everything is placed on a
// circular buffer so the loop has no seam.
Buffer EngineLoop(const EngineVoice& v) {
  const int loop = Samples(2.0);
  const int pulses = static_cast<int>(std::lround(v.firing * 2.0));
  const double period = static_cast<double>(loop) / pulses;
  const double fire = kRate / period;  // exact firing rate that fits the loop
  Rng rng(v.seed);
  Buffer b(loop, 0.0f);

  // Pulse excitation (circular), then the resonant body run twice around the
  // loop so its state at the seam is the steady one.
  Buffer excite(loop, 0.0f);
  for (int k = 0; k < pulses; ++k) {
    double swell = 1 + 0.12 * std::sin(kTwoPi * 3.0 * k / pulses) + 0.05 * std::sin(kTwoPi * 7.0 * k / pulses);
    double amp = (k % 2 ? 0.78 : 1.0) * swell * (1 + 0.06 * rng.Bipolar());
    double at = k * period + rng.Bipolar() * 0.015 * period;
    int len = std::max(8, static_cast<int>(period * 0.6));
    long start = static_cast<long>(std::floor(at));
    for (int i = 0; i < len; ++i) {
      double t = static_cast<double>(i) / kRate;
      double e = AttackDecay(t, 0.0004, period * 0.18 / kRate);
      excite[((start + i) % loop + loop) % loop] += static_cast<float>(amp * e * (0.8 + 0.4 * rng.Bipolar()));
    }
  }
  Resonator r1(v.resonance, 0.05), r2(v.resonance * 2.37, 0.03), r3(v.resonance * 0.5, 0.08);
  Svf grit;
  grit.Set(3200, 0.9);
  OnePoleLow pulseEnv(60);
  Rng noise(v.seed + 99);
  for (int pass = 0; pass < 2; ++pass) {
    Rng n = noise;
    for (int i = 0; i < loop; ++i) {
      double x = excite[i];
      double body = r1(x) * 1.0 + r2(x) * 0.45 + r3(x) * 0.6;
      double env = pulseEnv(std::fabs(x));
      double mech = grit.Band(n.Bipolar()) * v.grit * (0.3 + 4 * env);
      if (pass == 1) b[i] = static_cast<float>(body * 6 + mech);
    }
  }

  // Tonal core: harmonics of the firing rate and its half order, an exact
  // number of cycles per loop.
  double harm[] = {1.0, 0.55, 0.35, 0.22, 0.15, 0.09, 0.06, 0.04};
  double phases[8];
  for (double& p : phases) p = rng.Uniform();
  double sub = rng.Uniform();
  for (int i = 0; i < loop; ++i) {
    double cyc = static_cast<double>(i) / period;  // firing cycles so far
    double wob = 1 + 0.04 * std::sin(kTwoPi * 2.0 * i / loop);
    double s = 0.35 * std::sin(kTwoPi * (0.5 * cyc + sub));
    for (int h = 0; h < 8; ++h) s += harm[h] * std::sin(kTwoPi * ((h + 1) * cyc + phases[h]));
    b[i] += static_cast<float>(0.25 * s * wob);
  }
  (void)fire;

  // Tone: low-pass twice around the loop (steady state at the seam), plus a
  // gentle saturation for bite.
  for (int stage = 0; stage < 2; ++stage) {
    OnePoleLow lp(v.brightness);
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < loop; ++i) {
        double y = lp(b[i]);
        if (pass == 1) b[i] = static_cast<float>(y);
      }
  }
  Normalize(b, 1.0f);
  for (float& x : b) x = static_cast<float>(std::tanh(1.6 * x));
  FinishLoop(b, 1);
  return b;
}

// --- Effects ----------------------------------------------------------------

Buffer GearShift() {
  Buffer b(Samples(0.45), 0.0f);
  Rng rng(11);
  Svf click;
  click.Set(2600, 2.0);
  Svf click2;
  click2.Set(4100, 3.0);
  Resonator pop(140, 0.05), pop2(320, 0.03);
  Osc thump;
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double s = 0;
    // Lever clack, then the dog engaging 28 ms later.
    s += click.Band(rng.Bipolar()) * (AttackDecay(t, 0.0005, 0.006) + 0.6 * AttackDecay(t - 0.028, 0.0005, 0.009));
    s += click2.Band(rng.Bipolar()) * 0.5 * AttackDecay(t - 0.028, 0.0003, 0.004);
    // Drivetrain thump with a falling pitch.
    double f = 95 * std::exp(-t * 6) + 55;
    s += 0.9 * thump.Sine(f) * AttackDecay(t - 0.026, 0.002, 0.05);
    // A few exhaust pops as the revs fall away.
    double x = 0;
    for (int k = 0; k < 7; ++k) {
      double at = 0.05 + k * (0.022 + 0.004 * k);
      double dt = t - at;
      if (dt >= 0 && dt < 0.004) x += (0.9 - 0.11 * k) * rng.Bipolar() * AttackDecay(dt, 0.0003, 0.0015);
    }
    s += 3.0 * (pop(x) + 0.5 * pop2(x));
    b[i] = static_cast<float>(s);
  }
  FinishOneShot(b, 1, 0.0005, 0.08);
  return b;
}

Buffer Crash() {
  const double length = 2.2;
  Buffer b(Samples(length), 0.0f);
  Rng rng(23);
  struct Hit { double at, strength; };
  const Hit hits[] = {{0.0, 1.0}, {0.17, 0.55}, {0.41, 0.35}, {0.66, 0.2}};
  // Sheet metal: inharmonic partials, each struck by every impact.
  const double partials[] = {283, 517, 741, 1093, 1466, 1987, 2614, 3381, 4470};
  std::vector<Resonator> metal;
  // Higher partials die away sooner; none outlasts the clip.
  for (double p : partials) metal.emplace_back(p * (1 + 0.01 * rng.Bipolar()), rng.Range(0.35, 0.9) * std::min(1.0, std::sqrt(900 / p)));
  Svf body;
  Svf scrape;
  scrape.Set(2200, 1.2);
  Osc boom;
  OnePoleLow debrisLp(6000);
  std::vector<Resonator> tinkles;
  std::vector<double> tinkleAt;
  for (int k = 0; k < 18; ++k) {
    tinkles.emplace_back(rng.Range(2800, 7200), rng.Range(0.03, 0.12));
    tinkleAt.push_back(rng.Range(0.08, 1.3));
  }
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double impact = 0, excite = 0;
    for (const Hit& h : hits) {
      double dt = t - h.at;
      impact += h.strength * AttackDecay(dt, 0.001, 0.09);
      if (dt >= 0 && dt < 0.006) excite += h.strength * rng.Bipolar() * AttackDecay(dt, 0.0003, 0.002);
    }
    double cutoff = 900 + 7000 * std::exp(-t * 5);
    body.Set(cutoff, 0.8);
    double s = 0.9 * body.Low(rng.Bipolar()) * impact;
    double m = 0;
    for (auto& r : metal) m += r(excite);
    s += 2.5 * m;
    s += 0.9 * boom.Sine(48 * std::exp(-t * 2) + 32) * AttackDecay(t, 0.003, 0.35);
    s += 0.35 * scrape.Band(rng.Bipolar()) * AttackDecay(t - 0.05, 0.05, 0.35) * (0.6 + 0.4 * std::sin(kTwoPi * 13 * t));
    double tk = 0;
    for (std::size_t k = 0; k < tinkles.size(); ++k) {
      double dt = t - tinkleAt[k];
      double e = (dt >= 0 && dt < 0.002) ? rng.Bipolar() : 0;
      tk += tinkles[k](e);
    }
    s += 6.0 * debrisLp(tk);
    b[i] = static_cast<float>(s);
  }
  for (float& x : b) x = static_cast<float>(std::tanh(x * 1.2));
  FinishOneShot(b, 1, 0.0008, 0.25);
  return b;
}

// A soft, slightly hollow lead for the stings.
double StingVoice(Osc& a, Osc& b, Svf& f, double hz, double t, double attack, double decay, double vibrato) {
  double vib = 1 + vibrato * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.3);
  double x = 0.6 * a.Saw(hz * vib) + 0.4 * b.Square(hz * 1.002 * vib, 0.35);
  f.Set(hz * 3 + 1200 * std::exp(-t * 4), 0.9);
  return f.Low(x) * AttackDecay(t, attack, decay);
}

Buffer Fail() {
  Buffer b(Samples(2.3), 0.0f);
  // Falling minor line that settles on a low minor chord.
  struct Note { double at, len; int midi; double gain; };
  const Note notes[] = {{0.00, 0.30, 69, 0.8}, {0.22, 0.30, 65, 0.8}, {0.44, 0.30, 62, 0.8},
                        {0.70, 1.55, 50, 0.6}, {0.70, 1.55, 53, 0.5}, {0.70, 1.55, 57, 0.45}};
  for (const Note& n : notes) {
    Osc a, c;
    Svf f;
    double hz = NoteHz(n.midi);
    int start = Samples(n.at);
    int len = std::min<int>(Samples(n.len + 0.1), static_cast<int>(b.size()) - start);
    for (int i = 0; i < len; ++i) {
      double t = static_cast<double>(i) / kRate;
      double rel = t > n.len ? std::exp(-(t - n.len) / 0.03) : 1;
      bool last = n.len > 1;
      double bend = last ? 1 - 0.015 * std::min(1.0, t / 1.2) : 1;  // sags a little
      b[start + i] += static_cast<float>(n.gain * rel * StingVoice(a, c, f, hz * bend, t, 0.008, last ? 0.9 : 0.35, last ? 0.006 : 0));
    }
  }
  FinishOneShot(b, 1, 0.001, 0.3);
  return b;
}

// Bell-like tone: a few partials with their own decays.
double Bell(double hz, double t, double decay) {
  if (t < 0) return 0;
  double a = AttackDecay(t, 0.003, decay);
  return a * (std::sin(kTwoPi * hz * t) + 0.35 * std::sin(kTwoPi * 2 * hz * t) * std::exp(-t * 3) +
              0.12 * std::sin(kTwoPi * 3.01 * hz * t) * std::exp(-t * 6));
}

Buffer Complete() {
  Buffer b(Samples(2.0), 0.0f);
  const int arp[] = {72, 76, 79, 84};  // C E G C, rising
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double s = 0;
    for (int k = 0; k < 4; ++k) {
      double at = k * 0.085;
      s += 0.5 * Bell(NoteHz(arp[k]), t - at, k == 3 ? 0.9 : 0.25);
    }
    // The chord rings out under the last note.
    const int chord[] = {60, 64, 67, 72};
    for (int m : chord) s += 0.22 * Bell(NoteHz(m), t - 0.34, 0.8);
    // A little shimmer on top.
    s += 0.08 * Bell(NoteHz(91), t - 0.36, 0.4) + 0.06 * Bell(NoteHz(96), t - 0.42, 0.35);
    b[i] = static_cast<float>(s);
  }
  FinishOneShot(b, 1, 0.001, 0.3);
  return b;
}

Buffer Coin() {
  Buffer b(Samples(0.38), 0.0f);
  Osc o;
  OnePoleLow lp(7000);
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    bool second = t >= 0.065;
    double hz = second ? NoteHz(88) : NoteHz(83);  // a fourth up: B to E
    double env = second ? AttackDecay(t - 0.065, 0.001, 0.11) : AttackDecay(t, 0.001, 0.2);
    double x = 0.7 * o.Square(hz, 0.5) + 0.3 * std::sin(kTwoPi * 2 * hz * t);
    b[i] = static_cast<float>(lp(x) * env);
  }
  FinishOneShot(b, 1, 0.0008, 0.05);
  return b;
}

Buffer Whoosh() {
  const double length = 0.95, peakAt = 0.36;
  Buffer b(Samples(length), 0.0f);
  Rng rng(41);
  Svf band, bandB, band2;
  Osc hum;
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Centre frequency falls fastest as the vehicle passes.
    double pass = 1 / (1 + std::exp((t - peakAt) / 0.06));
    double fc = 350 + 2600 * pass;
    band.Set(fc, 1.4);
    bandB.Set(fc, 1.4);
    band2.Set(fc * 2.1, 2.5);
    double rise = std::exp(-std::pow((t - peakAt) / 0.16, 2));
    double tail = t > peakAt ? std::exp(-(t - peakAt) / 0.22) : rise;
    double env = t < peakAt ? rise : tail;
    double n = rng.Bipolar();
    double s = 2.5 * bandB.Band(band.Band(n)) + 0.3 * band2.Band(n);  // two stages: a clear sweep
    double tyre = 0.18 * hum.Sine(140 + 70 * pass) * env;
    b[i] = static_cast<float>((s + tyre) * env);
  }
  FinishOneShot(b, 1, 0.005, 0.08);
  return b;
}

Buffer TimerLoop() {
  Buffer b(Samples(1.0), 0.0f);
  for (double at : {0.0, 0.5}) {
    int start = Samples(at);
    int len = Samples(0.14);
    for (int i = 0; i < len; ++i) {
      double t = static_cast<double>(i) / kRate;
      double env = std::min(1.0, t / 0.004) * std::min(1.0, (0.14 - t) / 0.03);
      env = std::max(0.0, env);
      double hz = 1318.5;
      double x = std::sin(kTwoPi * hz * t) + 0.25 * std::sin(kTwoPi * 3 * hz * t) + 0.3 * std::sin(kTwoPi * 2 * hz * t);
      b[start + i] += static_cast<float>(x * env * env);
    }
  }
  Normalize(b);  // starts and ends in silence: the seam is clean by itself
  return b;
}

Buffer RailScrape() {
  const int loop = Samples(2.0), overlap = Samples(0.25);
  Buffer b(loop + overlap, 0.0f);
  Rng rng(57);
  Svf hiss, hiss2;
  hiss.Set(2600, 0.9);
  hiss2.Set(5200, 1.4);
  Resonator ring1(1870, 0.25), ring2(3330, 0.18), ring3(5120, 0.12);
  OnePoleLow rumble(160), grainSmooth(900);
  double grain = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Grit: random sparks of friction of random strength.
    if (rng.Uniform() < 350.0 / kRate) grain = rng.Range(0.3, 1.0);
    grain *= 0.9985;
    double g = grainSmooth(grain);
    double n = rng.Bipolar();
    double s = (0.6 * hiss.Band(n) + 0.35 * hiss2.Band(n)) * (0.35 + g);
    double spark = n * g * g;
    s += 1.2 * (ring1(spark) + 0.7 * ring2(spark) + 0.5 * ring3(spark)) * 8;
    s += 0.6 * rumble(rng.Bipolar()) * (1 + 0.3 * std::sin(kTwoPi * 9 * t));
    b[i] = static_cast<float>(s);
  }
  Buffer out = WrapLoop(b, 1, loop);
  FinishLoop(out, 1);
  return out;
}

Buffer Ambience() {
  const int loop = Samples(8.0), overlap = Samples(1.0);
  Buffer b(loop + overlap, 0.0f);
  Rng rng(63);
  Svf wind;
  OnePoleLow road(110), road2(110), hiss(5000);
  double brown = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    double u = static_cast<double>(i) / loop;  // loop cycles
    // Gusts: whole cycles per loop so the modulation itself is seamless.
    double gust = 0.6 + 0.25 * std::sin(kTwoPi * u + 0.4) + 0.15 * std::sin(kTwoPi * 3 * u + 1.1) +
                  0.08 * std::sin(kTwoPi * 5 * u + 2.3);
    wind.Set(380 + 520 * gust, 1.3);
    double n = rng.Bipolar();
    brown = 0.995 * brown + 0.05 * n;
    double s = 0.55 * wind.Band(n) * gust;
    s += 0.8 * road2(road(brown));
    s += 0.06 * (n - hiss(n)) * (0.5 + 0.5 * gust);
    b[i] = static_cast<float>(s);
  }
  Buffer out = WrapLoop(b, 1, loop);
  FinishLoop(out, 1);
  return out;
}

// --- Interface --------------------------------------------------------------

Buffer UiClick() {
  Buffer b(Samples(0.06), 0.0f);
  Rng rng(71);
  Svf band;
  band.Set(3500, 1.5);
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double s = 0.8 * std::sin(kTwoPi * 1750 * t) * AttackDecay(t, 0.0006, 0.009);
    s += 0.5 * band.Band(rng.Bipolar()) * AttackDecay(t, 0.0003, 0.0025);
    b[i] = static_cast<float>(s);
  }
  FinishOneShot(b, 1, 0.0003, 0.015);
  return b;
}

Buffer UiClose() {
  Buffer b(Samples(0.18), 0.0f);
  Osc o;
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double hz = 420 + 320 * std::exp(-t / 0.04);
    double x = o.Sine(hz);
    b[i] = static_cast<float>((x + 0.15 * x * x * x) * AttackDecay(t, 0.002, 0.045));
  }
  FinishOneShot(b, 1, 0.001, 0.04);
  return b;
}

Buffer UiSelect() {
  Buffer b(Samples(0.24), 0.0f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double s = 0.5 * Bell(NoteHz(81), t, 0.05) + 0.6 * Bell(NoteHz(88), t - 0.055, 0.07);
    b[i] = static_cast<float>(s);
  }
  FinishOneShot(b, 1, 0.0005, 0.04);
  return b;
}

// --- Music --------------------------------------------------------------------

// Eight bars at 120 beats per minute (16 s), stereo. Every note is written onto
// a circular buffer, so tails of the last bar ring into the first and the loop
// has no seam.
Buffer Music() {
  constexpr double bpm = 120, beat = 60 / bpm, step = beat / 4;  // sixteenth
  constexpr int bars = 8;
  const int loop = Samples(bars * 4 * beat);
  Buffer b(loop * 2, 0.0f);
  auto at = [&](int bar, double beats) { return static_cast<long>(std::lround((bar * 4 + beats) * beat * kRate)); };
  Rng rng(89);

  // Chords, two bars each: Am, F, C, G.
  const int roots[4] = {45, 41, 48, 43};
  const int chords[4][3] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62}};

  // Kick on every beat.
  for (int bar = 0; bar < bars; ++bar)
    for (int q = 0; q < 4; ++q) {
      Osc o;
      AddWrapped(b, 2, at(bar, q), Samples(0.35), [&](int i, double* f) {
        double t = static_cast<double>(i) / kRate;
        double hz = 45 + 85 * std::exp(-t / 0.03);
        double x = o.Sine(hz) * AttackDecay(t, 0.001, 0.12) * 0.9;
        x += 0.15 * std::exp(-t / 0.002) * std::sin(kTwoPi * 1800 * t);
        f[0] = f[1] = x;
      });
    }
  // Snare on two and four.
  for (int bar = 0; bar < bars; ++bar)
    for (int q : {1, 3}) {
      Svf band;
      band.Set(1900, 0.8);
      Osc tone;
      Rng n(rng.Next());
      AddWrapped(b, 2, at(bar, q), Samples(0.3), [&](int i, double* f) {
        double t = static_cast<double>(i) / kRate;
        double x = 0.5 * band.Band(n.Bipolar()) * AttackDecay(t, 0.001, 0.07);
        x += 0.3 * tone.Sine(185) * AttackDecay(t, 0.001, 0.04);
        f[0] = x * 0.95;
        f[1] = x * 1.05;
      });
    }
  // Hats: closed on the sixteenths (accented off-beats), a few open ones.
  for (int bar = 0; bar < bars; ++bar)
    for (int s = 0; s < 16; ++s) {
      bool open = (s == 6 || s == 14) && bar % 2 == 1;
      double gain = (s % 4 == 2) ? 0.22 : (s % 2 ? 0.08 : 0.12);
      if (open) gain = 0.16;
      OnePoleHigh hp(7000);
      OnePoleHigh hp2(7000);
      Rng n(rng.Next());
      double decay = open ? 0.12 : 0.018;
      AddWrapped(b, 2, at(bar, s * 0.25), Samples(open ? 0.45 : 0.08), [&](int i, double* f) {
        double t = static_cast<double>(i) / kRate;
        double x = hp2(hp(n.Bipolar())) * gain * AttackDecay(t, 0.0005, decay);
        f[0] = x * 0.8;
        f[1] = x * 1.2;
      });
    }
  // Bass: rolling eighths, root with an octave lift.
  for (int bar = 0; bar < bars; ++bar)
    for (int e = 0; e < 8; ++e) {
      int root = roots[bar / 2];
      int midi = root + ((e == 3 || e == 7) ? 12 : 0);
      double hz = NoteHz(midi);
      Osc a, c;
      Svf lp;
      AddWrapped(b, 2, at(bar, e * 0.5), Samples(0.3), [&](int i, double* f) {
        double t = static_cast<double>(i) / kRate;
        double gate = t < 0.22 ? 1 : std::exp(-(t - 0.22) / 0.01);
        lp.Set(180 + 1400 * std::exp(-t / 0.05), 1.4);
        double x = lp.Low(0.6 * a.Saw(hz) + 0.4 * c.Square(hz * 0.5)) * AttackDecay(t, 0.002, 0.25) * gate;
        f[0] = f[1] = 0.55 * x;
      });
    }
  // Pad: detuned saws, wide, ducked under the kick.
  for (int ch = 0; ch < 4; ++ch) {
    long start = at(ch * 2, 0);
    double len = 8 * beat;
    for (int n = 0; n < 3; ++n) {
      double hz = NoteHz(chords[ch][n]);
      Osc l1, l2, r1, r2;
      l1.phase = rng.Uniform();
      r1.phase = rng.Uniform();
      Svf fl, fr;
      AddWrapped(b, 2, start, Samples(len + 0.4), [&](int i, double* f) {
        double t = static_cast<double>(i) / kRate;
        double env = std::min(1.0, t / 0.06) * (t > len ? std::exp(-(t - len) / 0.08) : 1.0);
        double beatPos = std::fmod(t, beat);
        double duck = 1 - 0.45 * std::exp(-beatPos / 0.09);
        double cut = 900 + 500 * std::sin(kTwoPi * t / (8 * beat));
        fl.Set(cut, 0.8);
        fr.Set(cut, 0.8);
        double left = fl.Low(l1.Saw(hz * 0.997) + 0.6 * l2.Saw(hz * 1.004));
        double right = fr.Low(r1.Saw(hz * 1.003) + 0.6 * r2.Saw(hz * 0.995));
        f[0] = 0.07 * left * env * duck;
        f[1] = 0.07 * right * env * duck;
      });
    }
  }
  // Plucked arpeggio in the second half of each chord, sixteenths up.
  for (int bar = 0; bar < bars; ++bar) {
    if (bar % 2 == 0 && bar < 4) continue;  // lighter first half
    const int* c = chords[bar / 2];
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int s = 0; s < 16; ++s) {
      int midi = c[pattern[s % 8]] + 12 + (s >= 8 ? 12 * (s % 2) : 0);
      double hz = NoteHz(midi);
      double pan = 0.5 + 0.3 * std::sin(kTwoPi * s / 16.0);
      Osc o;
      Svf lp;
      AddWrapped(b, 2, at(bar, s * 0.25), Samples(0.25), [&](int i, double* f) {
        double t = static_cast<double>(i) / kRate;
        lp.Set(900 + 3000 * std::exp(-t / 0.03), 1.0);
        double x = lp.Low(o.Square(hz, 0.3)) * AttackDecay(t, 0.001, 0.07) * 0.09;
        f[0] = x * (1 - pan) * 1.4;
        f[1] = x * pan * 1.4;
      });
    }
  }
  (void)step;
  for (float& x : b) x = static_cast<float>(std::tanh(x * 1.1));
  FinishLoop(b, 2, 0.03);
  return b;
}

// --- Output -------------------------------------------------------------------

bool Write(const std::string& dir, const std::string& name, const Buffer& b, int channels) {
  std::vector<int16_t> pcm(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) {
    float v = std::clamp(b[i], -1.0f, 1.0f);
    pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
  }
  std::string path = dir + "/" + name + ".wav";
  if (!kestrio::wav::WriteFile16(path, channels, kRate, pcm.data(), pcm.size() / channels)) {
    std::fprintf(stderr, "kestrio_synth: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

struct Clip {
  const char* name;
  int channels;
  std::function<Buffer()> make;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kestrio_synth OUTPUT_DIR [NAME...]\n");
    return 2;
  }
  std::string dir = argv[1];
  const std::vector<Clip> clips = {
      {"engine_idle", 1, [] { return EngineLoop({40, 120, 900, 0.05, 1}); }},
      {"engine_low", 1, [] { return EngineLoop({95, 170, 1500, 0.06, 2}); }},
      {"engine_mid", 1, [] { return EngineLoop({160, 240, 2400, 0.07, 3}); }},
      {"engine_high", 1, [] { return EngineLoop({240, 330, 3600, 0.08, 4}); }},
      {"gear_shift", 1, GearShift},
      {"crash", 1, Crash},
      {"mission_fail", 1, Fail},
      {"mission_complete", 1, Complete},
      {"coin", 1, Coin},
      {"near_pass", 1, Whoosh},
      {"timer_warning", 1, TimerLoop},
      {"rail_scrape", 1, RailScrape},
      {"ambience", 1, Ambience},
      {"ui_click", 1, UiClick},
      {"ui_close", 1, UiClose},
      {"ui_select", 1, UiSelect},
      {"music", 2, Music},
  };
  bool ok = true;
  for (const Clip& c : clips) {
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], c.name) == 0;
    if (wanted) ok = Write(dir, c.name, c.make(), c.channels) && ok;
  }
  return ok ? 0 : 1;
}
