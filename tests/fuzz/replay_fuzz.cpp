// libFuzzer target: any bytes as a replay file. The reader must refuse or
// read without a fault, and what it reads must play to its last step and
// write back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrio::ReplayProfile profile;
  profile.missionCount = 20;
  profile.missionOpen.assign(20, true);
  profile.missionOpen[7] = false;
  profile.bikeCount = 6;
  const std::span<const uint8_t> bytes(data, size);
  const kestrio::ReplayRead read = kestrio::DecodeReplay(bytes, profile);
  if (!read.replay) {
    if (read.message.empty()) __builtin_trap();
    return 0;
  }
  kestrio::ReplayCursor cursor(*read.replay);
  kestrio::ReplayInput in;
  while (cursor.Next(in)) {
  }
  if (cursor.step() != read.replay->steps) __builtin_trap();
  const std::vector<uint8_t> again = kestrio::EncodeReplay(*read.replay);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
  return 0;
}
