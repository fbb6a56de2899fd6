// Texts, image fills and the panel slide.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/UiFont.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTween.h"
#include "support/UiTestSupport.h"

namespace kestrio {
namespace {

using test::UiWorld;

// Tests widgets by the geometry and state they produce, with nothing drawn on a screen. Text and
// image tests build into a UiGeometry, which they clear or recreate between builds, and then
// measure its vertices, indices or area. Counters for layouts and rasterized glyphs show whether
// cached work was reused. The panel and tween tests need a UiWorld, because tweens advance only
// when its engine is stepped.
TEST(UiText, UnchangedTextIsNotLaidOutOrRasterizedAgain) {
  ASSERT_NE(UiFont::Default(), nullptr);
  UiText t;
  t.fontSize = 40;
  t.SetText("1.25km remaining");
  UiGeometry g;
  t.BuildGeometry({-300, -40, 600, 80}, 1, g);
  EXPECT_EQ(t.layoutCount(), 1);
  // The counter is shared by all fonts and keeps what earlier tests added, so only the difference
  // from this baseline means anything.
  uint64_t glyphs = UiFont::rasterizations();
  const char* before = t.text().data();

  for (int frame = 0; frame < 5; ++frame) {
    t.SetText("1.25km remaining");  // what the HUD does every physics step
    g.Clear();
    t.BuildGeometry({-300, -40, 600, 80}, 1, g);
  }
  EXPECT_EQ(t.layoutCount(), 1);
  EXPECT_EQ(UiFont::rasterizations(), glyphs);
  EXPECT_EQ(t.text().data(), before);  // same storage: nothing was reallocated

  // The new text swaps two digits, so each character already has a glyph at this size.
  t.SetText("1.52km remaining");  // new text, known glyphs: laid out, nothing rasterized
  g.Clear();
  t.BuildGeometry({-300, -40, 600, 80}, 1, g);
  EXPECT_EQ(t.layoutCount(), 2);
  EXPECT_EQ(UiFont::rasterizations(), glyphs);
  // The text has 16 characters, one of them a space; each quad is two triangles, hence 6 indices.
  EXPECT_EQ(g.indices.size(), 15u * 6u);  // one quad per visible glyph, none for the space

  t.fontSize = 80;  // another size needs its own glyphs
  g.Clear();
  t.BuildGeometry({-300, -40, 600, 80}, 1, g);
  EXPECT_EQ(t.layoutCount(), 3);
  EXPECT_GT(UiFont::rasterizations(), glyphs);
}

TEST(UiText, PrewarmedGlyphsAreNotMadeAgain) {
  UiFont* font = UiFont::Default();
  ASSERT_NE(font, nullptr);
  font->Prewarm(70, "\xe2\x82\xac");  // ASCII and the euro sign at the 80 px glyph size
  // Read after the prewarm, so that only glyphs made by the build below can change it.
  uint64_t made = UiFont::rasterizations();
  UiText t;
  t.fontSize = 70;
  t.SetText("Score: 1234 \xe2\x82\xac ~");
  UiGeometry g;
  t.BuildGeometry({-500, -50, 1000, 100}, 1, g);
  EXPECT_EQ(UiFont::rasterizations(), made);
  EXPECT_FALSE(g.indices.empty());
}

TEST(UiText, PrewarmingADisplaySizeLeavesTheOtherSizesInTheAtlas) {
  UiFont* font = UiFont::Default();
  ASSERT_NE(font, nullptr);
  UiGlyphAtlas& atlas = UiGlyphAtlas::Shared();
  // Starts from an empty atlas, so glyphs left by earlier tests neither take up room nor count as
  // prewarmed.
  atlas.Reset();
  // Taken after the reset, so only a restart forced by the prewarms below can change it.
  const uint32_t generation = atlas.generation();
  font->Prewarm(30);
  // A race's big clock and speed figure (200 px on a 1280x720 window), and a title.
  font->Prewarm(200, "01:23");
  font->Prewarm(130, "KESTRIO");
  EXPECT_EQ(atlas.generation(), generation) << "the atlas was not started over";
  const uint64_t made = UiFont::rasterizations();
  // The small size was prewarmed first, so its glyphs are the ones a restart for the larger sizes
  // would have lost.
  for (const char* s : {"Score: 1234 km/h ~", "TIME UP"}) {
    UiText t;
    t.fontSize = 30;
    t.SetText(s);
    UiGeometry g;
    t.BuildGeometry({-500, -50, 1000, 100}, 1, g);
  }
  UiText clock;
  clock.fontSize = 200;
  // The characters 5, '-', '.', '+' and '%' are not in the "01:23" given above, so prewarming a
  // display size has to cover more than its string.
  clock.SetText("-12:05.5 +3%");
  UiGeometry g;
  clock.BuildGeometry({-1000, -150, 2000, 300}, 1, g);
  EXPECT_EQ(UiFont::rasterizations(), made) << "every glyph was made by the prewarm";
}

TEST(UiText, AlignmentPlacesTheLineInsideItsBox) {
  UiText t;
  t.fontSize = 32;
  t.SetText("Endless Mode");
  Vec2 size = t.PreferredSize();
  // The line must be clearly narrower than the 1000-unit box, or left and right alignment would
  // look the same.
  ASSERT_GT(size.x, 100);
  ASSERT_LT(size.x, 400);
  UiBox box{-500, -100, 1000, 200};
  struct Case {
    UiHAlign h;
    UiVAlign v;
    float left, right, top, bottom;  // expected gaps to the box edges (negative: unchecked)
  } cases[] = {
      {UiHAlign::Left, UiVAlign::Top, 0, -1, 0, -1},
      {UiHAlign::Right, UiVAlign::Bottom, -1, 0, -1, 0},
  };
  for (const Case& c : cases) {
    t.SetAlignment(c.h, c.v);
    UiGeometry g;
    t.BuildGeometry(box, 1, g);
    // The bounds start inside out, so the first vertex sets all four.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (auto& v : g.verts) {
      x0 = std::min(x0, v.x); x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y); y1 = std::max(y1, v.y);
    }
    // Glyph ink sits within a few units of the edge it is aligned to.
    if (c.left >= 0) { EXPECT_NEAR(x0 - box.x, 0, 6); }
    if (c.right >= 0) { EXPECT_NEAR(box.xMax() - x1, 0, 6); }
    if (c.top >= 0) { EXPECT_NEAR(box.yMax() - y1, 0, 12); }
    // These letters have no descenders, so the ink may end above the bottom of the line; the
    // vertical tolerance is therefore 12, not 6.
    if (c.bottom >= 0) { EXPECT_NEAR(y0 - box.y, 0, 12); }
  }
  // Centred: the ink's middle is the box's middle.
  t.SetAlignment(UiHAlign::Center, UiVAlign::Middle);
  UiGeometry g;
  t.BuildGeometry(box, 1, g);
  float x0 = 1e9f, x1 = -1e9f;
  for (auto& v : g.verts) { x0 = std::min(x0, v.x); x1 = std::max(x1, v.x); }
  // The box runs from -500 to 500, so its middle is x = 0.
  EXPECT_NEAR((x0 + x1) * 0.5f, 0, 4);
}

TEST(UiText, WrapsAtSpacesAndKeepsLongWordsWhole) {
  UiText t;
  t.fontSize = 30;
  t.wrap = true;
  t.SetText("not enough coins to buy this bike");
  Vec2 oneLine = UiText(t.text()).PreferredSize();
  // The 200 is the width at which lines wrap.
  Vec2 wrapped = t.PreferredSize(1, 200);
  EXPECT_LE(wrapped.x, 200);
  EXPECT_GT(wrapped.y, oneLine.y * 2);
  t.SetText("unbreakable");
  // The limit is narrower than the word, which then overflows the line.
  Vec2 word = t.PreferredSize(1, 20);
  EXPECT_GT(word.x, 20);  // one word is never split
}

TEST(UiText, MalformedUtf8DoesNotBreakLayout) {
  UiText t;
  // 0xff never occurs in UTF-8, and 0xc3 opens a two-byte sequence that the following space breaks
  // off. The euro sign after them is well formed. The length of 14 bytes takes in the whole
  // literal.
  t.SetText(std::string("ok \xff\xc3 km/h \xe2\x82\xac", 14));
  UiGeometry g;
  t.BuildGeometry({-200, -20, 400, 40}, 1, g);
  EXPECT_FALSE(g.indices.empty());
}

// Each call uses fresh geometry, so areas from earlier fills are not added in.
float Area(UiImage& img, UiBox r) {
  UiGeometry g;
  img.BuildGeometry(r, 1, g);
  return g.Area();
}

// The box covers 10000 square units, so each expected area is the amount times 10000. The radial
// rows use multiples of one eighth because an angle's share of a square equals its share of the
// circle only there: one eighth is a triangle of 50 * 50 / 2 = 1250, while one twelfth would cover
// about 722, not 833.
TEST(UiImageFill, HorizontalVerticalAndRadialCoverTheirShare) {
  UiImage img;
  UiBox r{-50, -50, 100, 100};
  struct Case {
    UiFillMethod method;
    UiFillOrigin origin;
    float amount;
    float area;
  } cases[] = {
      {UiFillMethod::Horizontal, UiFillOrigin::Left, 0.3f, 3000},
      {UiFillMethod::Horizontal, UiFillOrigin::Right, 1, 10000},
      {UiFillMethod::Horizontal, UiFillOrigin::Left, 0, 0},
      {UiFillMethod::Vertical, UiFillOrigin::Top, 0.25f, 2500},
      {UiFillMethod::Radial360, UiFillOrigin::Top, 0.25f, 2500},
      {UiFillMethod::Radial360, UiFillOrigin::Bottom, 0.5f, 5000},
      {UiFillMethod::Radial360, UiFillOrigin::Left, 0.125f, 1250},
      {UiFillMethod::Radial360, UiFillOrigin::Right, 0.875f, 8750},
      {UiFillMethod::Radial360, UiFillOrigin::Top, 1, 10000},
      {UiFillMethod::Radial360, UiFillOrigin::Top, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.method) << "/" << int(c.origin) << " " << c.amount);
    img.SetFill(c.method, c.origin, c.amount);
    EXPECT_NEAR(Area(img, r), c.area, 0.5f);
  }
}

TEST(UiImageFill, RadialSweepsFromItsOriginInItsDirection) {
  UiImage img;
  UiBox r{-50, -50, 100, 100};
  img.SetFill(UiFillMethod::Radial360, UiFillOrigin::Top, 0.25f);
  UiGeometry g;
  img.BuildGeometry(r, 1, g);
  for (auto& v : g.verts) {  // clockwise from the top: the upper-right quarter
    EXPECT_GE(v.x, -1e-4f);
    EXPECT_GE(v.y, -1e-4f);
  }
  // The edge is swept at the true angle, like a clock hand: one twelfth from
  // the top ends 30 degrees right of it.
  img.fillAmount = 1.0f / 12.0f;
  g.Clear();
  img.BuildGeometry(r, 1, g);
  bool hand = false;
  // The hand meets the top side at x = 50 * tan(30 degrees), about 28.9, and y = 50. A vertex must
  // lie there; a sweep measured along the box's edge would put it elsewhere.
  for (auto& v : g.verts) hand |= std::fabs(v.x - 50 * std::tan(30 * kDeg2Rad)) < 1e-3f && std::fabs(v.y - 50) < 1e-3f;
  EXPECT_TRUE(hand);
  img.fillAmount = 0.25f;
  img.fillClockwise = false;
  g.Clear();
  img.BuildGeometry(r, 1, g);
  for (auto& v : g.verts) EXPECT_LE(v.x, 1e-4f);  // upper-left instead

  // Horizontal from the left keeps the sprite's left part: uvs crop with the box.
  const UiSprite& white = UiSpriteAtlas::Shared().White();
  img.SetFill(UiFillMethod::Horizontal, UiFillOrigin::Left, 0.5f);
  g.Clear();
  img.BuildGeometry(r, 1, g);
  ASSERT_EQ(g.verts.size(), 4u);
  // Half of the width from -50 ends at x = 0. Vertex 1 is on that cut edge, vertex 0 on the
  // untouched left one.
  EXPECT_FLOAT_EQ(g.verts[1].x, 0);
  EXPECT_FLOAT_EQ(g.verts[0].u, white.uvMin.x);
}

TEST(UiImage, PreserveAspectAndNineSlice) {
  uint8_t px[40 * 20 * 4] = {};
  const UiSprite* wide = UiSpriteAtlas::Shared().Add("test_wide", 40, 20, px);
  ASSERT_NE(wide, nullptr);
  UiImage img(wide);
  img.preserveAspect = true;
  // The scale is the smaller of 200 / 40 and 200 / 20, which is 5: the sprite becomes 200 x 100
  // and is centred, so y starts at -50.
  UiBox fit = img.DrawnRect({-100, -100, 200, 200});
  EXPECT_FLOAT_EQ(fit.w, 200);
  EXPECT_FLOAT_EQ(fit.h, 100);
  EXPECT_FLOAT_EQ(fit.y, -50);

  // The image still holds the pointer from Add and picks up the new border through it.
  UiSpriteAtlas::Shared().SetBorder("test_wide", {8, 8, 8, 8});
  img.preserveAspect = false;
  img.mode = UiImageMode::NineSlice;
  UiGeometry g;
  img.BuildGeometry({0, 0, 300, 100}, 1, g);
  EXPECT_EQ(g.indices.size(), 9u * 6u);
  // The nine patches must tile the box exactly; a gap or an overlap would change the total.
  EXPECT_NEAR(g.Area(), 300 * 100, 1e-2);
  g.Clear();
  img.BuildGeometry({0, 0, 10, 10}, 1, g);  // smaller than the margins: corners shrink
  // Two margins of 8 need 16 units and only 10 are there. Corners at full size would overlap and
  // push the area above 100.
  EXPECT_NEAR(g.Area(), 100, 1e-3);
}

TEST(UiPanel, SlideInThenOutOverHalfASecondAndDeactivateAtTheEnd) {
  UiWorld w;
  UiRect& popup = w.Widget("popup", w.root(), {0, 0}, {0, 0});
  popup.Stretch();
  auto& layer = popup.gameObject().AddComponent<UiLayer>();
  UiRect& box = w.Widget("box", popup.gameObject(), {0, 0}, {800, 600});
  popup.gameObject().SetActive(false);
  int shown = 0, hidden = 0;

  // Showing activates the object and sets the starting alpha and offset at once, before any step,
  // so the panel cannot appear in its final place first.
  UiTween::ShowPanel(layer, box, [&] { ++shown; });
  EXPECT_TRUE(popup.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(layer.alpha, 0);
  EXPECT_FLOAT_EQ(box.anchoredPosition().y, 1440);
  w.engine.Step(0.25f);
  EXPECT_NEAR(layer.alpha, 0.5f, 1e-4);  // linear
  EXPECT_NEAR(box.anchoredPosition().y, 720, 1e-2);
  EXPECT_EQ(shown, 0);
  w.engine.Step(0.25f);
  EXPECT_NEAR(layer.alpha, 1, 1e-5);
  EXPECT_NEAR(box.anchoredPosition().y, 0, 1e-3);
  EXPECT_EQ(shown, 1);

  UiTween::HidePanel(layer, box, [&] { ++hidden; });
  // 0.1 s of 0.5 s is one fifth of the way: alpha is 1 - 0.2 = 0.8 and y is 0.2 * 1440 = 288.
  w.engine.Step(0.1f);
  EXPECT_NEAR(layer.alpha, 0.8f, 1e-4);
  EXPECT_NEAR(box.anchoredPosition().y, 288, 1e-2);
  EXPECT_TRUE(popup.gameObject().activeSelf());
  // The object stays active until the slide ends; the last step also switches it off and calls
  // back.
  w.engine.Step(0.4f);
  EXPECT_FALSE(popup.gameObject().activeSelf());
  EXPECT_EQ(hidden, 1);
  EXPECT_NEAR(box.anchoredPosition().y, 1440, 1e-3);
}

TEST(UiPanel, HidingMidwayStopsTheSlideIn) {
  UiWorld w;
  UiRect& popup = w.Widget("popup", w.root(), {0, 0}, {0, 0});
  auto& layer = popup.gameObject().AddComponent<UiLayer>();
  UiRect& box = w.Widget("box", popup.gameObject(), {0, 0}, {800, 600});
  int shown = 0;
  UiTween::ShowPanel(layer, box, [&] { ++shown; });
  // Stops the show at 0.2 s of its 0.5 s, before its callback is due.
  w.engine.Step(0.2f);
  UiTween::HidePanel(layer, box);
  // One second is longer than both slides, so a show tween that survived would have finished and
  // been counted.
  for (int i = 0; i < 10; ++i) w.engine.Step(0.1f);
  EXPECT_EQ(shown, 0);  // the interrupted show never reports
  EXPECT_FALSE(popup.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(layer.alpha, 0);
}

TEST(UiTween, WidgetTweensReachTheirTargets) {
  UiWorld w;
  UiImage& fill = w.Image("fill", w.root(), {0, 0}, {100, 100});
  fill.SetFill(UiFillMethod::Radial360, UiFillOrigin::Top, 1);
  // Linear easing makes the halfway value predictable: after 0.05 s of 0.1 s, green has gone from
  // 1 to 0.5.
  UiTween::Fill(fill, 0.25f, 0.5f).SetEase(Ease::Linear);
  UiTween::Color(fill, {1, 0, 0, 1}, 0.1f).SetEase(Ease::Linear);
  UiTween::AnchoredPosition(*fill.gameObject().GetComponent<UiRect>(), {50, 620}, 0.5f);
  w.engine.Step(0.05f);
  EXPECT_NEAR(fill.color.g, 0.5f, 1e-4);
  // This runs to 0.55 s, past the longest tween. Values stop exactly on their targets, which is
  // why equality can be tested.
  w.engine.Step(0.5f);
  EXPECT_FLOAT_EQ(fill.fillAmount, 0.25f);
  EXPECT_EQ(fill.color, Color(1, 0, 0, 1));
  EXPECT_EQ(fill.gameObject().GetComponent<UiRect>()->anchoredPosition(), Vec2(50, 620));
  UiTween::Alpha(fill, 0, 0.2f);
  // The alpha tween is still waiting to run. The steps below go past its 0.2 s, and the check is
  // that they finish without touching the destroyed image; fill must not be used from here on.
  w.engine.Destroy(fill.gameObject());  // tweens on a destroyed widget are dropped
  w.engine.Step(0.1f);
  w.engine.Step(0.2f);
}

}  // namespace
}  // namespace kestrio
