/*
 * Packs a recorded race into a checksummed byte file, reads it back with strict checks, and
 * replays it frame by frame. ReplayRecorder folds equal frames into two independent run streams,
 * one for input and one for frame times; EncodeReplay() adds a fixed header, decisions, poses and
 * summary. DecodeReplay() walks both streams once to prove that they cover the step count, and
 * ReplayCursor later reads them with the same ReadRun() and ReadTimeRun(). Writer and readers must
 * agree on the values that the first run is coded against.
 */
#include "data/Replay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kestrio {

namespace {

constexpr uint8_t kMagic[4] = {'K', 'R', 'P', 'L'};
// The fixed part before the decisions. DecodeReplay() reads it by literal offsets that follow the
// order of writes in EncodeReplay(), so a field added or resized there moves each later offset and
// this size.
constexpr std::size_t kHeaderBytes = 100;
constexpr std::size_t kDecisionBytes = 6;
constexpr std::size_t kCrcBytes = 4;

// A run's first byte: the pedals and how the steer is given.
constexpr uint8_t kThrottle = 1, kBrake = 2;
constexpr int kSteerShift = 2;
// Sits above the two pedal bits: throttle with full right is 1 | 2 << 2 = 9. The codes 5 to 7 also
// fit below the reserved bits, and ReadRun() refuses them.
enum SteerCode : uint8_t { kSame = 0, kZero = 1, kFullRight = 2, kFullLeft = 3, kExplicit = 4 };
constexpr uint8_t kRunReserved = 0xE0;

// memcpy rather than std::bit_cast: the browser build's library has no bit_cast.
template <class To, class From>
To SameBits(From from) {
  // The copy below takes its size from the target, so a smaller source would be read past its end.
  static_assert(sizeof(To) == sizeof(From));
  To to{};
  std::memcpy(&to, &from, sizeof to);
  return to;
}
uint32_t FloatBits(float f) { return SameBits<uint32_t>(f); }
float FloatFromBits(uint32_t u) { return SameBits<float>(u); }

// Entry i is what the byte i becomes after eight single-bit steps, which lets Crc32() take a whole
// byte per lookup.
std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

// Numbers go out low byte first whatever the machine's own order; the wider writers build on this
// one, and Get16() and its kin mirror it.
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
// Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
// 0x02. Zero still takes one byte.
void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

uint32_t Get16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }
uint64_t Get64(const uint8_t* p) { return uint64_t{Get32(p)} | uint64_t{Get32(p + 4)} << 32; }

// Folds the sign into the lowest bit so that small changes either way stay short as varints: 0,
// -1, 1, -2 become 0, 1, 2, 3.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// An unsigned LEB128 number of at most `maxBits` bits; false when it is not one.
bool ReadVarint(const std::vector<uint8_t>& in, std::size_t& at, int maxBits, uint64_t& out) {
  // On failure both out and at may already have moved, so callers must give up on the whole stream
  // rather than try again.
  out = 0;
  for (int shift = 0;; shift += 7) {
    if (at >= in.size() || shift >= maxBits) return false;
    const uint8_t b = in[at++];
    const uint64_t group = b & 0x7Fu;
    // The last group may have fewer than seven bits left. With maxBits 32 the fifth byte starts at
    // shift 28, so a group above 15 is refused instead of losing its top bits.
    if (maxBits - shift < 7 && (group >> (maxBits - shift))) return false;
    out |= group << shift;
    // One way to write each number: no empty high group.
    if (!(b & 0x80)) return shift == 0 || group != 0;
  }
}

double DoubleFromBits(uint64_t u) { return SameBits<double>(u); }
uint64_t DoubleBits(double d) { return SameBits<uint64_t>(d); }

// A frame length or time scale the race can have run: finite and not negative.
bool UsableTime(float f) { return std::isfinite(f) && f >= 0; }

// One run of the coded frame times: a head byte (bit 0: the scale's 4 bytes
// follow), the length's bits as a change from the run before, the run's length.
constexpr uint8_t kTimeScaleGiven = 1;
constexpr uint8_t kTimeReserved = 0xFE;
struct TimeRun {
  uint32_t dtBits = 0, scaleBits = 0;
  uint32_t length = 0;
};
// Reads what FlushTime() writes. The caller passes the bits of the run before, since the length is
// coded as a change and the scale may be left out; for the first run these are the starting
// values.
bool ReadTimeRun(const std::vector<uint8_t>& in, std::size_t& at, uint32_t previousDt, uint32_t previousScale, TimeRun& run) {
  if (at >= in.size()) return false;
  const uint8_t head = in[at++];
  if (head & kTimeReserved) return false;
  run.scaleBits = previousScale;
  if (head & kTimeScaleGiven) {
    if (in.size() - at < 4) return false;
    run.scaleBits = Get32(&in[at]);
    at += 4;
  }
  uint64_t delta = 0, length = 0;
  // The difference of two 32-bit patterns needs a sign as well, hence 33 bits after zigzag. Bit
  // patterns of non-negative floats grow with their value, so nearly equal frame lengths give
  // small numbers.
  if (!ReadVarint(in, at, 33, delta)) return false;
  const int64_t dt = static_cast<int64_t>(previousDt) + UnZigZag(delta);
  // Checked while still 64 bits wide; the cast below would otherwise wrap a bad sum into a
  // plausible length.
  if (dt < 0 || dt > UINT32_MAX) return false;
  run.dtBits = static_cast<uint32_t>(dt);
  if (!ReadVarint(in, at, 32, length) || length == 0) return false;
  run.length = static_cast<uint32_t>(length);
  // The bits can still spell a NaN, an infinity or a negative number, so the values themselves are
  // tested last.
  return UsableTime(FloatFromBits(run.dtBits)) && UsableTime(FloatFromBits(run.scaleBits));
}

// The poses: each as the change of x and of z on the 1/32 m grid from the
// pose before (the first from 0, 0), zigzag LEB128.
constexpr float kPoseGrid = 32;
constexpr int64_t kPoseLimit = (int64_t{1} << 24) - 1;  // grid steps a float holds exactly
// Rounds to the nearest grid step: 1.52 m is 48.64 steps, stored as 49 and read back as 1.53125 m.
// A coordinate that is not finite becomes 0.
int64_t PoseStep(float v) {
  if (!std::isfinite(v)) return 0;
  const double q = std::nearbyint(static_cast<double>(v) * kPoseGrid);
  // The clamp has to come before the cast, because converting a double outside the integer's range
  // is undefined.
  return static_cast<int64_t>(std::clamp(q, static_cast<double>(-kPoseLimit), static_cast<double>(kPoseLimit)));
}
// Changes are taken between rounded positions, not between the raw floats, so rounding errors do
// not add up along the track. Poses (0, 1) and (0.5, 2) give the steps 0, 32, 16, 32.
void PutPoses(std::vector<uint8_t>& out, const std::vector<ReplayPose>& poses) {
  int64_t x = 0, z = 0;
  for (const ReplayPose& p : poses) {
    const int64_t qx = PoseStep(p.x), qz = PoseStep(p.z);
    PutVarint(out, ZigZag(qx - x));
    PutVarint(out, ZigZag(qz - z));
    x = qx;
    z = qz;
  }
}
bool ReadPoses(const std::vector<uint8_t>& in, std::size_t count, std::vector<ReplayPose>& poses) {
  std::size_t at = 0;
  int64_t x = 0, z = 0;
  poses.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    uint64_t dx = 0, dz = 0;
    if (!ReadVarint(in, at, 64, dx) || !ReadVarint(in, at, 64, dz)) return false;
    const int64_t sx = UnZigZag(dx), sz = UnZigZag(dz);
    // Two positions inside the limit are at most twice the limit apart. Testing this before adding
    // also keeps the sums from overflowing on a wild change.
    if (sx < -2 * kPoseLimit || sx > 2 * kPoseLimit || sz < -2 * kPoseLimit || sz > 2 * kPoseLimit) return false;
    x += sx;
    z += sz;
    if (x < -kPoseLimit || x > kPoseLimit || z < -kPoseLimit || z > kPoseLimit) return false;
    poses.push_back({static_cast<float>(x) / kPoseGrid, static_cast<float>(z) / kPoseGrid});
  }
  // Bytes left over after the last pose mean that the count and the data disagree, so they are
  // refused as well.
  return at == in.size();
}

// One run of the coded input, read from `at`; false when the bytes are not a run.
struct Run {
  ReplayInput input;
  uint32_t length = 0;
};
// Reads what Flush() writes. previousSteer must be the steer of the run before, as kSame stores no
// value of its own; at ends on the next run's head.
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
      run.input.steer = FloatFromBits(Get32(&in[at]));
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
    // Only four of the 32 bits are left at the fifth byte, so neither a larger group nor a further
    // byte may follow.
    if (shift == 28 && (b & 0xF0)) return false;
    length |= uint32_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) break;
  }
  // A run of no frames would make ReplayCursor::Next() count down from zero and wrap.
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

// The complement on the way in undoes the one on the way out, so passing an earlier result as crc
// continues it: data fed in two pieces gives the same sum as in one.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  crc = ~crc;
  for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Gives the pose exactly as it will come back from a file, so live poses can be compared with
// decoded ones.
ReplayPose QuantisePose(ReplayPose p) {
  return {static_cast<float>(PoseStep(p.x)) / kPoseGrid, static_cast<float>(PoseStep(p.z)) / kPoseGrid};
}

// Fields that do not belong to the race's mode are written as zero, whatever the Replay holds,
// because DecodeReplay() refuses them otherwise. The poses are coded first, since the header needs
// their byte size before their bytes appear.
std::vector<uint8_t> EncodeReplay(const Replay& r) {
  std::vector<uint8_t> poses;
  PutPoses(poses, r.poses);
  std::vector<uint8_t> out;
  out.reserve(kHeaderBytes + r.decisions.size() * kDecisionBytes + r.input.size() + r.times.size() + poses.size() +
              r.summary.size() + kCrcBytes);
  for (uint8_t m : kMagic) out.push_back(m);
  Put16(out, r.format);
  Put16(out, r.rulesVersion);
  Put64(out, r.seed);
  for (uint64_t word : r.random) Put64(out, word);
  Put64(out, DoubleBits(std::isfinite(r.physicsCarry) ? r.physicsCarry : 0.0));
  Put16(out, static_cast<uint32_t>(r.bike));
  // Bit 0 is upgraded, bit 1 autopilot, bit 2 mission done: an upgraded bike in a completed
  // mission without autopilot gives 5. The last bit is kept to missions, as the reader demands.
  out.push_back(static_cast<uint8_t>((r.upgraded ? 1 : 0) | (r.autopilot ? 2 : 0) |
                                     (r.mode == ReplayMode::Mission && r.missionDone ? 4 : 0)));
  out.push_back(static_cast<uint8_t>(r.mode));
  Put16(out, r.mode == ReplayMode::Mission ? static_cast<uint32_t>(r.mission) : 0);
  const bool daily = r.mode == ReplayMode::Daily;
  Put16(out, daily ? static_cast<uint32_t>(r.day.year) : 0);
  out.push_back(daily ? static_cast<uint8_t>(r.day.month) : 0);
  out.push_back(daily ? static_cast<uint8_t>(r.day.day) : 0);
  Put16(out, r.hints & kReplayHintBits);
  out.push_back(r.advertFill);
  // A spare byte, at offset 69; the reader insists on zero here.
  out.push_back(0);
  Put32(out, r.autopilot ? FloatBits(r.autopilotSlips) : 0);
  Put32(out, r.steps);
  Put16(out, static_cast<uint32_t>(r.decisions.size()));
  Put32(out, static_cast<uint32_t>(r.input.size()));
  Put32(out, static_cast<uint32_t>(r.times.size()));
  Put32(out, static_cast<uint32_t>(r.poses.size()));
  Put32(out, static_cast<uint32_t>(poses.size()));
  Put16(out, static_cast<uint32_t>(r.level));
  Put16(out, static_cast<uint32_t>(r.summary.size()));
  for (const ReplayDecision& d : r.decisions) {
    Put32(out, d.step);
    out.push_back(static_cast<uint8_t>(d.kind));
    out.push_back(d.value);
  }
  out.insert(out.end(), r.input.begin(), r.input.end());
  out.insert(out.end(), r.times.begin(), r.times.end());
  out.insert(out.end(), poses.begin(), poses.end());
  out.insert(out.end(), r.summary.begin(), r.summary.end());
  // The sum is computed over all bytes so far before Put32() appends it, so it does not cover
  // itself.
  Put32(out, Crc32(out));
  return out;
}

// Checks run from the outside in: magic and version, size, checksum, header fields, the coded
// streams, and last the player's profile. The first failure decides the answer, so moving a check
// changes which problem is reported for a file that has several.
ReplayRead DecodeReplay(std::span<const uint8_t> b, const ReplayProfile& profile) {
  if (b.size() >= 4 && std::memcmp(b.data(), kMagic, 4) != 0)
    return Refuse(ReplayProblem::Foreign, "not a replay of this game");
  // The version sits right after the magic in every version, so a newer file
  // is named as such even when the rest of its layout is unknown here.
  if (b.size() >= 6 && Get16(&b[4]) > kReplayFormatVersion)
    return Refuse(ReplayProblem::Newer, "the replay was saved by a newer version of the game (replay format " +
                                            std::to_string(Get16(&b[4])) + "; this build reads up to " +
                                            std::to_string(kReplayFormatVersion) + ")");
  // Format 1 kept no frame lengths, so a race of the window cannot ride again from it.
  if (b.size() >= 6 && Get16(&b[4]) == 1)
    return Refuse(ReplayProblem::Older, "the replay was saved by an older version of the game (replay format 1), "
                                        "which this build no longer plays");
  if (b.size() < kHeaderBytes + kCrcBytes) return Refuse(ReplayProblem::Truncated, "the replay file is cut short");
  if (b.size() > kReplayMaxBytes) return Refuse(ReplayProblem::Foreign, "not a replay of this game (far too large)");

  // The sizes are taken before the checksum is tested, because the total length has to be known to
  // tell a shortened file from a damaged one. Nothing is read at these sizes until the length has
  // been compared.
  const std::size_t decisions = Get16(&b[78]);
  const std::size_t inputBytes = Get32(&b[80]);
  const std::size_t timeBytes = Get32(&b[84]);
  const std::size_t poseCount = Get32(&b[88]);
  const std::size_t poseBytes = Get32(&b[92]);
  const std::size_t summaryBytes = Get16(&b[98]);
  // Each count is below 2^32, so the sum cannot overflow a 64-bit size.
  const uint64_t want = uint64_t{kHeaderBytes} + decisions * kDecisionBytes + inputBytes + timeBytes + poseBytes +
                        summaryBytes + kCrcBytes;
  if (b.size() < want) return Refuse(ReplayProblem::Truncated, "the replay file is cut short");
  // Extra bytes at the end count as damage too, even if the part before them is whole.
  if (b.size() > want || Get32(&b[b.size() - kCrcBytes]) != Crc32(b.first(b.size() - kCrcBytes)))
    return Refuse(ReplayProblem::Damaged, "the replay file is damaged (its checksum does not match)");
  if (Get16(&b[4]) == 0) return Refuse(ReplayProblem::Damaged, "the replay file is damaged (format version 0)");

  Replay r;
  r.format = static_cast<uint16_t>(Get16(&b[4]));
  r.rulesVersion = static_cast<uint16_t>(Get16(&b[6]));
  // Comes ahead of the remaining fields, so an intact file from other rules is named as that and
  // not as damaged when its settings are unknown here.
  if (r.rulesVersion != kReplayRulesVersion)
    return Refuse(ReplayProblem::OtherRules, "the replay was recorded by a build whose race rides differently (rules " +
                                                 std::to_string(r.rulesVersion) + ", this build " +
                                                 std::to_string(kReplayRulesVersion) + ")");
  r.seed = Get64(&b[8]);
  for (std::size_t i = 0; i < r.random.size(); ++i) r.random[i] = Get64(&b[16 + 8 * i]);
  r.physicsCarry = DoubleFromBits(Get64(&b[48]));
  r.bike = static_cast<int>(Get16(&b[56]));
  const uint8_t flags = b[58];
  r.upgraded = flags & 1;
  r.autopilot = flags & 2;
  r.missionDone = flags & 4;
  r.level = static_cast<int>(Get16(&b[96]));
  const uint8_t mode = b[59];
  r.mission = static_cast<int>(Get16(&b[60]));
  const CivilDate day{static_cast<int>(Get16(&b[62])), b[64], b[65]};
  r.hints = static_cast<uint16_t>(Get16(&b[66]));
  r.advertFill = b[68];
  const uint32_t slips = Get32(&b[70]);
  r.autopilotSlips = FloatFromBits(slips);
  r.steps = Get32(&b[74]);
  if ((flags & ~7u) || mode > static_cast<uint8_t>(ReplayMode::Daily) || (r.missionDone && mode != 0))
    return Refuse(ReplayProblem::Damaged, "the replay file is damaged (unknown race kind)");
  // Slips are compared as raw bits, so without autopilot only the exact zero that EncodeReplay()
  // writes is accepted.
  if ((r.hints & ~kReplayHintBits) || r.advertFill > 2 || b[69] != 0 || !std::isfinite(r.physicsCarry) ||
      r.physicsCarry < 0 || (!r.autopilot && slips != 0) || !UsableTime(r.autopilotSlips))
    return Refuse(ReplayProblem::Damaged, "the replay file is damaged (unknown race settings)");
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
  // Steps may repeat but not go back, so several decisions can share a step. One at r.steps itself
  // is allowed: it was made after the last frame.
  uint32_t lastStep = 0;
  for (std::size_t i = 0; i < decisions; ++i, at += kDecisionBytes) {
    ReplayDecision d{Get32(&b[at]), static_cast<ReplayDecisionKind>(b[at + 4]), b[at + 5]};
    // These two kinds are accepted from format 3 on; in an older file they count as damage.
    const bool player = d.kind == ReplayDecisionKind::AdvertClosed || d.kind == ReplayDecisionKind::Popup;
    const bool known = d.kind == ReplayDecisionKind::Continue || d.kind == ReplayDecisionKind::Advert ||
                       (player && r.format >= 3);
    if (!known || d.value > 1 || (d.kind == ReplayDecisionKind::AdvertClosed && d.value != 1) || d.step < lastStep ||
        d.step > r.steps)
      return Refuse(ReplayProblem::Damaged, "the replay file is damaged (a decision out of place)");
    lastStep = d.step;
    r.decisions.push_back(d);
  }
  // Cuts the next n bytes out and moves on, so the calls must keep the order in which
  // EncodeReplay() wrote the blocks.
  auto take = [&](std::vector<uint8_t>& into, std::size_t n) {
    into.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  };
  take(r.input, inputBytes);
  take(r.times, timeBytes);
  std::vector<uint8_t> poses;
  take(poses, poseBytes);
  // The checksum still follows, so this address lies inside the data even when the summary is
  // empty.
  r.summary.assign(reinterpret_cast<const char*>(&b[at]), summaryBytes);

  // The runs must cover the recorded frames exactly.
  uint64_t covered = 0;
  // Runs are coded against the one before, so the steer is carried along from 0, just as playback
  // has to carry it.
  float steer = 0;
  for (std::size_t i = 0; i < r.input.size();) {
    Run run;
    if (!ReadRun(r.input, i, steer, run)) return Refuse(ReplayProblem::Damaged, "the replay file is damaged (its inputs)");
    steer = run.input.steer;
    covered += run.length;
  }
  // The sum is 64 bits wide, so many long runs cannot wrap round to the right step count.
  if (covered != r.steps) return Refuse(ReplayProblem::Damaged, "the replay file is damaged (its inputs do not add up)");
  covered = 0;
  // The first time run is coded against a length of 0 and a scale of 1, so a race at normal speed
  // need not store its scale.
  uint32_t dt = 0, scale = FloatBits(1.0f);
  for (std::size_t i = 0; i < r.times.size();) {
    TimeRun run;
    if (!ReadTimeRun(r.times, i, dt, scale, run))
      return Refuse(ReplayProblem::Damaged, "the replay file is damaged (its frame times)");
    dt = run.dtBits;
    scale = run.scaleBits;
    covered += run.length;
  }
  if (covered != r.steps)
    return Refuse(ReplayProblem::Damaged, "the replay file is damaged (its frame times do not add up)");
  if (!ReadPoses(poses, poseCount, r.poses))
    return Refuse(ReplayProblem::Damaged, "the replay file is damaged (the bike's track)");

  // Last, what the profile says; nothing of it is changed.
  if (profile.bikeCount >= 0 && r.bike >= profile.bikeCount)
    return Refuse(ReplayProblem::UnknownBike, "the replay rides bike " + std::to_string(r.bike + 1) +
                                                  ", which this game does not have");
  // A negative count in the profile turns the check off, for missions as for bikes above.
  if (r.mode == ReplayMode::Mission && profile.missionCount >= 0) {
    if (r.mission >= profile.missionCount)
      return Refuse(ReplayProblem::UnknownMission,
                    "the replay is of mission " + std::to_string(r.mission + 1) + ", which this game does not have");
    const auto m = static_cast<std::size_t>(r.mission);
    // A mission beyond the end of the list of open ones counts as locked.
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
  // A changing step costs at most a head, a float and a one-byte length; a
  // changing frame length a head, a few bytes of change and its length.
  input_.reserve(std::size_t{steps} * 6 + 16);
  times_.reserve(std::size_t{steps} * 7 + 16);
  decisions_.reserve(decisions);
  // Poses come every 0.1 s of race time; frames are rarely longer than 1/60 s.
  poses_.reserve(steps / 6 + 16);
}

// Counts one frame and extends or replaces the two open runs, each on its own: a steady steer over
// uneven frame times stays one input run. The time part comes first because the input part returns
// early.
void ReplayRecorder::Add(const ReplayInput& in, float dt, float scale) {
  ++steps_;
  // A length or scale that is not finite or is negative is stored as 0, since the reader would
  // refuse the whole replay for it.
  const uint32_t dtBits = FloatBits(UsableTime(dt) ? dt : 0.0f), scaleBits = FloatBits(UsableTime(scale) ? scale : 0.0f);
  if (timeLength_ > 0 && timeLength_ < UINT32_MAX && dtBits == timeDt_ && scaleBits == timeScale_) {
    ++timeLength_;
  } else {
    FlushTime();
    timeDt_ = dtBits;
    timeScale_ = scaleBits;
    timeLength_ = 1;
  }
  // Steers are compared by their bits, so 0.0 and -0.0 start separate runs and playback gets back
  // the exact value. The cap keeps a run's length within the 32 bits that the reader accepts.
  if (runLength_ > 0 && runLength_ < UINT32_MAX && FloatBits(in.steer) == FloatBits(run_.steer) &&
      in.throttle == run_.throttle && in.brake == run_.brake) {
    ++runLength_;
    return;
  }
  Flush();
  run_ = in;
  runLength_ = 1;
}

// Stamped with the number of frames added so far, which is the index of the next one: after three
// calls of Add() the step is 3. Calling it before or after a frame's Add() therefore matters.
void ReplayRecorder::Decide(ReplayDecisionKind kind, uint8_t value) { decisions_.push_back({steps_, kind, value}); }

// Writes the open input run, if there is one. Full throttle at full right for 300 frames takes
// three bytes, 0x09 0xAC 0x02, unless the steer equals that of the run before, which kSame covers
// first.
void ReplayRecorder::Flush() {
  if (runLength_ == 0) return;
  uint8_t head = (run_.throttle ? kThrottle : 0) | (run_.brake ? kBrake : 0);
  const uint32_t bits = FloatBits(run_.steer);
  SteerCode code = kExplicit;
  if (bits == lastSteerBits_) code = kSame;
  else if (bits == FloatBits(0.0f)) code = kZero;
  else if (bits == FloatBits(1.0f)) code = kFullRight;
  else if (bits == FloatBits(-1.0f)) code = kFullLeft;
  head |= static_cast<uint8_t>(code << kSteerShift);
  input_.push_back(head);
  if (code == kExplicit) Put32(input_, bits);
  PutVarint(input_, runLength_);
  lastSteerBits_ = bits;
  runLength_ = 0;
}

// The scale's four bytes go out only when it changed, while the length is always given as a
// change, 0 if it stayed the same.
void ReplayRecorder::FlushTime() {
  if (timeLength_ == 0) return;
  const bool scaleGiven = timeScale_ != lastScaleBits_;
  times_.push_back(scaleGiven ? kTimeScaleGiven : 0);
  if (scaleGiven) Put32(times_, timeScale_);
  PutVarint(times_, ZigZag(static_cast<int64_t>(timeDt_) - static_cast<int64_t>(lastDtBits_)));
  PutVarint(times_, timeLength_);
  lastDtBits_ = timeDt_;
  lastScaleBits_ = timeScale_;
  timeLength_ = 0;
}

// The open runs must be written before the buffers are moved out, or the last frames would be
// missing and the totals would not match steps_. Only the recorded streams and the step count are
// filled in; the other fields are left to the caller. The recorder then starts over empty.
void ReplayRecorder::Finish(Replay& replay) {
  Flush();
  FlushTime();
  replay.steps = steps_;
  replay.input = std::move(input_);
  replay.times = std::move(times_);
  replay.decisions = std::move(decisions_);
  replay.poses = std::move(poses_);
  *this = ReplayRecorder{};
}

// ---- Playback ----

ReplayCursor::ReplayCursor(const Replay& replay) : replay_(&replay), scaleBits_(FloatBits(1.0f)) {}

// Gives the next frame and loads a new run from either stream when its current one is used up, so
// the two may change at different frames. False at the end or on bad bytes, with out untouched.
// The cursor only points at the replay, which must outlive it and stay unchanged.
bool ReplayCursor::Next(ReplayFrame& out) {
  if (step_ >= replay_->steps) return false;
  // Checked when the file was read; a hand-built replay that runs short ends here.
  if (left_ == 0) {
    Run run;
    if (!ReadRun(replay_->input, at_, current_.steer, run)) return false;
    current_ = run.input;
    left_ = run.length;
  }
  if (timeLeft_ == 0) {
    TimeRun run;
    if (!ReadTimeRun(replay_->times, timeAt_, dtBits_, scaleBits_, run)) return false;
    dtBits_ = run.dtBits;
    scaleBits_ = run.scaleBits;
    timeLeft_ = run.length;
  }
  --left_;
  --timeLeft_;
  ++step_;
  out.input = current_;
  out.dt = FloatFromBits(dtBits_);
  out.scale = FloatFromBits(scaleBits_);
  return true;
}

bool ReplayCursor::Next(ReplayInput& out) {
  ReplayFrame f;
  if (!Next(f)) return false;
  out = f.input;
  return true;
}

// The first match in recorded order wins if a step holds two decisions of one kind. No value means
// that none was recorded, which differs from a recorded 0.
std::optional<uint8_t> ReplayCursor::DecisionAt(uint32_t step, ReplayDecisionKind kind) const {
  for (const ReplayDecision& d : replay_->decisions)
    if (d.step == step && d.kind == kind) return d.value;
  return std::nullopt;
}

}  // namespace kestrio
