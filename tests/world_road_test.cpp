// Road segment streaming and the scenery pieces' mirrored looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/WorldFixture.h"
#include "sim/EnviromentRotator.h"
#include "sim/LevelManager.h"

namespace kestrio {
namespace {

using test::WorldFixture;

// A road built from bare, numbered segments, so the tests can follow which ones LevelManager lays
// without any real scenery. By the time the constructor returns, Start has run and the first
// segments are already down.
struct Road {
  WorldFixture w;
  LevelManager* level = nullptr;
  std::vector<GameObject*> segments;

  explicit Road(int count, bool endless = false, uint64_t seed = 1) : w(seed) {
    w.endless = endless;
    // The endless flag is set before Start runs this setup, and segments must be filled before the
    // list is handed to the level.
    w.Start([this, count](Engine& e) {
      for (int i = 0; i < count; ++i) segments.push_back(&e.CreateObject("Segment" + std::to_string(i)));
      LevelManager& l = e.CreateObject("LevelManager").AddComponent<LevelManager>();
      l._levelSequences = segments;
    });
    level = w.engine().FindComponent<LevelManager>();
  }
  // A segment that is not in the list yields segments.size(), which matches no valid index, so a
  // comparison with activeIndex fails instead of passing by accident.
  int IndexOf(const GameObject* s) const {
    return static_cast<int>(std::find(segments.begin(), segments.end(), s) - segments.begin());
  }
  // Keeps the order of activeComponent, rearmost first, so comparing with a literal list checks
  // the order as well as the positions.
  std::vector<float> LiveZ() const {
    std::vector<float> z;
    for (GameObject* s : level->activeComponent) z.push_back(s->transform().position().z);
    return z;
  }
};

TEST(RoadStreaming, StartLaysFourConsecutiveSegmentsFromMinusSixty) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    Road r(6, false, seed);
    LevelManager& l = *r.level;
    ASSERT_EQ(l.activeComponent.size(), 4u);
    ASSERT_EQ(l.activeIndex.size(), 4u);
    // The starting segment depends on the seed, so everything is expected relative to it: with
    // first = 4 the road is 4, 5, 0, 1 and currentIndex is 2.
    const int first = l.activeIndex[0];
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(l.activeIndex[static_cast<std::size_t>(k)], (first + k) % 6);
      EXPECT_EQ(l.activeComponent[static_cast<std::size_t>(k)], r.segments[static_cast<std::size_t>((first + k) % 6)]);
      EXPECT_TRUE(l.activeComponent[static_cast<std::size_t>(k)]->activeSelf());
    }
    EXPECT_EQ(r.LiveZ(), (std::vector<float>{-60, 0, 60, 120}));
    EXPECT_EQ(l.currentIndex, (first + 4) % 6);
    // Four segments of 60 from -60 end at -60 + 4 * 60 = 180, where the next one goes.
    EXPECT_FLOAT_EQ(l.componentSpawnZ, 180);
    EXPECT_FLOAT_EQ(l.conditionLength, 30);
    int inactive = 0;
    for (GameObject* s : r.segments) inactive += s->activeSelf() ? 0 : 1;
    EXPECT_EQ(inactive, 2);
  }
}

TEST(RoadStreaming, EachCrossingLaysOneAheadAndRemovesTheRearmost) {
  Road r(6);
  LevelManager& l = *r.level;
  for (int k = 0; k < 5; ++k) {
    // The triggers lie at 30, 90, 150, 210 and 270. The comparison is strict, so standing exactly
    // on one must change nothing.
    const float trigger = 30 + 60.0f * static_cast<float>(k);
    r.w.PlaceBike(0, trigger);  // exactly on the line: not yet
    r.w.Step();
    ASSERT_FLOAT_EQ(l.conditionLength, trigger) << "k " << k;
    // Taken before the crossing, because the step that lays a new segment also drops this one from
    // activeComponent.
    GameObject* rear = l.activeComponent.front();
    EXPECT_FLOAT_EQ(rear->transform().position().z, -60 + 60.0f * static_cast<float>(k));

    r.w.PlaceBike(0, trigger + 0.01f);
    r.w.Step();
    EXPECT_FLOAT_EQ(l.conditionLength, trigger + 60) << "k " << k;
    // For k = 0 this gives 0, 60, 120, 180: the old list without its front, plus the new segment.
    std::vector<float> want;
    for (int j = 1; j <= 4; ++j) want.push_back(-60 + 60.0f * static_cast<float>(k + j));
    EXPECT_EQ(r.LiveZ(), want) << "k " << k;  // the new one at 180 + 60k
    EXPECT_FALSE(rear->activeSelf());
    EXPECT_FLOAT_EQ(rear->transform().position().z, -300);
    // After a crossing currentIndex names the segment just laid, unlike after the start, where it
    // is one past the last.
    EXPECT_EQ(l.currentIndex, l.activeIndex.back());
    EXPECT_TRUE(l.activeComponent.back()->activeSelf());
    // The two lists run in parallel: entry j of one must describe entry j of the other.
    for (std::size_t j = 0; j < 4; ++j) EXPECT_EQ(r.IndexOf(l.activeComponent[j]), l.activeIndex[j]);
  }
}

TEST(RoadStreaming, AJumpOverSeveralTriggersLaysOneSegmentPerStep) {
  Road r(6);
  LevelManager& l = *r.level;
  r.w.PlaceBike(0, 200);  // past 30, 90 and 150
  for (int step = 1; step <= 3; ++step) {
    r.w.Step();
    EXPECT_FLOAT_EQ(l.conditionLength, 30 + 60.0f * static_cast<float>(step));
    EXPECT_FLOAT_EQ(l.componentSpawnZ, 180 + 60.0f * static_cast<float>(step));
  }
  // The bike at 200 is short of the trigger at 210, so these extra steps must lay nothing more.
  r.w.Step(3);
  EXPECT_FLOAT_EQ(l.conditionLength, 210);  // caught up
  EXPECT_EQ(r.LiveZ(), (std::vector<float>{120, 180, 240, 300}));
}

TEST(RoadStreaming, ACrashStopsTheRoadInEndlessOnly) {
  struct Case {
    bool endless, crashed, extends;
  };
  // Only endless and crashed together hold the trigger at 30; with the bike at 31, either one
  // alone still lets it advance.
  for (const Case c : {Case{true, true, false}, Case{false, true, true}, Case{true, false, true}}) {
    Road r(6, c.endless);
    r.w.bike().isCrashed = c.crashed;
    r.w.PlaceBike(0, 31);
    r.w.Step();
    EXPECT_EQ(r.level->conditionLength > 30, c.extends) << c.endless << c.crashed;
  }
}

TEST(RoadStreaming, NextSegmentIsNeverOneOnTheRoadWithFiveOrMore) {
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    Road r(5, false, seed);
    LevelManager& l = *r.level;
    for (int k = 0; k < 30; ++k) {
      // A copy, since the step rewrites activeIndex and the check needs the indices that were live
      // when the pick was made.
      const std::vector<int> before = l.activeIndex;
      // One unit past the current trigger, so each step makes exactly one crossing.
      r.w.PlaceBike(0, l.conditionLength + 1);
      r.w.Step();
      const int laid = l.activeIndex.back();
      // With five segments the only one off the road is the one laid; the rearmost is still listed.
      EXPECT_EQ(std::count(before.begin(), before.end(), laid), 0) << "seed " << seed;
      // std::unique only spots neighbouring duplicates, so a copy is sorted and the level's own
      // road order stays untouched.
      std::vector<int> live = l.activeIndex;
      std::sort(live.begin(), live.end());
      EXPECT_EQ(std::unique(live.begin(), live.end()), live.end()) << "seed " << seed;
    }
  }
}

TEST(RoadStreaming, WithFourSegmentsTheRandomStartMayPickOneOnTheRoad) {
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    Road r(4, false, seed);
    LevelManager& l = *r.level;
    const std::vector<int> before = l.activeIndex;
    r.w.PlaceBike(0, 31);
    r.w.Step();
    const int laid = l.activeIndex.back();
    ASSERT_GE(laid, 0);
    ASSERT_LT(laid, 4);
    EXPECT_EQ(std::count(before.begin(), before.end(), laid), 1) << "seed " << seed;  // every index is in use
    EXPECT_EQ(l.activeComponent.size(), 4u);
    EXPECT_EQ(l.activeIndex.size(), 4u);
  }
}

// A piece with two children on the right-hand verge.
struct Piece {
  GameObject* piece = nullptr;
  EnviromentRotator* rot = nullptr;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
};

// The children sit at different distances and on both sides of the piece's centre at z = 30, so a
// half turn shows in x and z alike: Near goes from (12, 25) to (-12, 35).
Piece MakePiece(Engine& e, GameObject* parent) {
  Piece p;
  p.piece = &e.CreateObject("Piece", parent);
  p.piece->transform().SetLocalPosition(Vec3(0, 0, 30));
  p.a = &e.CreateObject("Near", p.piece);
  p.a->transform().SetLocalPosition(Vec3(12, 0, -5));
  p.b = &e.CreateObject("Far", p.piece);
  p.b->transform().SetLocalPosition(Vec3(25, 0, 10));
  p.rot = &p.piece->AddComponent<EnviromentRotator>();
  return p;
}

TEST(SceneryRotator, VariantRuleSetsTurnAndLayers) {
  struct Case {
    int value;
    bool turned;
  };
  WorldFixture w;
  w.Start();
  GameObject& holder = w.engine().CreateObject("Holder");
  holder.SetActive(false);
  Piece p = MakePiece(w.engine(), &holder);
  // 50 and 51 straddle the limit: a piece turns only when its value is above 50.
  for (const Case c : {Case{0, false}, Case{50, false}, Case{51, true}, Case{99, true}}) {
    // Written while the holder is inactive, because disabling draws a fresh value and enabling
    // then applies whatever is stored.
    p.rot->_random = c.value;
    holder.SetActive(true);  // enabling applies the stored look
    const Vec3 near = p.a->transform().position();
    if (c.turned) {
      EXPECT_EQ(p.a->layer(), 8) << c.value;
      EXPECT_EQ(p.b->layer(), 9) << c.value;
      EXPECT_NEAR(near.x, -12, 1e-4) << c.value;  // mirrored to the other verge
      EXPECT_NEAR(near.z, 35, 1e-4) << c.value;
    } else {
      EXPECT_EQ(p.a->layer(), 9) << c.value;
      EXPECT_EQ(p.b->layer(), 8) << c.value;
      EXPECT_NEAR(near.x, 12, 1e-4) << c.value;
      EXPECT_NEAR(near.z, 25, 1e-4) << c.value;
    }
    holder.SetActive(false);
  }
}

TEST(SceneryRotator, FirstShowIsPlainAndEachRemovalDrawsANewLook) {
  WorldFixture w;
  w.Start();
  GameObject& holder = w.engine().CreateObject("Holder");
  holder.SetActive(false);
  Piece p = MakePiece(w.engine(), &holder);
  holder.SetActive(true);
  EXPECT_EQ(p.rot->_random, 0);
  EXPECT_EQ(p.a->layer(), 9);
  // The absolute value is needed because q and -q are the same rotation, and their dot products
  // with identity differ only in sign.
  EXPECT_NEAR(std::fabs(glm::dot(p.piece->transform().localRotation(), QuatIdentity())), 1, 1e-6);

  bool turned = false, plain = false;
  for (int k = 0; k < 40; ++k) {
    holder.SetActive(false);
    // Read after the disable, which is when the draw happens. The layers already match the new
    // value while the piece is still hidden.
    const int v = p.rot->_random;
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 100);
    const bool t = v > 50;
    EXPECT_EQ(p.a->layer(), t ? 8 : 9);
    holder.SetActive(true);
    EXPECT_EQ(p.rot->_random, v);  // enabling keeps the drawn value
    EXPECT_EQ(p.b->layer(), t ? 9 : 8);
    (t ? turned : plain) = true;
  }
  EXPECT_TRUE(turned);
  EXPECT_TRUE(plain);
}

TEST(SceneryRotator, RecycledSegmentsRedrawTheirPieces) {
  WorldFixture w;
  std::vector<Piece> pieces;
  w.Start([&](Engine& e) {
    std::vector<GameObject*> segs;
    for (int i = 0; i < 5; ++i) {
      GameObject& s = e.CreateObject("Segment" + std::to_string(i));
      // Switched off before its piece is added, so the piece is first enabled when the level lays
      // the segment.
      s.SetActive(false);
      pieces.push_back(MakePiece(e, &s));
      segs.push_back(&s);
    }
    e.CreateObject("LevelManager").AddComponent<LevelManager>()._levelSequences = segs;
  });
  LevelManager& l = *w.engine().FindComponent<LevelManager>();
  for (const Piece& p : pieces) EXPECT_EQ(p.rot->_random, 0);  // the first look before any draw
  // Remembered before the step, since only the segment leaving the road is expected to redraw.
  GameObject* rear = l.activeComponent.front();
  w.PlaceBike(0, 31);
  w.Step();
  for (const Piece& p : pieces) {
    // Skips the pieces of the other four segments; the parent link tells which piece belongs to
    // the removed one.
    if (p.piece->transform().parent() != &rear->transform()) continue;
    const bool t = p.rot->_random > 50;
    EXPECT_EQ(p.a->layer(), t ? 8 : 9);
  }
}

}  // namespace
}  // namespace kestrio
