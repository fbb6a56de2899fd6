// The race HUD on windows of every common shape: the panels a race shows
// stay on screen and apart, popups fit, texts stay readable, and a window
// resized mid-race re-fits at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiTree.h"
#include "support/HudFixture.h"
#include "support/TextHeight.h"

namespace kestrio {
namespace {

using test::Mission;
using test::RaceFixture;
using test::StartHud;
using MT = Enums::MissionType;

// `target` decides whether the popup and text test runs on this size. The one false entry,
// 600x720, is held only to the panel checks.
struct Screen {
  int w, h;
  bool target;  // one of the shapes the game is made for (16:9, 16:10, 4:3, 21:9)
};
const Screen kScreens[] = {{1280, 720, true},  {1920, 1080, true}, {1280, 800, true}, {1024, 768, true},
                           {960, 720, true},   {2560, 1080, true}, {3440, 1440, true}, {600, 720, false}};

// `goal` holds only the panels that differ between races. The test adds the five that are expected
// in each of them.
struct Race {
  const char* name;
  MT type;
  bool endless;
  std::vector<std::string> goal;  // the goal panels this race shows
};
const Race kRaces[] = {{"ride", MT::Ride, false, {"missionObject", "clockObject"}},
                       {"checkpoint", MT::Checkpoint, false, {"checkpointObject", "clockObject"}},
                       {"distance overtake", MT::DistanceOvertake, false, {"missionObject", "distObject"}},
                       {"endless", MT::Ride, true, {"scoreboard"}}};

// The race screen's panels, by object name; only the shown ones count.
const char* const kPanels[] = {"clockObject", "distObject",    "missionObject", "checkpointObject", "scoreboard",
                               "DistancePanel", "_pause",     "comboObject",   "SpeedPanel",       "steerButtons",
                               "brake",         "accelerator"};

// A snapshot taken by ShownPanels. The box does not follow a later resize, so the panels have to
// be gathered again after the frame that re-fits them.
struct Panel {
  std::string name;
  UiBox box;
};

std::vector<Panel> ShownPanels(RaceFixture& race) {
  std::vector<Panel> shown;
  for (const char* n : kPanels) {
    GameObject* o = race.engine().Find(n);  // active objects only
    // A name that finds nothing is skipped without a failure. A caller that needs a certain panel
    // to be up must look for its name in the result.
    if (!o || !o->activeInHierarchy()) continue;
    shown.push_back({n, o->GetComponent<UiRect>()->ScreenRect()});
  }
  return shown;
}

// Boxes count as overlapping only if they share more than half a pixel in both directions. Spans
// of 0 to 100 and 99.6 to 200 share 0.4 and pass as apart, which absorbs rounding where panels
// touch.
bool Overlap(const UiBox& a, const UiBox& b) {
  const UiBox i = Intersect(a, b);
  return i.w > 0.5f && i.h > 0.5f;
}

void ExpectOnScreenAndApart(const std::vector<Panel>& panels, const Screen& s) {
  for (const Panel& p : panels) {
    EXPECT_GE(p.box.x, -0.5f) << p.name;
    EXPECT_GE(p.box.y, -0.5f) << p.name;
    EXPECT_LE(p.box.xMax(), s.w + 0.5f) << p.name;
    EXPECT_LE(p.box.yMax(), s.h + 0.5f) << p.name;
  }
  // Starting `j` after `i` tests each pair once and never a panel against itself; seven panels
  // make 21 pairs.
  for (std::size_t i = 0; i < panels.size(); ++i)
    for (std::size_t j = i + 1; j < panels.size(); ++j)
      EXPECT_FALSE(Overlap(panels[i].box, panels[j].box)) << panels[i].name << " and " << panels[j].name;
}

void StartOn(RaceFixture& race, const Screen& s, const Race& r) {
  // The size goes in before StartHud, so the HUD starts on this window. Resizing a running race is
  // left to the last test.
  race.engine().device().screenWidth = s.w;
  race.engine().device().screenHeight = s.h;
  StartHud(race, Mission(r.type, 2, 60), {}, 0, r.endless);
  race.Seconds(2.5);  // the banner has gone and the goal panel is in
}

TEST(HudScreenFit, RacePanelsStayOnScreenAndApartOnEveryWindowShape) {
  for (const Screen& s : kScreens)
    for (const Race& r : kRaces) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " " << r.name);
      RaceFixture race;
      StartOn(race, s, r);
      std::vector<Panel> panels = ShownPanels(race);
      std::vector<std::string> up = r.goal;
      for (const char* always : {"DistancePanel", "_pause", "SpeedPanel", "brake", "accelerator"}) up.push_back(always);
      // Presence is checked by name first, because the on-screen and overlap checks would pass on
      // an empty list.
      for (const std::string& name : up) {
        bool shown = false;
        for (const Panel& p : panels) shown = shown || p.name == name;
        EXPECT_TRUE(shown) << name;
      }
      ExpectOnScreenAndApart(panels, s);
    }
}

TEST(HudScreenFit, PopupsFitAndTextsStayReadableAndUnclippedOnTheTargetShapes) {
  for (const Screen& s : kScreens) {
    if (!s.target) continue;
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    RaceFixture race;
    StartOn(race, s, kRaces[0]);
    HUDManager& hud = race.hud();
    UiTree tree;
    tree.Gather(race.engine());
    for (const UiNode& n : tree.nodes()) {
      const UiText* t = n.object->GetComponent<UiText>();
      if (!t || !n.object->activeInHierarchy() || t->text().empty()) continue;
      EXPECT_GE(t->fontSize * n.pixelScale, 12.0f) << n.object->name();
    }
    // Every text of the HUD and the shell's screens, shown or not, fits its box at this size.
    for (const char* shell : {"shell/loading.json", "shell/popups.json", "shell/advert.json", "shell/start.json",
                              "shell/diagnostics.json"})
      ASSERT_TRUE(BuildUiLayout(race.engine(), shell)) << shell;
    const float k = race.engine().FindComponent<UiCanvas>()->scaleFactor();
    for (const auto& o : race.engine().objects())
      if (UiText* t = o->GetComponent<UiText>(); t && !t->text().empty() && !o->isTemplate()) {
        const Vec2 box = o->GetComponent<UiRect>()->RectSize();
        const Vec2 need = t->PreferredSize(k, t->wrap ? box.x : 0);
        EXPECT_LE(need.x, box.x + 1) << o->name() << " \"" << t->text() << "\"";
        EXPECT_LE(need.y, box.y + 1) << o->name() << " \"" << t->text() << "\"";
      }
    // Every popup's box, at rest, lies inside the window.
    for (const HudPopup* p : {&hud.result.gameOver, &hud.pause.pauseMenu, &hud.pause.ads, &hud.popups.unlockBike, &hud.popups.powerPopup,
                              &hud.pause.noInternet, &hud.result.rewardPopup, &hud.result._level100}) {
      ASSERT_TRUE(p->ready());
      const Vec2 at = p->box->anchoredPosition();
      p->box->SetAnchoredPosition({0, 0});
      const UiBox b = p->box->ScreenRect();
      p->box->SetAnchoredPosition(at);
      EXPECT_GE(b.x, 0) << p->panel->gameObject().name();
      EXPECT_GE(b.y, 0) << p->panel->gameObject().name();
      EXPECT_LE(b.xMax(), s.w) << p->panel->gameObject().name();
      EXPECT_LE(b.yMax(), s.h) << p->panel->gameObject().name();
    }
  }
}

// On the smallest common desktop window every word of the race and the
// shell's screens, shown now or later, is drawn at least 12 px tall.
TEST(HudScreenFit, EveryTextIsAtLeastTwelvePixelsTallOnA1280x800Window) {
  RaceFixture race;
  StartOn(race, {1280, 800, true}, kRaces[0]);
  for (const char* shell : {"shell/loading.json", "shell/popups.json", "shell/advert.json", "shell/start.json",
                            "shell/diagnostics.json"})
    ASSERT_TRUE(BuildUiLayout(race.engine(), shell)) << shell;
  race.Frame();
  const int checked = test::ExpectTextsAtLeast(race.engine(), 12.0f);
  EXPECT_GT(checked, 50) << "the texts were found";
}

TEST(HudScreenFit, AWindowResizedMidRaceReFitsInTheNextFrame) {
  RaceFixture race;
  StartOn(race, {1280, 720, true}, kRaces[1]);
  // One race goes through all four shapes in turn, so each fit starts from the layout of the
  // previous window, both wider and narrower.
  const Screen shapes[] = {{960, 720, true}, {2560, 1080, true}, {600, 720, false}, {1280, 800, true}};
  for (const Screen& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    race.engine().device().screenWidth = s.w;
    race.engine().device().screenHeight = s.h;
    // A single frame is all the HUD gets; a layout that needed a second one would fail here.
    race.Frame();
    ExpectOnScreenAndApart(ShownPanels(race), s);
  }
}

}  // namespace
}  // namespace kestrio
