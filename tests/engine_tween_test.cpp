// Tweens: default ease, delays, restart loops, sequences, kills and owners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace kestrio {
namespace {

// Each row pins one point of a curve worked out by hand. OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75,
// and OutExpo at 0.5 is 1 - 2^-5 = 0.96875. The Back rows lie outside 0..1 because those curves
// overshoot, so results must not be clamped to that range.
TEST(Eases, KnownPointsOfEachFamily) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},     {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InCubic, 0.5f, 0.125f},    {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InQuart, 0.5f, 0.0625f},   {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InSine, 1.0f, 1.0f},        {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.0f, 0.0f},        {Ease::OutExpo, 0.5f, 0.96875f},  {Ease::InOutExpo, 0.5f, 0.5f},
      {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f}, {Ease::InOutBounce, 0.5f, 0.5f},
      {Ease::OutElastic, 1.0f, 1.0f},    {Ease::InElastic, 0.0f, 0.0f},     {Ease::InOutElastic, 0.5f, 0.5f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-4f) << "ease " << static_cast<int>(c.ease);
  // Every ease starts at 0 and ends at 1.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    // The loop casts plain integers, so it counts on the Ease values running without gaps from 0
    // to InOutBounce.
    EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 0), 0.0f, 1e-5f) << e;
    EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 1), 1.0f, 1e-5f) << e;
  }
}

// Each test gets a new engine, so no tween or clock carries over from one test to the next.
class Tweens : public ::testing::Test {
 protected:
  void SetUp() override { log::SetStderr(false); }
  Engine engine;
  // Bound to the engine's own tween engine, so it has to be declared after engine: members are
  // initialised in declaration order.
  TweenEngine& tw = engine.tweens();
  // Starts at -1, outside the range of the tweens that write it, so a setter that never ran shows
  // up in the checks.
  float value = -1;
  // Every tween given this setter writes the same field. A test that runs two tweens at once
  // therefore gives one of them its own lambda, or they would overwrite each other.
  Callback<void(float)> Set() {
    return [this](float v) { value = v; };
  }
};

TEST_F(Tweens, DefaultEaseIsOutQuadAndCompletionRunsOnce) {
  int completed = 0;
  tw.Float(0, 10, 1, Set()).OnComplete([&] { ++completed; });
  engine.Step(0.5f);
  // No ease was set: OutQuad gives 10 * 0.75 = 7.5 at half time, where Linear would give 5.
  EXPECT_NEAR(value, 7.5f, 1e-4f);
  engine.Step(0.5f);
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_EQ(completed, 1);
  // One step past the end shows that the completion does not fire again.
  engine.Step(0.5f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST_F(Tweens, DelayRunsFirstAndTransformStartIsTakenWhenTheTweenStarts) {
  GameObject& o = engine.CreateObject("o");
  tw.MoveLocal(o.transform(), {10, 0, 0}, 1).SetDelay(0.5f).SetEase(Ease::Linear);
  engine.Step(0.25f);
  o.transform().SetLocalPosition({2, 0, 0});  // moved during the delay
  engine.Step(0.25f);  // delay just over: starts from 2
  EXPECT_NEAR(o.transform().localPosition().x, 2.0f, 1e-4f);
  engine.Step(0.5f);
  // Halfway from 2 to 10 is 6. A start value taken when the tween was created, at 0, would give 5
  // here.
  EXPECT_NEAR(o.transform().localPosition().x, 6.0f, 1e-4f);
  engine.Step(0.5f);
  EXPECT_NEAR(o.transform().localPosition().x, 10.0f, 1e-4f);
}

TEST_F(Tweens, RestartLoopsJumpBackToTheStartValue) {
  int completed = 0;
  tw.Float(0, 1, 1, Set()).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completed; });
  std::vector<float> seen;
  for (int i = 0; i < 8; ++i) {
    engine.Step(0.4f);
    seen.push_back(value);
  }
  // Three passes of one second, sampled every 0.4 s. The fifth sample falls on 2.0 and must read
  // 0, since a pass boundary belongs to the next pass. The eighth, at 3.2, is past the last pass
  // and rests on the end value 1.
  const float expected[] = {0.4f, 0.8f, 0.2f, 0.6f, 0.0f, 0.4f, 0.8f, 1.0f};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(seen[i], expected[i], 1e-4f) << i;
  EXPECT_EQ(completed, 1);

  // A loop count of -1 has no last pass: after 30 seconds of one-second passes the tween is still
  // active.
  Tween forever = tw.Float(0, 1, 1, Set()).SetLoops(-1);
  for (int i = 0; i < 100; ++i) engine.Step(0.3f);
  EXPECT_TRUE(forever.IsActive());
}

// The timeline is 0 to 1 for the first step, with the joined one ending at 0.5, then the interval
// to 1.5, the callback at 1.5 and the last step from 1.5 to 2.5.
TEST_F(Tweens, SequenceRunsStepsIntervalsCallbacksAndJoins) {
  std::vector<std::string> events;
  float second = -1;
  Tween seq = tw.Sequence();
  seq.Append(tw.Float(0, 1, 1, Set()).SetEase(Ease::Linear))
      .Join(tw.Float(0, 2, 0.5f, [&](float v) { second = v; }).SetEase(Ease::Linear))
      .AppendInterval(0.5f)
      .AppendCallback([&] { events.push_back("cb@" + std::to_string(engine.time().frameCount)); })
      .Append(tw.Float(5, 6, 1, Set()).SetEase(Ease::Linear))
      .OnComplete([&] { events.push_back("done"); });
  // Three floats were created, but once added to the sequence they no longer count on their own.
  EXPECT_EQ(tw.ActiveCount(), 1u);
  engine.Step(0.25f);
  EXPECT_NEAR(value, 0.25f, 1e-4f);
  EXPECT_NEAR(second, 1.0f, 1e-4f);  // joined: runs alongside
  engine.Step(0.75f);               // t = 1.0
  EXPECT_NEAR(value, 1.0f, 1e-4f);
  EXPECT_NEAR(second, 2.0f, 1e-4f);
  EXPECT_TRUE(events.empty());
  engine.Step(0.25f);  // 1.25: inside the interval
  EXPECT_NEAR(value, 1.0f, 1e-4f);
  EXPECT_TRUE(events.empty());
  engine.Step(0.5f);  // 1.75: callback passed, third step under way
  // The callback runs inside the fourth Step call, and frameCount already includes the step in
  // progress.
  EXPECT_EQ(events, (std::vector<std::string>{"cb@4"}));
  EXPECT_NEAR(value, 5.25f, 1e-4f);
  engine.Step(1.0f);
  EXPECT_NEAR(value, 6.0f, 1e-4f);
  EXPECT_EQ(events, (std::vector<std::string>{"cb@4", "done"}));
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(Tweens, KillByTargetWithAndWithoutCompletion) {
  int a = 0, b = 0;
  float other = -1;
  // Only the addresses of these two matter: they are the keys that KillTarget matches.
  int target1 = 0, target2 = 0;
  tw.Float(0, 1, 1, Set(), &target1).OnComplete([&] { ++a; });
  tw.Float(0, 1, 1, [&](float v) { other = v; }, &target2).OnComplete([&] { ++b; });
  engine.Step(0.1f);
  tw.KillTarget(&target1, true);  // jumps to the end and completes
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_EQ(a, 1);
  tw.KillTarget(&target2);  // just drops
  // Takes the second tween's clock past its one second, so it would have completed had it survived
  // the kill.
  engine.Step(1.0f);
  EXPECT_EQ(b, 0);
  EXPECT_LT(other, 1.0f);
  EXPECT_EQ(tw.ActiveCount(), 0u);

  GameObject& o = engine.CreateObject("o");
  tw.MoveLocal(o.transform(), {1, 0, 0}, 1);
  tw.RotateLocal(o.transform(), {0, 90, 0}, 1);
  tw.KillTarget(&o);  // transform tweens match their object too
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST_F(Tweens, DestroyedOwnerDropsTweensWithoutCompletion) {
  int completed = 0;
  GameObject& o = engine.CreateObject("o");
  tw.Move(o.transform(), {0, 0, 10}, 1).OnComplete([&] { ++completed; });
  // The null target leaves the last argument, the owner, as the only tie between this tween and
  // the object.
  tw.Float(0, 1, 1, Set(), nullptr, &o).OnComplete([&] { ++completed; });
  Tween seq = tw.Sequence();
  // The sequence is given no owner itself; losing the object its step moves has to drop the whole
  // sequence.
  seq.Append(tw.MoveLocalAxis(o.transform(), Axis::Y, 3, 1)).OnComplete([&] { ++completed; });
  engine.Step(0.5f);
  engine.Destroy(o);
  engine.Step(0.1f);
  EXPECT_EQ(tw.ActiveCount(), 0u);
  // Longer than any of the three had left, so a surviving tween would have raised the count.
  engine.Step(2.0f);
  EXPECT_EQ(completed, 0);
}

TEST_F(Tweens, PauseHoldsTheClockAndPlayGoesOnFromThere) {
  int completed = 0;
  Tween t = tw.Float(0, 1, 1, Set()).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  engine.Step(0.25f);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  engine.Step(5.0f);  // held: neither moves nor ends
  EXPECT_NEAR(value, 0.25f, 1e-5f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(completed, 0);
  t.Play();
  EXPECT_TRUE(t.IsPlaying());
  engine.Step(0.5f);
  EXPECT_NEAR(value, 0.75f, 1e-5f);  // not 1: the paused time does not count
  engine.Step(0.25f);
  EXPECT_EQ(completed, 1);

  // A step's handle holds its whole sequence; a paused tween still completes when killed so.
  float stepValue = -1;
  // This handle is kept after the tween goes into the sequence, to pause the sequence through it
  // below.
  Tween step = tw.Float(0, 1, 1, [&](float v) { stepValue = v; }).SetEase(Ease::Linear);
  int seqDone = 0;
  Tween seq = tw.Sequence().Append(step).OnComplete([&] { ++seqDone; });
  engine.Step(0.5f);
  step.Pause();
  EXPECT_FALSE(seq.IsPlaying());
  engine.Step(1.0f);
  EXPECT_NEAR(stepValue, 0.5f, 1e-5f);
  seq.Kill(true);
  EXPECT_FLOAT_EQ(stepValue, 1.0f);
  EXPECT_EQ(seqDone, 1);
  EXPECT_FALSE(Tween().IsPlaying());  // an empty handle is harmless
  Tween().Pause().Play();
}

TEST_F(Tweens, TimeScaleAndUnscaledTweens) {
  float real = -1;
  tw.Float(0, 1, 1, Set()).SetEase(Ease::Linear);
  tw.Float(0, 1, 1, [&](float v) { real = v; }).SetEase(Ease::Linear).SetUnscaled();
  engine.SetTimeScale(0);
  engine.Step(0.5f);
  // Zero rather than the initial -1: with time stopped the setter still ran, with the start value.
  EXPECT_NEAR(value, 0.0f, 1e-6f);
  EXPECT_NEAR(real, 0.5f, 1e-5f);
}

TEST_F(Tweens, RotationsTakeTheShortWayOrSpinByTheAmount) {
  GameObject& o = engine.CreateObject("o");
  o.transform().SetLocalEulerAngles({0, 350, 0});
  tw.RotateLocal(o.transform(), {0, 10, 0}, 1).SetEase(Ease::Linear);
  engine.Step(0.5f);
  EXPECT_NEAR(o.transform().localEulerAngles().y, 0.0f, 1e-3f);  // through 0, not 180

  GameObject& coin = engine.CreateObject("coin");
  // A full turn ends in the orientation it began with, so a shortest-way rotation would not move
  // at all. Spinning by the amount gives 0.25 * 360 = 90, then 0.75 * 360 = 270.
  tw.RotateLocalBy(coin.transform(), {0, 360, 0}, 1).SetEase(Ease::Linear);
  engine.Step(0.25f);
  EXPECT_NEAR(coin.transform().localEulerAngles().y, 90.0f, 1e-3f);
  engine.Step(0.5f);
  EXPECT_NEAR(coin.transform().localEulerAngles().y, 270.0f, 1e-3f);
}

TEST_F(Tweens, PoolHandlesStayHarmlessAfterReuse) {
  // Two slots are enough to force reuse, and to fill the pool with one more tween beside second.
  TweenEngine small(2);
  Tween first = small.Float(0, 1, 1, Set());
  first.Kill();
  Tween second = small.Float(0, 1, 1, Set());
  first.SetDelay(5).Kill();  // stale: must not touch the slot's new tween
  EXPECT_TRUE(second.IsActive());
  // Capture has to be on before the pool overflows, or the message checked below would be missed.
  log::CaptureForTests(true);
  small.Float(0, 1, 1, Set());
  Tween overflow = small.Float(0, 1, 1, Set());
  EXPECT_FALSE(overflow.IsActive());
  // Setters chained on the refused tween's handle must do nothing, so callers need not test for a
  // full pool.
  overflow.SetLoops(3).OnComplete([] {});
  EXPECT_NE(log::TakeCaptured().find("tween pool full"), std::string::npos);
  log::CaptureForTests(false);
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

TEST(TweenReentry, ActionsMayStartAndKillTweensWhileTheyRun) {
  Engine engine;
  TweenEngine& tw = engine.tweens();
  int target = 0;
  float v = 0;
  int chained = 0;
  // A completion that starts the next tween on the same target.
  tw.Float(0, 1, 0.1f, [&](float x) { v = x; }, &target).OnComplete([&] {
    // Started while the first tween is still completing, on the same target: finishing the old
    // tween must not take the new one with it.
    tw.Float(1, 2, 0.1f, [&](float x) { v = x; }, &target).OnComplete([&] { ++chained; });
  });
  // A sequence whose callback kills the sequence: later steps never run.
  bool late = false;
  Tween seq = tw.Sequence();
  // The lambda holds seq by reference, so the handle must exist before the steps are added and
  // outlive the updates.
  seq.AppendCallback([&] { seq.Kill(); }).AppendInterval(0.1f).AppendCallback([&] { late = true; });
  // Half a second covers both chained tweens, 0.1 s each, and the moment at 0.1 s when the late
  // callback would have run.
  for (int i = 0; i < 10; ++i) engine.Step(0.05f);
  EXPECT_FLOAT_EQ(v, 2.0f);
  EXPECT_EQ(chained, 1);
  EXPECT_FALSE(late);
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST(TweenReentry, LoopingSequenceRewindsItsSteps) {
  Engine engine;
  TweenEngine& tw = engine.tweens();
  float v = -1;
  int calls = 0, done = 0;
  tw.Sequence()
      .Append(tw.Float(0, 1, 1, [&](float x) { v = x; }).SetEase(Ease::Linear))
      .AppendCallback([&] { ++calls; })
      .SetLoops(2)
      .OnComplete([&] { ++done; });
  engine.Step(0.5f);
  EXPECT_NEAR(v, 0.5f, 1e-4f);
  engine.Step(0.75f);  // 1.25: second pass
  // The callback takes no time, so a pass lasts one second. At 1.25 the first pass has fired it
  // once and the second is a quarter through.
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(v, 0.25f, 1e-4f);
  // At 2.25 both passes are over: the callback has run once per pass, but the completion only once
  // for the whole sequence.
  engine.Step(1.0f);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(v, 1.0f);
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

// The four tweens are updated in the order they were created, and the checks depend on it: the
// first kills the one after it, the third kills all while the fourth still waits.
TEST(TweenReentry, KillsFromInsideAnUpdateLeaveTheRestConsistent) {
  Engine engine;
  TweenEngine& tw = engine.tweens();
  int a = 0, b = 0, c = 0;
  std::vector<float> seen(4, -1);
  int victim = 0;
  tw.Float(0, 1, 0.1f, [&](float v) { seen[0] = v; }).OnComplete([&] {
    ++a;
    tw.KillTarget(&victim);  // the next tween in the list
  });
  tw.Float(0, 1, 1, [&](float v) { seen[1] = v; }, &victim).OnComplete([&] { ++b; });
  tw.Float(0, 1, 0.5f, [&](float v) { seen[2] = v; }).SetEase(Ease::Linear).OnComplete([&] {
    ++c;
    tw.KillAll();
  });
  tw.Float(0, 1, 1, [&](float v) { seen[3] = v; }).SetEase(Ease::Linear);
  // Ends the first tween and leaves the third at 0.2 / 0.5 = 0.4.
  engine.Step(0.2f);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_NEAR(seen[2], 0.4f, 1e-5f);
  EXPECT_NEAR(seen[3], 0.2f, 1e-5f);  // not skipped by the kill before it
  // At 0.6 s the third tween passes its 0.5 s end, and its completion calls KillAll.
  engine.Step(0.4f);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(tw.ActiveCount(), 0u);
  engine.Step(0.4f);
  EXPECT_NEAR(seen[3], 0.2f, 1e-5f);  // killed by KillAll before its turn in that update
  // The pool still works afterwards.
  float after = -1;
  tw.Float(0, 1, 1, [&](float v) { after = v; }).SetEase(Ease::Linear);
  engine.Step(0.5f);
  EXPECT_NEAR(after, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace kestrio
