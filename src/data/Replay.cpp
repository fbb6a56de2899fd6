#include "data/Replay.h"

#include <array>
#include <cmath>
#include <cstring>

namespace kestrio {

namespace {

constexpr uint8_t kMagic[4] = {'K', 'R', 'P', 'L'};
constexpr std::size_t kHeaderBytes = 38;
constexpr std::size_t kDecisionBytes = 6;
constexpr std::size_t kCrcBytes = 4;

// A run's first byte: the pedals and how the steer is given.
constexpr uint8_t kThrottle = 1, kBrake = 2;
constexpr int kSteerShift = 2;
enum SteerCode : uint8_t { kSame = 0, kZero = 1, kFullRight = 2, kFullLeft = 3, kExplicit = 4 };
constexpr uint8_t kRunReserved = 0xE0;

// memcpy rather than std::bit_cast: the browser build's C++ library lacks it.
uint32_t SteerBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float SteerFromBits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}
void PutVarint(std::vector<uint8_t>& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

uint32_t Get16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }
uint64_t Get64(const uint8_t* p) { return uint64_t{Get32(p)} | uint64_t{Get32(p + 4)} << 32; }

// One run of the coded input, read from `at`; false when the bytes are not a run.
struct Run {
  ReplayInput input;
  uint32_t length = 0;
};
bool ReadRun(const std::vector<uint8_t>& in, std::size_t& at, float previousSteer, Run& run) {
  if (at >= in.size()) return false;
  const uint8_t head = in[at++];
  if (head & kRunReserved) return false;
  run.input.throttle = head & kThrottle;
  run.input.brake = head & kBrake;
  switch (head >> kSteerShift) {
    case kSame: run.input.steer = previousSteer; break;
    case kZero: run.input.steer = 0.0f; break;
    case kFullRight: run.input.steer = 1.0f; break;
    case kFullLeft: run.input.steer = -1.0f; break;
    case kExplicit: {
      if (in.size() - at < 4) return false;
      run.input.steer = SteerFromBits(Get32(&in[at]));
      at += 4;
      if (!std::isfinite(run.input.steer)) return false;
      break;
    }
    default: return false;
  }
  uint32_t length = 0;
  for (int shift = 0;; shift += 7) {
    if (at >= in.size() || shift > 28) return false;
    const uint8_t b = in[at++];
    if (shift == 28 && (b & 0xF0)) return false;
    length |= uint32_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) break;
  }
  if (length == 0) return false;
  run.length = length;
  return true;
}

ReplayRead Refuse(ReplayProblem problem, std::string message) {
  ReplayRead r;
  r.problem = problem;
  r.message = std::move(message);
  return r;
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  crc = ~crc;
  for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::vector<uint8_t> EncodeReplay(const Replay& r) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderBytes + r.decisions.size() * kDecisionBytes + r.input.size() + r.summary.size() + kCrcBytes);
  for (uint8_t m : kMagic) out.push_back(m);
  Put16(out, kReplayFormatVersion);
  Put16(out, r.rulesVersion);
  Put64(out, r.seed);
  Put16(out, static_cast<uint32_t>(r.bike));
  out.push_back(r.upgraded ? 1 : 0);
  out.push_back(static_cast<uint8_t>(r.mode));
  Put16(out, r.mode == ReplayMode::Mission ? static_cast<uint32_t>(r.mission) : 0);
  const bool daily = r.mode == ReplayMode::Daily;
  Put16(out, daily ? static_cast<uint32_t>(r.day.year) : 0);
  out.push_back(daily ? static_cast<uint8_t>(r.day.month) : 0);
  out.push_back(daily ? static_cast<uint8_t>(r.day.day) : 0);
  Put32(out, r.steps);
  Put16(out, static_cast<uint32_t>(r.decisions.size()));
  Put32(out, static_cast<uint32_t>(r.input.size()));
  Put16(out, static_cast<uint32_t>(r.summary.size()));
  for (const ReplayDecision& d : r.decisions) {
    Put32(out, d.step);
    out.push_back(static_cast<uint8_t>(d.kind));
    out.push_back(d.value);
  }
  out.insert(out.end(), r.input.begin(), r.input.end());
  out.insert(out.end(), r.summary.begin(), r.summary.end());
  Put32(out, Crc32(out));
  return out;
}

ReplayRead DecodeReplay(std::span<const uint8_t> b, const ReplayProfile& profile) {
  if (b.size() >= 4 && std::memcmp(b.data(), kMagic, 4) != 0)
    return Refuse(ReplayProblem::Foreign, "not a replay of this game");
  // The version sits right after the magic in every version, so a newer file
  // is named as such even when the rest of its layout is unknown here.
  if (b.size() >= 6 && Get16(&b[4]) > kReplayFormatVersion)
    return Refuse(ReplayProblem::Newer, "the replay was saved by a newer version of the game (replay format " +
                                            std::to_string(Get16(&b[4])) + "; this build reads up to " +
                                            std::to_string(kReplayFormatVersion) + ")");
  if (b.size() < kHeaderBytes + kCrcBytes) return Refuse(ReplayProblem::Truncated, "the replay file is cut short");
  if (b.size() > kReplayMaxBytes) return Refuse(ReplayProblem::Foreign, "not a replay of this game (far too large)");

  const std::size_t decisions = Get16(&b[30]);
  const std::size_t inputBytes = Get32(&b[32]);
  const std::size_t summaryBytes = Get16(&b[36]);
  const std::size_t want = kHeaderBytes + decisions * kDecisionBytes + inputBytes + summaryBytes + kCrcBytes;
  if (b.size() < want) return Refuse(ReplayProblem::Truncated, "the replay file is cut short");
  if (b.size() > want || Get32(&b[b.size() - kCrcBytes]) != Crc32(b.first(b.size() - kCrcBytes)))
    return Refuse(ReplayProblem::Damaged, "the replay file is damaged (its checksum does not match)");
  if (Get16(&b[4]) == 0) return Refuse(ReplayProblem::Damaged, "the replay file is damaged (format version 0)");

  Replay r;
  r.rulesVersion = static_cast<uint16_t>(Get16(&b[6]));
  if (r.rulesVersion != kReplayRulesVersion)
    return Refuse(ReplayProblem::OtherRules, "the replay was recorded by a build whose race rides differently (rules " +
                                                 std::to_string(r.rulesVersion) + ", this build " +
                                                 std::to_string(kReplayRulesVersion) + ")");
  r.seed = Get64(&b[8]);
  r.bike = static_cast<int>(Get16(&b[16]));
  const uint8_t flags = b[18];
  r.upgraded = flags & 1;
  const uint8_t mode = b[19];
  r.mission = static_cast<int>(Get16(&b[20]));
  const CivilDate day{static_cast<int>(Get16(&b[22])), b[24], b[25]};
  r.steps = Get32(&b[26]);
  if ((flags & ~1u) || mode > static_cast<uint8_t>(ReplayMode::Daily))
    return Refuse(ReplayProblem::Damaged, "the replay file is damaged (unknown race kind)");
  r.mode = static_cast<ReplayMode>(mode);
  if (r.mode == ReplayMode::Daily) {
    if (!day.valid()) return Refuse(ReplayProblem::Damaged, "the replay file is damaged (no such date)");
    if (r.mission != 0) return Refuse(ReplayProblem::Damaged, "the replay file is damaged (fields of another race kind)");
    r.day = day;
  } else if (day != CivilDate{0, 0, 0} || (r.mode == ReplayMode::Endless && r.mission != 0)) {
    return Refuse(ReplayProblem::Damaged, "the replay file is damaged (fields of another race kind)");
  }

  std::size_t at = kHeaderBytes;
  r.decisions.reserve(decisions);
  uint32_t lastStep = 0;
  for (std::size_t i = 0; i < decisions; ++i, at += kDecisionBytes) {
    ReplayDecision d{Get32(&b[at]), static_cast<ReplayDecisionKind>(b[at + 4]), b[at + 5]};
    const bool known = d.kind == ReplayDecisionKind::Continue || d.kind == ReplayDecisionKind::Advert;
    if (!known || d.value > 1 || d.step < lastStep || d.step > r.steps)
      return Refuse(ReplayProblem::Damaged, "the replay file is damaged (a decision out of place)");
    lastStep = d.step;
    r.decisions.push_back(d);
  }
  r.input.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + inputBytes));
  at += inputBytes;
  r.summary.assign(reinterpret_cast<const char*>(&b[at]), summaryBytes);

  // The runs must cover the recorded steps exactly.
  uint64_t covered = 0;
  float steer = 0;
  for (std::size_t i = 0; i < r.input.size();) {
    Run run;
    if (!ReadRun(r.input, i, steer, run)) return Refuse(ReplayProblem::Damaged, "the replay file is damaged (its inputs)");
    steer = run.input.steer;
    covered += run.length;
  }
  if (covered != r.steps) return Refuse(ReplayProblem::Damaged, "the replay file is damaged (its inputs do not add up)");

  // Last, what the profile says; nothing of it is changed.
  if (profile.bikeCount >= 0 && r.bike >= profile.bikeCount)
    return Refuse(ReplayProblem::UnknownBike, "the replay rides bike " + std::to_string(r.bike + 1) +
                                                  ", which this game does not have");
  if (r.mode == ReplayMode::Mission && profile.missionCount >= 0) {
    if (r.mission >= profile.missionCount)
      return Refuse(ReplayProblem::UnknownMission,
                    "the replay is of mission " + std::to_string(r.mission + 1) + ", which this game does not have");
    const auto m = static_cast<std::size_t>(r.mission);
    if (m >= profile.missionOpen.size() || !profile.missionOpen[m])
      return Refuse(ReplayProblem::Locked, "the replay is of mission " + std::to_string(r.mission + 1) +
                                               ", which is still locked on this profile");
  }
  ReplayRead ok;
  ok.replay = std::move(r);
  return ok;
}

// ---- Recording ----

void ReplayRecorder::Reserve(uint32_t steps, uint32_t decisions) {
  // A changing step costs at most a head, a float and a one-byte length.
  input_.reserve(std::size_t{steps} * 6 + 16);
  decisions_.reserve(decisions);
}

void ReplayRecorder::Add(const ReplayInput& in) {
  ++steps_;
  if (runLength_ > 0 && runLength_ < UINT32_MAX && SteerBits(in.steer) == SteerBits(run_.steer) &&
      in.throttle == run_.throttle && in.brake == run_.brake) {
    ++runLength_;
    return;
  }
  Flush();
  run_ = in;
  runLength_ = 1;
}

void ReplayRecorder::Decide(ReplayDecisionKind kind, uint8_t value) { decisions_.push_back({steps_, kind, value}); }

void ReplayRecorder::Flush() {
  if (runLength_ == 0) return;
  uint8_t head = (run_.throttle ? kThrottle : 0) | (run_.brake ? kBrake : 0);
  const uint32_t bits = SteerBits(run_.steer);
  SteerCode code = kExplicit;
  if (bits == lastSteerBits_) code = kSame;
  else if (bits == SteerBits(0.0f)) code = kZero;
  else if (bits == SteerBits(1.0f)) code = kFullRight;
  else if (bits == SteerBits(-1.0f)) code = kFullLeft;
  head |= static_cast<uint8_t>(code << kSteerShift);
  input_.push_back(head);
  if (code == kExplicit) Put32(input_, bits);
  PutVarint(input_, runLength_);
  lastSteerBits_ = bits;
  runLength_ = 0;
}

void ReplayRecorder::Finish(Replay& replay) {
  Flush();
  replay.steps = steps_;
  replay.input = std::move(input_);
  replay.decisions = std::move(decisions_);
  *this = ReplayRecorder{};
}

// ---- Playback ----

bool ReplayCursor::Next(ReplayInput& out) {
  if (step_ >= replay_->steps) return false;
  if (left_ == 0) {
    Run run;
    // Checked when the file was read; a hand-built replay that runs short ends here.
    if (!ReadRun(replay_->input, at_, current_.steer, run)) return false;
    current_ = run.input;
    left_ = run.length;
  }
  --left_;
  ++step_;
  out = current_;
  return true;
}

std::optional<uint8_t> ReplayCursor::DecisionAt(uint32_t step, ReplayDecisionKind kind) const {
  for (const ReplayDecision& d : replay_->decisions)
    if (d.step == step && d.kind == kind) return d.value;
  return std::nullopt;
}

}  // namespace kestrio
