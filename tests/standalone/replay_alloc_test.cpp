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
  // The worst input for the buffer: a steering value new on every step.
  for (uint32_t i = 0; i < kSteps; ++i) {
    if (i % 500 == 250) {
      rec.Decide(ReplayDecisionKind::Continue, 1);
      rec.Decide(ReplayDecisionKind::Advert, 1);
    }
    rec.Add(ReplayInput{std::sin(static_cast<float>(i) * 0.01f), i % 7 != 0, i % 11 == 0});
  }
  EXPECT_EQ(test::StopCountingAllocations(), 0) << "recording";

  Replay r;
  rec.Finish(r);
  ReplayCursor cursor(r);
  ReplayInput in;
  float sum = 0;
  test::StartCountingAllocations();
  while (cursor.Next(in)) sum += in.steer;
  const long playback = test::StopCountingAllocations();
  EXPECT_EQ(playback, 0) << "playback";
  EXPECT_EQ(cursor.step(), kSteps);
  EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace kestrio
