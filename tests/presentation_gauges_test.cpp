// The rev counters' five-gear model and needles, the speedometer's needle
// and digital read-out, and the segment display it writes to.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "presentation/RPM1.h"
#include "presentation/RPM3.h"
#include "presentation/SegmentDisplay.h"
#include "presentation/SpeedoMeter.h"
#include "support/RaceFixture.h"

namespace kestrio {
namespace {

using test::RaceFixture;
using GS = Enums::GameState;

// A race on bike `bike` (index 0 carries RPM1 and a needle speedometer,
// index 1 RPM3 and a digital one), paused so the bike keeps the speed set.
struct GaugeRace {
  RaceFixture race;
  explicit GaugeRace(int bike = 0) {
    race.bikes().curBike = bike;
    race.bikes().Load();
    race.StartRace(0);
    race.gm().gameState = GS::Paused;
  }
  GameObject& bikeObject() { return race.bike().gameObject(); }
  float TopKmh() { return race.bike().MaxSpeed(); }
  // Needle angle as shown: the local turn about z, clockwise positive.
  static float NeedleAngle(const Transform& t) {
    float z = EulerAngles(t.localRotation()).z;
    return z > 0 ? 360 - z : 0;
  }
};

TEST(RevCounter, AtStandstillTheNeedleRestsAndTheModelIsInFirstGear) {
  GaugeRace g;
  RPM1& rpm = *g.bikeObject().GetComponent<RPM1>();
  ASSERT_NE(rpm.spikeTrans, nullptr);
  EXPECT_NEAR(rpm.MaxSpeed(), g.TopKmh(), 1e-3f);
  g.race.bike().curSpeed = 0;
  g.race.Seconds(3);
  EXPECT_EQ(rpm.m_GearNum, 0);
  EXPECT_NEAR(rpm.Revs(), 0, 1e-4f);
  EXPECT_NEAR(rpm.currentRotation, 0, 1e-3f);
  EXPECT_NEAR(GaugeRace::NeedleAngle(*rpm.spikeTrans), 0, 0.01f);
}

TEST(RevCounter, CrossingAFifthOfTopSpeedShiftsUpAndTheRevsFallToTheNextFloor) {
  GaugeRace g;
  RPM1& rpm = *g.bikeObject().GetComponent<RPM1>();
  g.race.SetKmh(g.TopKmh() * 0.199f);
  g.race.Seconds(3);
  EXPECT_EQ(rpm.m_GearNum, 0);
  EXPECT_GT(rpm.Revs(), 0.98f);
  const float needleBefore = rpm.currentRotation;
  EXPECT_NEAR(needleBefore, rpm.Revs() * 220, 2);

  g.race.SetKmh(g.TopKmh() * 0.21f);
  g.race.Frame();
  EXPECT_EQ(rpm.m_GearNum, 1);
  // The gear factor restarts, smoothed at rate 5: the revs ease down to the
  // second gear's floor of 0.36 plus a twentieth of its range.
  g.race.Frame();
  EXPECT_GT(rpm.Revs(), 0.9f);
  g.race.Seconds(3);
  EXPECT_NEAR(rpm.Revs(), 0.36f + 0.64f * 0.05f, 2e-3f);
  EXPECT_LT(rpm.currentRotation, needleBefore * 0.5f);
}

TEST(RevCounter, TheGearStaysWithinFirstAndFifthStepByStep) {
  GaugeRace g;
  RPM1& rpm = *g.bikeObject().GetComponent<RPM1>();
  g.race.SetKmh(g.TopKmh() * 1.5f);
  int last = 0;
  for (int i = 0; i < 60; ++i) {
    g.race.Frame();
    EXPECT_LE(rpm.m_GearNum - last, 1);  // at most one shift a frame
    last = rpm.m_GearNum;
  }
  EXPECT_EQ(rpm.m_GearNum, 4);
  EXPECT_NEAR(rpm.Revs(), 1, 1e-3f);
  g.race.bike().curSpeed = 0;
  g.race.Frame();
  EXPECT_EQ(rpm.m_GearNum, 3);  // one step down per frame
  g.race.Seconds(1);
  EXPECT_EQ(rpm.m_GearNum, 0);
}

TEST(RevCounter, TheTwoCountersDifferOnlyInTheirSweep) {
  struct Case {
    int bike;
    float sweep;
  };
  for (const Case c : {Case{0, 220}, Case{1, 175}}) {
    GaugeRace g(c.bike);
    g.race.SetKmh(g.TopKmh() * 0.3f);
    g.race.Seconds(4);
    SCOPED_TRACE(c.bike);
    float revs = 0, needle = 0, target = 0;
    if (c.bike == 0) {
      const RPM1& r = *g.bikeObject().GetComponent<RPM1>();
      revs = r.Revs(), needle = GaugeRace::NeedleAngle(*r.spikeTrans), target = r.targetRotation;
      EXPECT_EQ(r.m_GearNum, 1);
    } else {
      const RPM3& r = *g.bikeObject().GetComponent<RPM3>();
      revs = r.Revs(), needle = GaugeRace::NeedleAngle(*r.spikeTrans), target = r.targetRotation;
      EXPECT_EQ(r.m_GearNum, 1);
    }
    // Second gear, halfway through it: 0.36 + 0.64 * 0.5.
    EXPECT_NEAR(revs, 0.68f, 1e-3f);
    EXPECT_NEAR(target, revs * c.sweep, 0.01f);
    EXPECT_NEAR(needle, revs * c.sweep, 0.05f);
  }
}

TEST(SpeedoMeter, TheNeedleSwingsInFromTwentyDegreesAndFollowsTheSpeed) {
  GaugeRace g;
  SpeedoMeter& speedo = *g.bikeObject().GetComponent<SpeedoMeter>();
  ASSERT_FALSE(speedo.isDigital);
  ASSERT_NE(speedo.spikeTrans, nullptr);
  // One race frame at the starting 20 km/h: from 20 degrees a sixth of the way to 23.
  EXPECT_NEAR(speedo.currentRotation, 20 + 3 * (10.0f / 60), 0.01f);
  g.race.bike().curSpeed = 0;
  g.race.Seconds(3);
  EXPECT_NEAR(speedo.currentRotation, 0, 1e-3f);
  g.race.SetKmh(100);
  g.race.Seconds(3);
  // 1.15 degrees per km/h on the first bike, whose 150 km/h cannot lap the needle.
  EXPECT_NEAR(speedo.targetRotation, 115, 0.01f);
  EXPECT_NEAR(GaugeRace::NeedleAngle(*speedo.spikeTrans), 115, 0.05f);
}

// 1.15 degrees per km/h up to the dial's last mark at 300 km/h; a faster bike,
// whose needle would run past it towards a lap, gets its top speed rounded up
// to 30 km/h as the full scale.
TEST(SpeedoMeter, NeedlesTurnOnePointOneFiveDegreesPerKmhUpToTheLastMark) {
  struct Row {
    float top, scale;
  };
  for (const Row r : {Row{150, 300}, Row{299, 300}, Row{300, 300}, Row{300.5f, 330}, Row{313, 330}, Row{330, 330},
                      Row{331, 360}})
    EXPECT_FLOAT_EQ(SpeedoMeter::ScaleFor(r.top), r.scale) << r.top;

  const Catalogue catalogue = test::ShippedCatalogue();
  ASSERT_GE(catalogue.bikeUI.size(), 10u);
  int faster = 0;
  for (std::size_t i = 0; i < catalogue.bikeUI.size(); ++i) {
    for (const bool upgraded : {false, true}) {
      RaceFixture race(catalogue.bikeUI.size(), 6);
      BikeData& b = race.bikeRecord(static_cast<int>(i));
      if (upgraded) b.speed = b.speedUpgrade;
      const float top = b.speed;
      SCOPED_TRACE(b.name + " at " + std::to_string(top));
      race.bikes().curBike = static_cast<int>(i);
      race.StartRace(0);
      race.gm().gameState = GS::Paused;
      SpeedoMeter& speedo = *race.bike().gameObject().GetComponent<SpeedoMeter>();
      race.bike().curSpeed = race.bike().maxSpeed;
      race.Seconds(3);
      if (speedo.isDigital) continue;
      if (top <= 300) {
        EXPECT_NEAR(speedo.targetRotation, 1.15f * top, 0.01f);
      } else {
        ++faster;  // on the last mark, or short of it within one 30 km/h step
        EXPECT_LE(speedo.targetRotation, 345 + 1e-3f);
        EXPECT_GT(speedo.targetRotation, 345 * top / (top + 30));
      }
      EXPECT_NEAR(GaugeRace::NeedleAngle(*speedo.spikeTrans), speedo.targetRotation, 0.05f);
    }
  }
  EXPECT_GT(faster, 0) << "the catalogue has bikes faster than the dial's 300 km/h";
}

TEST(SpeedoMeter, TheDigitalReadOutRoundsHalvesToEven) {
  GaugeRace g(1);
  SpeedoMeter& speedo = *g.bikeObject().GetComponent<SpeedoMeter>();
  ASSERT_TRUE(speedo.isDigital);
  ASSERT_NE(speedo.displaySpeed, nullptr);
  g.race.gm().msToKmhFactor = 2;  // exact halves: world speed x 2
  struct Case {
    float kmh;
    const char* shown;
  };
  for (const Case c : {Case{98.5f, "98"}, Case{99.5f, "100"}, Case{0, "0"}, Case{7.49f, "7"}, Case{312.6f, "313"}}) {
    g.race.bike().curSpeed = c.kmh / 2;
    g.race.Frame();
    EXPECT_STREQ(speedo.shownText(), c.shown) << c.kmh;
    EXPECT_STREQ(speedo.displaySpeed->text(), c.shown) << c.kmh;
  }
  EXPECT_FLOAT_EQ(speedo.currentRotation, 20);  // a digital meter leaves its needle alone
}

TEST(SegmentDisplay, LightsTheDigitsRightAligned) {
  GaugeRace g(1);
  SegmentDisplay& d = *g.bikeObject().GetComponent<SpeedoMeter>()->displaySpeed;
  auto lit = [&](int digit) {
    int bits = 0;
    for (int s = 0; s < 7; ++s) bits |= d.SegmentLit(digit, s) << s;
    return bits;
  };
  d.SetText("7");
  EXPECT_EQ(lit(0), 0);
  EXPECT_EQ(lit(1), 0);
  EXPECT_EQ(lit(2), 0x07);  // A, B, C
  d.SetText("180");
  EXPECT_EQ(lit(0), 0x06);
  EXPECT_EQ(lit(1), 0x7F);
  EXPECT_EQ(lit(2), 0x3F);
  d.SetText("1234");  // longer than the display: the last three show
  EXPECT_EQ(lit(0), SegmentDisplay::Pattern('2'));
  EXPECT_EQ(lit(2), SegmentDisplay::Pattern('4'));
  EXPECT_EQ(SegmentDisplay::Pattern('x'), 0);
}

}  // namespace
}  // namespace kestrio
