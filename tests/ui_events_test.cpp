// Touches: hit-testing in draw order, layers, buttons, toggles and drags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Ui.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiToggle.h"
#include "support/UiTestSupport.h"

namespace kestrio {
namespace {

using test::UiWorld;

struct Recorder {
  std::vector<std::string> log;
  // The handlers keep a pointer to this recorder, so it must stay where it is for as long as the
  // button can fire. The name is copied into each handler.
  void Watch(UiButton& b, const std::string& name) {
    b.onClick.Add([this, name] { log.push_back(name + " click"); });
    b.onPressed.Add([this, name] { log.push_back(name + " down"); });
    b.onReleased.Add([this, name] { log.push_back(name + " up"); });
  }
};

// The image and the button share one object: the image gives the button its look, and the layer
// test reads the disabled tint back from it.
UiButton& MakeButton(UiWorld& w, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size) {
  UiImage& img = w.Image(name, parent, pos, size);
  return img.gameObject().AddComponent<UiButton>();
}

TEST(UiHitTest, TopmostInDrawOrderWinsAndSortOrderBeatsTreeOrder) {
  UiWorld w;
  Recorder rec;
  // Both buttons overlap at the canvas centre; "late" is later in the tree.
  UiButton& early = MakeButton(w, "early", w.root(), {0, 0}, {200, 200});
  // At scale 1 the canvas centre is (960, 540), so "early" covers x 860 to 1060 and "late" 910 to
  // 1110. A tap at 960 is on both, one at 900 only on "early".
  UiButton& late = MakeButton(w, "late", w.root(), {50, 0}, {200, 200});
  rec.Watch(early, "early");
  rec.Watch(late, "late");
  w.Tap(0, w.Window({960, 540}));
  w.Tap(0, w.Window({900, 540}));  // only "early" is there
  // A tap logs down, up, click in that order: the release is heard before the click.
  EXPECT_EQ(rec.log, (std::vector<std::string>{"late down", "late up", "late click", "early down", "early up",
                                               "early click"}));
  rec.log.clear();
  // A layer with a higher sort order lifts "early" above "late".
  auto& layer = early.gameObject().AddComponent<UiLayer>();
  layer.SetSortOrder(5);
  w.Tap(0, w.Window({960, 540}));
  EXPECT_EQ(rec.log, (std::vector<std::string>{"early down", "early up", "early click"}));
}

TEST(UiHitTest, BlockingLayerCatchesTouchesAndPassThroughLayersDoNot) {
  UiWorld w;
  Recorder rec;
  UiButton& under = MakeButton(w, "under", w.root(), {0, 0}, {200, 200});
  rec.Watch(under, "under");
  UiRect& popup = w.Widget("popup", w.root(), {0, 0}, {0, 0});
  // The popup starts with no size and has no image. Stretched over the canvas, it can catch a
  // touch only through its layer's blocksTouches.
  popup.Stretch();
  auto& layer = popup.gameObject().AddComponent<UiLayer>();
  layer.blocksTouches = true;
  w.Tap(0, w.Window({960, 540}));
  EXPECT_TRUE(rec.log.empty());
  // Canvas point (10, 10) is in the lower left corner, far from the button at 860 to 1060, so only
  // the stretched popup can be what is found there.
  EXPECT_TRUE(w.events.IsOverWidget(w.Window({10, 10}).x, w.Window({10, 10}).y));

  layer.blocksTouches = false;  // an empty layer lets touches through
  w.Tap(0, w.Window({960, 540}));
  // Three entries are one full tap on "under": down, up and click.
  EXPECT_EQ(rec.log.size(), 3u);
  rec.log.clear();

  // An image in a layer that receives no touches does not block either.
  layer.receivesTouches = false;
  // The cover is larger than the button and drawn after it, so it would take the tap if its layer
  // received touches.
  w.Image("cover", popup.gameObject(), {0, 0}, {400, 400});
  w.Tap(0, w.Window({960, 540}));
  EXPECT_EQ(rec.log.size(), 3u);
}

TEST(UiHitTest, TransparentLayerIgnoresTouchesOnlyWhenItSaysSo) {
  UiWorld w;
  Recorder rec;
  UiButton& under = MakeButton(w, "under", w.root(), {0, 0}, {200, 200});
  rec.Watch(under, "under");
  UiRect& holder = w.Widget("holder", w.root(), {0, 0}, {400, 400});
  auto& layer = holder.gameObject().AddComponent<UiLayer>();
  // "over" has exactly the rectangle of "under" and comes later in the tree, so the first log
  // entry tells which of the two got the touch.
  UiButton& over = MakeButton(w, "over", holder.gameObject(), {0, 0}, {200, 200});
  rec.Watch(over, "over");
  layer.alpha = 0;
  w.Tap(0, w.Window({960, 540}));
  EXPECT_EQ(rec.log.front(), "over down");  // faded out, still touchable
  rec.log.clear();
  layer.transparentIgnoresTouches = true;
  w.Tap(0, w.Window({960, 540}));
  EXPECT_EQ(rec.log.front(), "under down");
  rec.log.clear();
  layer.alpha = 0.01f;  // barely visible is visible
  w.Tap(0, w.Window({960, 540}));
  EXPECT_EQ(rec.log.front(), "over down");
}

TEST(UiLayer, GroupOpacityMultipliesAndInteractableGatesButtons) {
  UiWorld w;
  UiRect& outer = w.Widget("outer", w.root(), {0, 0}, {800, 800});
  auto& a = outer.gameObject().AddComponent<UiLayer>();
  a.alpha = 0.5f;
  UiRect& inner = w.Widget("inner", outer.gameObject(), {0, 0}, {400, 400});
  auto& b = inner.gameObject().AddComponent<UiLayer>();
  b.alpha = 0.4f;
  UiButton& button = MakeButton(w, "button", inner.gameObject(), {0, 0}, {100, 100});
  UiTree tree;
  tree.Gather(w.engine);
  // The nodes are in tree order: 0 the canvas, 1 "outer", 2 "inner", 3 the button. The button has
  // no layer of its own, so its opacity is the product of those above it, 0.5 * 0.4 = 0.2.
  ASSERT_EQ(tree.nodes().size(), 4u);
  EXPECT_FLOAT_EQ(tree.nodes()[1].alpha, 0.5f);
  EXPECT_FLOAT_EQ(tree.nodes()[3].alpha, 0.2f);

  Recorder rec;
  rec.Watch(button, "b");
  // Only the outer layer is switched off. The inner one still allows interaction, so this shows
  // that one blocking ancestor is enough.
  a.interactable = false;
  w.Tap(0, w.Window({960, 540}));
  EXPECT_TRUE(rec.log.empty());
  // The tint is read after a new gather because the tree gathered above dates from before the
  // layer was switched off.
  tree.Gather(w.engine);  // the disabled look reaches the image
  auto* img = button.gameObject().GetComponent<UiImage>();
  EXPECT_EQ(img->stateTint, button.tintDisabled);
  a.interactable = true;
  // With the layer on again, the button's own switch must stop the tap by itself; the last tap
  // works because both are on.
  button.SetInteractable(false);
  w.Tap(0, w.Window({960, 540}));
  EXPECT_TRUE(rec.log.empty());
  button.SetInteractable(true);
  w.Tap(0, w.Window({960, 540}));
  EXPECT_EQ(rec.log.size(), 3u);
}

TEST(UiButton, ClickNeedsTheUpOnTheSameButtonAndHoldsAreCountedPerFinger) {
  UiWorld w;
  Recorder rec;
  UiButton& gas = MakeButton(w, "gas", w.root(), {600, -300}, {200, 200});
  UiButton& left = MakeButton(w, "left", w.root(), {-600, -300}, {200, 200});
  rec.Watch(gas, "gas");
  rec.Watch(left, "left");
  // Anchored positions count from the canvas centre, so "gas" at (600, -300) is at canvas (960 +
  // 600, 540 - 300) = (1560, 240), and "left" is at (360, 240). The third point is above both, on
  // no button.
  Vec2 gasAt = w.Window({1560, 240}), leftAt = w.Window({360, 240}), away = w.Window({960, 900});

  // Two fingers hold two controls at once, each released on its own.
  w.events.PointerDown(1, gasAt.x, gasAt.y);
  w.events.PointerDown(2, leftAt.x, leftAt.y);
  EXPECT_TRUE(gas.isPressed());
  EXPECT_TRUE(left.isPressed());
  w.events.PointerUp(2, leftAt.x, leftAt.y);
  EXPECT_TRUE(gas.isPressed());
  EXPECT_FALSE(left.isPressed());
  // Sliding off before lifting releases without a click.
  w.events.PointerMove(1, away.x, away.y);
  w.events.PointerUp(1, away.x, away.y);
  // "gas up" has no click after it because finger 1 lifted away from the button, while "left" got
  // its click from a lift in place.
  EXPECT_EQ(rec.log, (std::vector<std::string>{"gas down", "left down", "left up", "left click", "gas up"}));
  rec.log.clear();

  // A second finger on a held button neither presses nor releases it again.
  w.events.PointerDown(3, gasAt.x, gasAt.y);
  w.events.PointerDown(4, gasAt.x + 20, gasAt.y);
  // Finger 4 still holds the button, so this lift gives a click but no release. The release comes
  // with the last finger, which is why the log has one down and one up around two clicks.
  w.events.PointerUp(3, gasAt.x, gasAt.y);
  EXPECT_TRUE(gas.isPressed());
  w.events.PointerUp(4, gasAt.x + 20, gasAt.y);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"gas down", "gas click", "gas up", "gas click"}));
  // Each finger that went down in this test, on a button or sliding off it, must be gone from the
  // count by now.
  EXPECT_EQ(w.events.pointersDown(), 0);
}

TEST(UiButton, HiddenWhileHeldReleasesAndLostUpIsRecovered) {
  UiWorld w;
  Recorder rec;
  UiButton& brake = MakeButton(w, "brake", w.root(), {0, 0}, {200, 200});
  rec.Watch(brake, "brake");
  Vec2 at = w.Window({960, 540});
  w.events.PointerDown(7, at.x, at.y);
  brake.gameObject().SetActive(false);  // the pause menu hides the controls
  // The release comes with the hiding itself, before the finger lifts. The later up then adds
  // neither a second release nor a click.
  EXPECT_FALSE(brake.isPressed());
  w.events.PointerUp(7, at.x, at.y);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"brake down", "brake up"}));
  rec.log.clear();

  brake.gameObject().SetActive(true);
  w.events.PointerDown(7, at.x, at.y);
  w.events.PointerDown(7, at.x, at.y);  // the platform lost the up of the first touch
  w.events.CancelAll();
  // The repeated down of finger 7 first ends the old press and then starts a new one, giving "up"
  // and "down" in the middle. CancelAll ends the second press without a click.
  EXPECT_EQ(rec.log, (std::vector<std::string>{"brake down", "brake up", "brake down", "brake up"}));
  EXPECT_FALSE(brake.isPressed());
}

TEST(UiButton, DestroyedWhileHeldIsForgotten) {
  UiWorld w;
  UiButton& b = MakeButton(w, "b", w.root(), {0, 0}, {200, 200});
  Vec2 at = w.Window({960, 540});
  w.events.PointerDown(1, at.x, at.y);
  w.engine.Destroy(b.gameObject());
  // Finger 1 is still down while a whole frame passes after the destroy, so its next events arrive
  // when the button it pressed is gone.
  w.engine.Step(0.016f);
  w.events.PointerMove(1, at.x + 50, at.y);
  w.events.PointerUp(1, at.x + 50, at.y);  // must not touch the freed button
  EXPECT_EQ(w.events.pointersDown(), 0);
}

TEST(UiToggle, NotifiesOnlyRealChanges) {
  UiWorld w;
  UiImage& img = w.Image("consent", w.root(), {0, 0}, {100, 100});
  auto& t = img.gameObject().AddComponent<UiToggle>();
  UiRect& mark = w.Widget("mark", img.gameObject(), {0, 0}, {50, 50});
  t.checkmark = &mark.gameObject();
  std::vector<bool> heard;
  t.onChanged.Add([&](bool on) { heard.push_back(on); });

  t.SetIsOn(false);  // already off
  t.SetIsOn(true);
  t.SetIsOn(true);
  t.SetIsOnWithoutNotify(false);
  // Changing the toggle without notice skips the listeners but must still update the checkmark.
  EXPECT_FALSE(mark.gameObject().activeSelf());
  w.Tap(0, w.Window({960, 540}));  // a tap flips it
  EXPECT_TRUE(t.isOn());
  EXPECT_TRUE(mark.gameObject().activeSelf());
  t.SetInteractable(false);
  w.Tap(0, w.Window({960, 540}));
  EXPECT_TRUE(t.isOn());
  // The first entry is from SetIsOn(true), the second from the tap. The silent change to off is
  // not heard, nor are the repeated values or the tap on the disabled toggle.
  EXPECT_EQ(heard, (std::vector<bool>{true, true}));
}

TEST(UiWidgetCopies, ReferencesIntoTheirOwnTreeFollowTheCopy) {
  UiWorld w;
  UiRect& card = w.Widget("card", w.root(), {0, 0}, {300, 300});
  auto& button = card.gameObject().AddComponent<UiButton>();
  UiImage& face = w.Image("face", card.gameObject(), {0, 0}, {200, 200});
  button.lookTarget = &face;
  UiImage& outside = w.Image("outside", w.root(), {500, 0}, {10, 10});
  UiRect& toggleRect = w.Widget("toggle", card.gameObject(), {0, 100}, {50, 50});
  UiRect& mark = w.Widget("mark", toggleRect.gameObject(), {0, 0}, {20, 20});
  auto& toggle = toggleRect.gameObject().AddComponent<UiToggle>();
  toggle.checkmark = &mark.gameObject();
  toggle.lookTarget = &outside;  // outside the copied tree: kept as it is
  auto& view = card.gameObject().AddComponent<UiScrollView>();
  // The content is a grandchild of the view's own object, so the copy has to follow references at
  // more than one depth, not just to direct children.
  view.content = &mark;

  GameObject& copy = w.engine.Instantiate(card.gameObject(), &w.root());
  auto* b2 = copy.GetComponent<UiButton>();
  auto* t2 = copy.transform().Find("toggle")->gameObject().GetComponent<UiToggle>();
  auto* v2 = copy.GetComponent<UiScrollView>();
  GameObject& face2 = copy.transform().Find("face")->gameObject();
  GameObject& mark2 = copy.transform().Find("toggle/mark")->gameObject();
  ASSERT_TRUE(b2 && t2 && v2);
  EXPECT_EQ(b2->lookTarget, face2.GetComponent<UiImage>());
  EXPECT_EQ(t2->checkmark, &mark2);
  // The copied toggle shares this target with the original, since "outside" has no counterpart in
  // the copy.
  EXPECT_EQ(t2->lookTarget, &outside);
  EXPECT_EQ(v2->content, mark2.GetComponent<UiRect>());
  EXPECT_TRUE(b2->onClick.empty());
  // Pressing the copy changes only the copy's face.
  copy.GetComponent<UiRect>()->SetAnchoredPosition({-500, 0});
  // Moved to -500, the copy is centred on canvas x 960 - 500 = 460 and covers 310 to 610. The
  // original covers 810 to 1110, so the touch cannot reach it.
  Vec2 at = w.Window({460, 540});
  w.events.PointerDown(1, at.x, at.y);
  UiTree tree;
  // Gathering brings the pressed look to the images, so it must come after the touch and before
  // the tints are read.
  tree.Gather(w.engine);
  EXPECT_EQ(face2.GetComponent<UiImage>()->stateTint, b2->tintPressed);
  EXPECT_EQ(face.stateTint, button.tintNormal);
  w.events.PointerUp(1, at.x, at.y);
}

// The pointers are to widgets that live in the world's engine, so a carousel must not be used
// after its UiWorld is gone.
struct Carousel {
  UiScrollView* view;
  UiRect* content;
  std::vector<std::string> log;
};

// A 400-wide view over 1200-wide content, with a button on the first page.
Carousel MakeCarousel(UiWorld& w) {
  UiRect& viewRect = w.Widget("view", w.root(), {0, 0}, {400, 200});
  auto& view = viewRect.gameObject().AddComponent<UiScrollView>();
  UiRect& content = w.Widget("content", viewRect.gameObject(), {0, 0}, {1200, 200});
  // Anchor and pivot both sit on the left edge, so an anchored x of 0 lines the content up with
  // the left of the view. Scrolling to the end moves it to -(1200 - 400) = -800.
  content.anchorMin = content.anchorMax = {0, 0.5f};
  content.pivot = {0, 0.5f};
  view.content = &content;
  return {&view, &content, {}};
}

TEST(UiScrollView, DragBeginMoveEndInOrderWithPositionsAndDeltas) {
  UiWorld w(960, 540);  // scale 0.5: one window pixel is two canvas units
  Carousel c = MakeCarousel(w);
  std::vector<UiPointerEvent> events;
  c.view->onDragBegin.Add([&](const UiPointerEvent& e) { c.log.push_back("begin"); events.push_back(e); });
  c.view->onDragMove.Add([&](const UiPointerEvent& e) { c.log.push_back("drag"); events.push_back(e); });
  c.view->onDragEnd.Add([&](const UiPointerEvent& e) { c.log.push_back("end"); events.push_back(e); });
  UiButton& item = MakeButton(w, "item", c.content->gameObject(), {100, 0}, {150, 150});
  // With its anchor on the content's left edge, the item's x of 100 puts its centre 100 units into
  // the first page, where the touch below lands.
  item.gameObject().GetComponent<UiRect>()->anchorMin = item.gameObject().GetComponent<UiRect>()->anchorMax = {0, 0.5f};
  Recorder rec;
  rec.Watch(item, "item");

  // 960 - 200 is the left edge of the view, so this is canvas (860, 540). At scale 0.5 that is
  // window point (430, 270).
  Vec2 start = w.Window({960 - 200 + 100, 540});  // on the item
  EXPECT_FLOAT_EQ(c.view->horizontalNormalizedPosition(), 0);
  w.events.PointerDown(1, start.x, start.y);
  w.events.PointerMove(1, start.x - 4, start.y);  // under the threshold: still a press
  EXPECT_TRUE(c.log.empty());
  w.events.PointerMove(1, start.x - 50, start.y);  // a drag begins; the press is cancelled
  w.events.PointerMove(1, start.x - 150, start.y);
  w.events.PointerUp(1, start.x - 150, start.y);
  // The move that crosses the threshold gives both the begin and the first drag, so two long moves
  // make four entries with the end.
  EXPECT_EQ(c.log, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
  EXPECT_EQ(rec.log, (std::vector<std::string>{"item down", "item up"}));  // no click
  ASSERT_EQ(events.size(), 4u);
  // The begin event still carries the point where the finger went down, though it fires only 50
  // pixels later.
  EXPECT_EQ(events[0].downPosition, start);
  EXPECT_EQ(events[1].position, Vec2(start.x - 50, start.y));
  // A delta is measured from the move before, not from the touch: -150 - (-50) = -100.
  EXPECT_EQ(events[2].delta, Vec2(-100, 0));
  EXPECT_EQ(events[3].position, Vec2(start.x - 150, start.y));
  // 150 window pixels = 300 canvas units of an 800-unit range.
  EXPECT_NEAR(c.content->anchoredPosition().x, -300, 1e-3);
  // The full 150 pixels from the touch point count, including those before the drag began, so the
  // position is 300 / 800 = 0.375.
  EXPECT_NEAR(c.view->horizontalNormalizedPosition(), 300.0f / 800.0f, 1e-5);
}

TEST(UiScrollView, NormalizedPositionsAndClampedRange) {
  UiWorld w;
  Carousel c = MakeCarousel(w);
  c.view->SetHorizontalNormalizedPosition(1);
  EXPECT_NEAR(c.content->anchoredPosition().x, -800, 1e-3);
  c.view->SetHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(c.view->horizontalNormalizedPosition(), 0.5f, 1e-5);
  // Dragging far right stops at the start of the content.
  Vec2 at = w.Window({960, 540});
  w.events.PointerDown(1, at.x, at.y);
  // The content starts at -400, half of its range, so an unclamped drag of 1500 would take it to
  // 1100.
  w.events.PointerMove(1, at.x + 1500, at.y);
  w.events.PointerUp(1, at.x + 1500, at.y);
  EXPECT_NEAR(c.view->horizontalNormalizedPosition(), 0, 1e-5);
  // A vertical-only view ignores sideways drags.
  c.view->horizontal = false;
  c.view->vertical = true;
  w.events.PointerDown(1, at.x, at.y);
  w.events.PointerMove(1, at.x - 300, at.y);
  w.events.PointerUp(1, at.x - 300, at.y);
  // The drag would have moved the content to -300 if the view still took sideways movement.
  EXPECT_NEAR(c.content->anchoredPosition().x, 0, 1e-3);
}

TEST(UiScrollView, InertiaCarriesAFlickOnAndSlowsDown) {
  UiWorld w;
  Carousel c = MakeCarousel(w);
  c.view->inertia = true;
  Vec2 at = w.Window({960, 540});
  w.events.PointerDown(1, at.x, at.y);
  for (int i = 1; i <= 5; ++i) {
    // With a frame after each move, the finger travels at a steady 20 units a frame, which gives
    // the view a speed to carry on with.
    w.events.PointerMove(1, at.x - 20.0f * i, at.y);
    w.engine.Step(1 / 60.0f);
  }
  // Lifted at the spot of the last move, so the up itself adds no travel and what follows is
  // inertia alone.
  w.events.PointerUp(1, at.x - 100, at.y);
  float released = c.content->anchoredPosition().x;
  w.engine.Step(1 / 60.0f);
  float after1 = c.content->anchoredPosition().x;
  EXPECT_LT(after1, released);
  float speed1 = released - after1;
  // At the finger's 20 units a frame, the 32 frames after release would add 640 to the 100 already
  // dragged. That is 740, short of the 800 limit, so the lower speed comes from slowing down and
  // not from hitting the end.
  for (int i = 0; i < 30; ++i) w.engine.Step(1 / 60.0f);
  float after31 = c.content->anchoredPosition().x;
  w.engine.Step(1 / 60.0f);
  float speed2 = after31 - c.content->anchoredPosition().x;
  // Zero is allowed because the content may have come to rest by then; a negative value would mean
  // that it moved back.
  EXPECT_GE(speed2, 0);
  EXPECT_LT(speed2, speed1);
}

}  // namespace
}  // namespace kestrio
