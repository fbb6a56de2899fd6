// The screen-fit components: how a canvas laid out for one reference
// resolution is scaled on other screens, and the footer that spans it.
#include <gtest/gtest.h>

#include "menu/CustomCanvasScaler.h"
#include "menu/FooterScript.h"
#include "platform/Engine.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"

namespace kestrio {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Canvas fits: a canvas of the reference on a screen, fitted by one of the components.
enum class Fit { Whole, Forced, Footer };

UiCanvas& FittedCanvas(Engine& e, Vec2 reference, Fit fit) {
  GameObject& o = e.CreateObject("Fitted");
  EnsureUiRect(o);
  auto& canvas = o.AddComponent<UiCanvas>();
  canvas.reference = reference;
  if (fit == Fit::Footer) {
    o.AddComponent<FooterScript>();
  } else {
    // The scaler chooses when made; a scene sets `force` before that, so
    // the choice is made again here with it set.
    auto& s = o.AddComponent<CustomCanvasScaler>();
    if (fit == Fit::Forced) {
      s.force = true;
      s.OnCreate();
    }
  }
  return canvas;
}

TEST(ScreenFit, MatchAndScaleFactorByComponentAndScreen) {
  struct Case {
    Vec2 reference, screen;
    Fit fit;
    float match, factor;
  };
  const Case cases[] = {
      // A wider screen than the reference: fit by height, cover by width.
      {{1000, 500}, {2000, 500}, Fit::Whole, 1, 1},
      {{1000, 500}, {2000, 500}, Fit::Forced, 0, 2},
      {{1000, 500}, {2000, 500}, Fit::Footer, 0, 2},
      // A taller one: the other way round.
      {{1000, 500}, {1000, 1000}, Fit::Whole, 0, 1},
      {{1000, 500}, {1000, 1000}, Fit::Forced, 1, 2},
      {{1000, 500}, {1000, 1000}, Fit::Footer, 1, 2},
      // The reference's own aspect: every variant scales alike.
      {{1000, 500}, {2000, 1000}, Fit::Whole, 1, 2},
      {{1000, 500}, {2000, 1000}, Fit::Forced, 1, 2},
      {{1000, 500}, {2000, 1000}, Fit::Footer, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen.x << "x" << c.screen.y << " fit " << int(c.fit));
    Engine e;
    e.device().screenWidth = static_cast<int>(c.screen.x);
    e.device().screenHeight = static_cast<int>(c.screen.y);
    UiCanvas& canvas = FittedCanvas(e, c.reference, c.fit);
    EXPECT_EQ(canvas.widthHeightMatch, c.match);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), c.factor);
    if (auto* s = canvas.gameObject().GetComponent<CustomCanvasScaler>()) {
      EXPECT_EQ(s->scale, c.match);
      EXPECT_EQ(s->reference, c.reference);
      EXPECT_EQ(s->resolution.width, static_cast<int>(c.screen.x));
    }
  }
}

TEST(ScreenFit, AResizedWindowKeepsTheWholeLayoutOnScreen) {
  Engine e;
  e.device().screenWidth = 2000;
  e.device().screenHeight = 500;
  UiCanvas& canvas = FittedCanvas(e, {1000, 500}, Fit::Whole);
  e.Step(kFrame);
  EXPECT_EQ(canvas.widthHeightMatch, 1);
  e.device().screenWidth = 1000;
  e.device().screenHeight = 1000;
  e.Step(kFrame);
  EXPECT_EQ(canvas.widthHeightMatch, 0);
  Vec2 units = canvas.canvasSize();
  EXPECT_GE(units.x, 1000 - 1e-3);
  EXPECT_GE(units.y, 500 - 1e-3);
}

TEST(ScreenFit, FooterSpansItsCanvasAndFollowsItsWidth) {
  Engine e;
  e.device().screenWidth = 2000;
  e.device().screenHeight = 1000;
  UiCanvas& canvas = FittedCanvas(e, {2000, 1000}, Fit::Footer);
  auto* footer = canvas.gameObject().GetComponent<FooterScript>();
  UiRect& bar = CreateUiObject(e, "Footer", &canvas.gameObject());
  UiRect& area = CreateUiObject(e, "FooterScroll", &bar.gameObject());
  bar.size = {10, 180};
  area.size = {10, 160};
  footer->holder = &bar;
  footer->viewport = &area;
  e.Step(kFrame);
  EXPECT_FLOAT_EQ(bar.size.x, 2000);
  EXPECT_FLOAT_EQ(area.size.x, 1494);
  EXPECT_FLOAT_EQ(bar.size.y, 180);
  EXPECT_FLOAT_EQ(area.size.y, 160);
  // Narrower than the reference: the canvas follows the height (match 1
  // was chosen for covering), so its width in units shrinks with the window.
  e.device().screenWidth = 1500;
  e.Step(kFrame);
  EXPECT_FLOAT_EQ(bar.size.x, 1500);
  EXPECT_FLOAT_EQ(area.size.x, 994);
}

}  // namespace
}  // namespace kestrio
