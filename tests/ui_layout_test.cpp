// Canvas scaling and rectangle placement.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/UiLayout.h"
#include "support/UiTestSupport.h"

namespace kestrio {
namespace {

using test::UiWorld;

// Checks how a window size becomes a canvas scale and where anchored rectangles then land.
// ScaleFor is tried first as a plain function, then through live UiCanvas objects whose window
// changes when a test writes the device's screen size. The UiRect tests read the same placement as
// canvas units, as window pixels and as nodes of a gathered UiTree. Expected numbers are worked
// out by hand, mostly from a 1920 x 1080 reference with the origin at the lower left.
TEST(UiCanvasScaler, ScaleFollowsWidthHeightOrTheirLogBlend) {
  // Match 0 takes the width ratio, 1 the height ratio, and values between blend the base-2 logs.
  // 3840x1080 has ratios 2 and 1, so match 0.5 gives 2^(0.5 * 1 + 0.5 * 0) = sqrt(2); 960x1080 at
  // 0.75 gives 2^(0.25 * -1).
  struct Case {
    Vec2 screen;
    float match;
    float scale;
  } cases[] = {
      {{1920, 1080}, 0, 1},     {{1920, 1080}, 1, 1},   {{1920, 1080}, 0.5f, 1},
      {{3840, 1080}, 0, 2},     {{3840, 1080}, 1, 1},   {{3840, 1080}, 0.5f, std::sqrt(2.0f)},
      {{1280, 720}, 0.3f, 2.0f / 3.0f},  // same aspect: every match agrees
      {{2400, 1080}, 1, 1},     {{2400, 1080}, 0, 1.25f},
      {{960, 1080}, 0, 0.5f},   {{960, 1080}, 0.75f, std::exp2(-0.25f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    EXPECT_NEAR(UiCanvas::ScaleFor({1920, 1080}, c.screen, c.match), c.scale, 1e-5f);
  }
}

TEST(UiCanvasScaler, FitAndCoverChoicesOfTheMenuLayout) {
  // A 1000 x 500 layout on a 2000 x 500 screen: height match fits (x1), width match covers (x2).
  EXPECT_FLOAT_EQ(UiCanvas::ScaleFor({1000, 500}, {2000, 500}, 1), 1);
  // At x2 the 500-unit height needs 1000 px, so half of it falls outside the screen.
  EXPECT_FLOAT_EQ(UiCanvas::ScaleFor({1000, 500}, {2000, 500}, 0), 2);
}

TEST(UiCanvasScaler, AWholeFitShowsTheReferenceOnEveryShapeAndACoverFillsIt) {
  UiWorld w(1920, 1080);
  UiLayout whole = BuildUiLayoutFromText(w.engine, R"({"canvas": {"reference": [1920, 1080], "fit": "whole"}})");
  UiLayout cover = BuildUiLayoutFromText(w.engine, R"({"canvas": {"reference": [1920, 1080], "fit": "cover"}})");
  ASSERT_TRUE(whole && cover);
  UiCanvas* fit = whole.root->GetComponent<UiCanvas>();
  UiCanvas* fill = cover.root->GetComponent<UiCanvas>();
  for (Vec2 screen : {Vec2{1280, 720}, Vec2{1280, 800}, Vec2{1024, 768}, Vec2{2560, 1080}, Vec2{600, 720}}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    // The canvas reads the device size when asked, so no engine step is needed between shapes.
    w.engine.device().screenWidth = static_cast<int>(screen.x);
    w.engine.device().screenHeight = static_cast<int>(screen.y);
    const Vec2 a = fit->canvasSize(), b = fill->canvasSize();
    EXPECT_GE(a.x, 1920 - 1e-2);
    EXPECT_GE(a.y, 1080 - 1e-2);
    // One axis must equal the reference; without this check a scale that is far too small would
    // still satisfy the two lower bounds.
    EXPECT_TRUE(std::fabs(a.x - 1920) < 1e-2 || std::fabs(a.y - 1080) < 1e-2);
    EXPECT_LE(b.x, 1920 + 1e-2);
    EXPECT_LE(b.y, 1080 + 1e-2);
    EXPECT_TRUE(std::fabs(b.x - 1920) < 1e-2 || std::fabs(b.y - 1080) < 1e-2);
  }
  // An unknown fit word sets the error but still yields a root, whose canvas uses Match.
  UiLayout bad = BuildUiLayoutFromText(w.engine, R"({"canvas": {"fit": "stretch"}})");
  EXPECT_EQ(bad.error, "canvas.fit should be whole, cover or match");
  EXPECT_EQ(bad.root->GetComponent<UiCanvas>()->fit, UiFit::Match);
}

// The match of 1 follows the height: 1080 / 1080 = 1 leaves the canvas 2400 wide. After the resize
// 540 / 1080 = 0.5, and 1200 / 0.5 is 2400 again.
TEST(UiCanvasScaler, CanvasSizeFollowsTheWindowAndBadInputIsHarmless) {
  UiWorld w(2400, 1080, 1);
  EXPECT_NEAR(w.canvas->canvasSize().x, 2400, 1e-3);
  EXPECT_NEAR(w.canvas->canvasSize().y, 1080, 1e-3);
  w.engine.device().screenWidth = 1200;
  w.engine.device().screenHeight = 540;  // resize: the scale follows at once
  EXPECT_NEAR(w.canvas->scaleFactor(), 0.5f, 1e-6);
  EXPECT_NEAR(w.canvas->canvasSize().x, 2400, 1e-3);
  // A zero in the screen or the reference has no usable ratio or log, so the scale is 1.
  EXPECT_FLOAT_EQ(UiCanvas::ScaleFor({1920, 1080}, {0, 0}, 0), 1);
  EXPECT_FLOAT_EQ(UiCanvas::ScaleFor({0, 1080}, {1920, 1080}, 0), 1);
}

// A side is the anchor span times the parent's side plus size, and the pivot sits at pos from its
// place in that span. Bottom-right: the right edge is 1920 - 10 = 1910, less the width of 100
// gives x = 1810. Stretched: the width is 1920 - 40 = 1880, which leaves 20 on each side.
TEST(UiRect, AnchorsPivotAndPositionPlaceTheRectangle) {
  // Canvas 1920 x 1080 at scale 0.5 on a 960 x 540 window.
  UiWorld w(960, 540, 0);
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    UiBox canvasRect;  // canvas units, origin lower left
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {860, 490, 200, 100}},
      {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {300, 80}, {20, 970, 300, 80}},
      {"bottom-right, pivot at its own corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50}, {1810, 10, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1880, 1060}},
      {"bottom bar full width", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 120}, {0, 0, 1920, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiRect& r = w.Widget(c.name, w.root(), c.pos, c.size);
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    UiBox got = r.CanvasRect();
    EXPECT_NEAR(got.x, c.canvasRect.x, 1e-3);
    EXPECT_NEAR(got.y, c.canvasRect.y, 1e-3);
    EXPECT_NEAR(got.w, c.canvasRect.w, 1e-3);
    EXPECT_NEAR(got.h, c.canvasRect.h, 1e-3);
    UiBox px = r.ScreenRect();
    EXPECT_NEAR(px.w, c.canvasRect.w * 0.5f, 1e-3);
    EXPECT_NEAR(px.x, c.canvasRect.x * 0.5f, 1e-3);
  }
}

TEST(UiRect, ChildrenFollowParentPivotScaleAndStretch) {
  UiWorld w;
  UiRect& panel = w.Widget("panel", w.root(), {100, 50}, {800, 400});
  panel.transform().SetLocalScale({0.5f, 0.5f, 1});
  UiRect& child = w.Widget("child", panel.gameObject(), {0, 0}, {0, 0});
  child.Stretch();
  child.size = {-100, -100};  // 50 units inside each edge
  // Width and height are in the child's own units, before the panel's scale: 800 - 100 = 700 and
  // 400 - 100 = 300.
  EXPECT_FLOAT_EQ(child.width(), 700);
  EXPECT_FLOAT_EQ(child.height(), 300);
  UiBox r = child.CanvasRect();  // halved by the panel's scale, around the panel's centre
  EXPECT_NEAR(r.w, 350, 1e-3);
  EXPECT_NEAR(r.h, 150, 1e-3);
  EXPECT_NEAR(r.center().x, 960 + 100, 1e-3);
  EXPECT_NEAR(r.center().y, 540 + 50, 1e-3);
  // The same layout reached through the gathered tree.
  UiTree tree;
  tree.Gather(w.engine);
  // Parents come before children: canvas, panel, child. The assert guards the index 2 below.
  ASSERT_EQ(tree.nodes().size(), 3u);
  const UiNode& n = tree.nodes()[2];
  // The local origin is the child's pivot, here its centre. The window scale is 1, so pixels equal
  // canvas units.
  Vec2 c = n.toScreen.Apply({0, 0});
  EXPECT_NEAR(c.x, 1060, 1e-3);
  EXPECT_NEAR(c.y, 590, 1e-3);
}

// The pivot is the middle of the left edge and stays at the canvas centre (960, 540). A quarter
// turn counterclockwise points the 200-unit length up from y = 540 and spreads the 20-unit
// thickness from x = 950 to 970.
TEST(UiRect, RotationTurnsAroundThePivot) {
  UiWorld w;
  UiRect& r = w.Widget("needle", w.root(), {0, 0}, {200, 20});
  r.pivot = {0, 0.5f};
  r.transform().SetLocalEulerAngles({0, 0, 90});
  UiBox b = r.ScreenRect();
  EXPECT_NEAR(b.x, 950, 1e-2);
  EXPECT_NEAR(b.w, 20, 1e-2);
  EXPECT_NEAR(b.y, 540, 1e-2);
  EXPECT_NEAR(b.h, 200, 1e-2);
}

TEST(UiRect, InactiveAndPlainObjectsEndTheGatheredTree) {
  UiWorld w;
  UiRect& a = w.Widget("a", w.root(), {0, 0}, {10, 10});
  w.Widget("a/child", a.gameObject(), {0, 0}, {10, 10});
  // This object has no UiRect, so the walk stops here even though its child has one.
  GameObject& plain = w.engine.CreateObject("plain", &w.root());
  w.Widget("under plain", plain, {0, 0}, {10, 10});
  UiTree tree;
  tree.Gather(w.engine);
  EXPECT_EQ(tree.nodes().size(), 3u);  // canvas, a, a/child
  a.gameObject().SetActive(false);
  // Gathering again replaces the old nodes, and the inactive parent takes its child out with it.
  tree.Gather(w.engine);
  EXPECT_EQ(tree.nodes().size(), 1u);
}

}  // namespace
}  // namespace kestrio
