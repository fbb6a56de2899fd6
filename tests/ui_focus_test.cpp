// Keyboard focus: spatial moves, the accept press, popups and pointers.
#include <gtest/gtest.h>

#include "platform/ui/UiButton.h"
#include "platform/ui/UiFocus.h"
#include "support/UiTestSupport.h"

namespace kestrio {
namespace {

struct FocusWorld : test::UiWorld {
  UiFocus focus{engine, events};
  int clicks[8]{};

  UiButton& Button(const std::string& name, GameObject& parent, Vec2 pos, int slot) {
    UiButton& b = Image(name, parent, pos, {200, 100}).gameObject().AddComponent<UiButton>();
    b.onClick.Add([this, slot] { ++clicks[slot]; });
    return b;
  }
  std::string Focused() {
    focus.Update();
    GameObject* o = focus.focusedObject();
    return o ? o->name() : "";
  }
};

// A grid on a 1920x1080 canvas (centre anchors):   a  b  c
//                                                    d
TEST(UiFocus, ArrowsPickTheNearestWidgetThatWayAndStopAtTheEdge) {
  FocusWorld w;
  w.Button("a", w.root(), {-500, 200}, 0);
  w.Button("b", w.root(), {0, 200}, 1);
  w.Button("c", w.root(), {500, 200}, 2);
  w.Button("d", w.root(), {-20, -200}, 3);
  struct Step {
    UiDirection dir;
    const char* expect;
    bool moved;
  } steps[] = {
      {UiDirection::Right, "a", true},  // first press: reading order, top left
      {UiDirection::Right, "b", true},  {UiDirection::Right, "c", true},
      {UiDirection::Right, "c", false}, {UiDirection::Down, "d", true},
      {UiDirection::Up, "b", true},     {UiDirection::Left, "a", true},
      {UiDirection::Up, "a", false},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(w.focus.Move(s.dir), s.moved) << s.expect;
    EXPECT_EQ(w.Focused(), s.expect);
  }
  EXPECT_TRUE(w.focus.ringShown());
}

TEST(UiFocus, AcceptPressesThroughTheEventSystemAndSkipsWhatCannotBePressed) {
  FocusWorld w;
  w.Button("a", w.root(), {-300, 0}, 0);
  UiButton& off = w.Button("off", w.root(), {0, 0}, 1);
  off.SetInteractable(false);
  w.Button("c", w.root(), {300, 0}, 2);
  EXPECT_FALSE(w.focus.Activate());  // nothing focused yet
  w.focus.Move(UiDirection::Right);
  w.focus.Move(UiDirection::Right);  // jumps over the disabled one
  EXPECT_EQ(w.Focused(), "c");
  EXPECT_TRUE(w.focus.Activate());
  EXPECT_EQ(w.clicks[2], 1);
  EXPECT_EQ(w.clicks[1], 0);
  // The pressed look let go again: the press was a whole tap.
  EXPECT_EQ(w.events.pointersDown(), 0);
}

TEST(UiFocus, APopupOnTopKeepsTheFocusInsideAndAHiddenFocusIsDropped) {
  FocusWorld w;
  w.Button("under", w.root(), {0, 0}, 0);
  w.focus.Move(UiDirection::Down);
  EXPECT_EQ(w.Focused(), "under");

  UiRect& popup = w.Widget("popup", w.root(), {0, 0}, {1920, 1080});
  popup.gameObject().AddComponent<UiLayer>().blocksTouches = true;
  w.Button("ok", popup.gameObject(), {0, -300}, 1);
  EXPECT_EQ(w.Focused(), "");  // covered: the focus went away
  EXPECT_TRUE(w.focus.Move(UiDirection::Up));
  EXPECT_EQ(w.Focused(), "ok");
  EXPECT_FALSE(w.focus.Move(UiDirection::Up));  // the covered button is not a target
  EXPECT_TRUE(w.focus.Activate());
  EXPECT_EQ(w.clicks[1], 1);
  EXPECT_EQ(w.clicks[0], 0);

  popup.gameObject().SetActive(false);
  EXPECT_EQ(w.Focused(), "");
}

TEST(UiFocus, APointerPressMovesTheFocusToWhatItPressed) {
  FocusWorld w;
  w.Button("a", w.root(), {-300, 0}, 0);
  w.Button("b", w.root(), {300, 0}, 1);
  w.focus.Move(UiDirection::Right);
  EXPECT_EQ(w.Focused(), "a");
  w.Tap(0, w.Window({960 + 300, 540}));
  EXPECT_EQ(w.clicks[1], 1);
  EXPECT_EQ(w.Focused(), "b");
  w.focus.Move(UiDirection::Left);
  EXPECT_EQ(w.Focused(), "a");
}

}  // namespace
}  // namespace kestrio
