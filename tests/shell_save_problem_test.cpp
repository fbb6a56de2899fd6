// The in-window question when the save cannot be used.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Input.h"
#include "platform/ui/UiQuery.h"
#include "platform/ui/UiText.h"
#include "app/SaveProblemPopup.h"
#include "support/UiTestSupport.h"

namespace kestrio {
namespace {

struct Case {
  const char* press;  // a button, or "Escape"
  SaveProblemPopup::Choice choice;
};

TEST(SaveProblemPopup, TheReasonIsShownAndEachWayOutIsTheChoice) {
  for (const Case& c : {Case{"playWithoutSaving", SaveProblemPopup::Choice::Play},
                        Case{"quitGame", SaveProblemPopup::Choice::Quit},
                        Case{"Escape", SaveProblemPopup::Choice::Quit}}) {
    SCOPED_TRACE(c.press);
    test::UiWorld w(1280, 720);
    SaveProblemPopup popup(w.engine, "the save folder is read-only");
    ASSERT_TRUE(popup.ok());
    w.engine.Step(1.0f / 60);
    UiQuery q;
    q.Refresh(w.engine);
    const UiText* reason = q.ShownText("saveProblemReason");
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->text(), "the save folder is read-only");
    Input input;
    if (std::string(c.press) == "Escape") {
      input.SetKey(Key::Escape, true);
      EXPECT_EQ(popup.choice(), SaveProblemPopup::Choice::Pending);
    } else {
      const int node = q.FindShown(c.press);
      ASSERT_GE(node, 0);
      const UiWidgetInfo info = q.Describe(node);
      ASSERT_TRUE(info.interactable && info.onTop);
      const Vec2 at = info.window.center();
      w.events.PointerDown(0, at.x, at.y);
      w.events.PointerUp(0, at.x, at.y);
    }
    popup.Update(input);
    EXPECT_EQ(popup.choice(), c.choice);
  }
}

TEST(SaveProblemPopup, ItsButtonsStopTakingClicksAsSoonAsItIsGone) {
  test::UiWorld w(1280, 720);
  auto popup = std::make_unique<SaveProblemPopup>(w.engine, "locked by another program");
  w.engine.Step(1.0f / 60);
  UiQuery q;
  q.Refresh(w.engine);
  const Vec2 at = q.Describe(q.FindShown("playWithoutSaving")).window.center();
  popup.reset();
  // Its objects go at the end of the frame, but nothing can press them now:
  // a click would reach a handler of the popup that no longer exists.
  q.Refresh(w.engine);
  EXPECT_LT(q.FindShown("playWithoutSaving"), 0);
  EXPECT_FALSE(w.events.IsOverWidget(at.x, at.y));
}

}  // namespace
}  // namespace kestrio
