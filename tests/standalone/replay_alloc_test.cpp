// Recording and playing a replay step by step must not touch the heap once
// the recorder is reserved: global operator new is counted here, so this
// test has a process of its own.
#include <gtest/gtest.h>

#include <cmath>

#include "data/Replay.h"
#include "support/AllocationCounter.h"

namespace kestrio {
namespace {

TEST(ReplayAllocations, ReservedRecordingAndPlaybackAllocateNothingPerStep) {
  constexpr uint32_t kSteps = 3000;
  ReplayRecorder rec;
  rec.Reserve(kSteps, 12);  // six continue offers, each answered and paid
  test::StartCountingAllocations();
  // The worst input for the buffer: a steering value and a frame length new
  // on every step, and the bike's track every sixth.
  for (uint32_t i = 0; i < kSteps; ++i) {
    if (i % 500 == 250) {
      rec.Decide(ReplayDecisionKind::Continue, 1);
      rec.Decide(ReplayDecisionKind::Advert, 1);
    }
    const ReplayInput in{std::sin(static_cast<float>(i) * 0.01f), i % 7 != 0, i % 11 == 0};
    rec.Add(in, 0.016f + 0.0001f * static_cast<float>(i % 13), i % 100 < 90 ? 1.0f : 0.0f);
    if (i % 6 == 0) rec.AddPose({std::cos(static_cast<float>(i)) * 5, static_cast<float>(i) * 1.7f});
  }
  EXPECT_EQ(test::StopCountingAllocations(), 0) << "recording";

  Replay r;
  rec.Finish(r);
  ReplayCursor cursor(r);
  ReplayFrame in;
  float sum = 0;
  test::StartCountingAllocations();
  while (cursor.Next(in)) sum += in.input.steer + in.dt;
  const long playback = test::StopCountingAllocations();
  EXPECT_EQ(playback, 0) << "playback";
  EXPECT_EQ(cursor.step(), kSteps);
  EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace kestrio
