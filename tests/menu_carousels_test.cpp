// The menu's snap carousels (mode switch, bike row, mission grid) on the
// toolkit's scroll view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/BaseManager.h"
#include "data/MissionManager.h"
#include "data/UserExperienceManager.h"
#include "menu/GameModeScroll.h"
#include "menu/MissionScroll.h"
#include "menu/SnapCarousel.h"
#include "menu/ThumbnailScroll.h"
#include "platform/KeyValueStore.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiScrollView.h"
#include "support/GameStart.h"

namespace kestrio {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool Near(const Color& a, const Color& b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
         std::fabs(a.a - b.a) < 1e-4f;
}

// The persistent managers over a fresh save, a 1920x1080 screen (canvas
// scale 1) and the event system.
struct MenuWorld {
  std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(":memory:");
  std::unique_ptr<test::GameStart> game = std::make_unique<test::GameStart>(*store);
  Engine& engine = game->engine();
  UiCanvas* canvas = nullptr;
  UiEventSystem events{engine};

  MenuWorld() {
    engine.device().screenWidth = 1920;
    engine.device().screenHeight = 1080;
    canvas = &CreateUiCanvas(engine, "Canvas");
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) engine.Step(kFrame);
  }
  // A horizontal scroll view of the given viewport at the screen centre,
  // with `items` children of `itemWidth` in a content of `contentWidth`.
  UiScrollView& Row(const std::string& name, Vec2 viewport, int items, float itemWidth, float contentWidth) {
    UiRect& view = CreateUiObject(engine, name, &canvas->gameObject());
    view.size = viewport;
    view.gameObject().AddComponent<UiImage>();  // what the finger touches
    auto& scroll = view.gameObject().AddComponent<UiScrollView>();
    UiRect& content = CreateUiObject(engine, name + ".content", &view.gameObject());
    content.anchorMin = content.anchorMax = {0, 0.5f};
    content.pivot = {0, 0.5f};
    content.size = {contentWidth, viewport.y};
    scroll.content = &content;
    for (int i = 0; i < items; ++i) {
      UiRect& item = CreateUiObject(engine, name + ".item" + std::to_string(i), &content.gameObject());
      item.anchorMin = item.anchorMax = {0, 0.5f};
      item.pivot = {0, 0.5f};
      item.size = {itemWidth, viewport.y};
      item.SetAnchoredPosition({itemWidth * static_cast<float>(i), 0});
    }
    return scroll;
  }
  float ContentX(UiScrollView& s) { return s.content->anchoredPosition().x; }
};

// The mode switch: a 1000-wide viewport over two 1000-wide pages.
struct ModeSwitch : MenuWorld {
  GameModeScroll* mode = nullptr;
  UiText* caption = nullptr;
  UiImage* dot1 = nullptr;
  UiImage* dot2 = nullptr;
  std::vector<int> changes;
  UiScrollView* scroll = nullptr;

  // Builds the switch; `before` adjusts the save before its first frame.
  template <class F>
  void Build(F before, float contentWidth = 2000) {
    scroll = &Row("Mode", {1000, 400}, 2, 1000, contentWidth);
    mode = &scroll->gameObject().AddComponent<GameModeScroll>();
    mode->game = GameData::Current();
    // Caption and dots below the view, out of the finger's way.
    auto below = [this](const char* n, float x) -> GameObject& {
      UiRect& r = CreateUiObject(engine, n, &canvas->gameObject());
      r.SetAnchoredPosition({x, -300});
      return r.gameObject();
    };
    caption = &below("_mode", 0).template AddComponent<UiText>();
    dot1 = &below("_bullet1", -100).template AddComponent<UiImage>();
    dot2 = &below("_bullet2", 100).template AddComponent<UiImage>();
    mode->_mode = caption;
    mode->_bullet1 = dot1;
    mode->_bullet2 = dot2;
    mode->onPageChange.Add([this](int p) { changes.push_back(p); });
    before();
    Run(0.5f);
    changes.clear();
  }
  void Build() { Build([] {}); }
  bool endless() const { return MissionManager::Instance()->_isEndless; }

  // A swipe: down in the view, past the drag threshold, then `left` more
  // pixels to the left (negative: to the right) before letting go.
  void Swipe(float left) {
    Vec2 at{960, 540};
    events.PointerDown(1, at.x, at.y);
    events.PointerMove(1, at.x - 20, at.y);  // the drag begins here
    events.PointerUp(1, at.x - 20 - left, at.y);
  }
};

TEST(GameModeScroll, SwipesSwitchBetweenCareerAndEndless) {
  struct Case {
    int from;
    float left;  // pixels the finger moved left after the drag began
    int to;
  };
  const Case cases[] = {
      {0, 2, 1},    {0, 300, 1},  // left by more than a pixel: Endless
      {0, 1, 0},    {0, -300, 0}, {0, 0, 0},  // anything else on the career page: nothing
      {1, 1, 0},    {1, -300, 0}, {1, 0, 0},  // anything but a left swipe on Endless: career
      {1, 300, 1},  // left on the last page: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " left " << c.left);
    ModeSwitch w;
    w.Build();
    if (c.from == 1) {
      w.mode->ChangePage(1);
      w.Run(0.5f);
      w.changes.clear();
    }
    w.Swipe(c.left);
    w.Run(0.5f);
    EXPECT_EQ(w.mode->CurrentPage(), c.to);
    EXPECT_EQ(w.caption->text(), c.to == 0 ? "Career" : "Endless");
    EXPECT_EQ(w.endless(), c.to == 1);
    EXPECT_TRUE(Near(w.dot1->color, c.to == 0 ? w.mode->_selected : w.mode->_normal));
    EXPECT_TRUE(Near(w.dot2->color, c.to == 0 ? w.mode->_normal : w.mode->_selected));
    bool moved = c.from != c.to;
    bool noOp = (c.from == 0 && !moved) || (c.from == 1 && c.to == 1);
    // Only a page change is announced; a swipe that does nothing is silent
    // and leaves the content where the drag left it.
    if (noOp) {
      EXPECT_TRUE(w.changes.empty());
    } else {
      EXPECT_EQ(w.changes, std::vector<int>{c.to});
      EXPECT_NEAR(w.ContentX(*w.scroll), c.to == 0 ? 0.0f : -1000.0f, 1e-2);
    }
  }
}

TEST(GameModeScroll, StartsOnCareerOrOnEndlessOnceTheCareerIsFinished) {
  ModeSwitch career;
  career.Build();
  EXPECT_EQ(career.mode->_pages, 2);
  EXPECT_EQ(career.mode->CurrentPage(), 0);
  EXPECT_EQ(career.caption->text(), "Career");
  EXPECT_FALSE(career.endless());

  ModeSwitch finished;
  finished.Build([] { MissionManager::Instance()->collection.wasEndless = true; });
  EXPECT_EQ(finished.mode->CurrentPage(), 1);
  EXPECT_NEAR(finished.ContentX(*finished.scroll), -1000, 1e-2);
  EXPECT_EQ(finished.caption->text(), "Endless");
  EXPECT_TRUE(finished.endless());
  EXPECT_TRUE(finished.mode->_active);
  // Out-of-range requests are ignored.
  finished.mode->ChangePage(2);
  finished.mode->ChangePage(-1);
  finished.Run(0.5f);
  EXPECT_EQ(finished.mode->CurrentPage(), 1);
  EXPECT_TRUE(finished.changes.empty());
}

void HintDue() {
  UserExperienceManager::Instance()->ux.upgd = true;
  UserExperienceManager::Instance()->ux.end = false;
  BaseManager::Instance()->stats.level = 5;
}

TEST(GameModeScroll, SwipeHintSlidesToEndlessAndBackFourTimesWithoutSwitching) {
  ModeSwitch w;
  w.Build(HintDue);  // Build has run the first 0.5 s: the first slide arrives at 0.6 s
  int visits = 0;
  bool atEndless = false;
  for (int f = 0; f < 6 * 60; ++f) {
    w.engine.Step(kFrame);
    bool there = w.ContentX(*w.scroll) < -990;
    if (there && !atEndless) ++visits;
    atEndless = there;
    ASSERT_EQ(w.caption->text(), "Career");
    ASSERT_FALSE(w.endless());
  }
  EXPECT_EQ(visits, 4);
  EXPECT_NEAR(w.ContentX(*w.scroll), 0, 1e-2);
  EXPECT_FALSE(w.mode->sequence.IsActive());
  EXPECT_TRUE(w.changes.empty());

  // No hint without the free upgrade, below level 5 or after an Endless race.
  for (auto spoil : {+[] { UserExperienceManager::Instance()->ux.upgd = false; },
                     +[] { BaseManager::Instance()->stats.level = 4; },
                     +[] { UserExperienceManager::Instance()->ux.end = true; }}) {
    ModeSwitch quiet;
    quiet.Build([spoil] { HintDue(); spoil(); });
    quiet.Run(1);
    EXPECT_NEAR(quiet.ContentX(*quiet.scroll), 0, 1e-3);
  }
}

TEST(GameModeScroll, ADragStopsTheHintAtTheCareerPage) {
  ModeSwitch w;
  w.Build(HintDue);
  w.Run(0.1f);  // mid-slide towards Endless
  ASSERT_LT(w.ContentX(*w.scroll), -100);
  Vec2 at{960, 540};
  w.events.PointerDown(1, at.x, at.y);
  w.events.PointerMove(1, at.x + 20, at.y);
  EXPECT_NEAR(w.ContentX(*w.scroll), 0, 1e-3);  // the hint jumped to its end
  w.events.PointerUp(1, at.x + 20, at.y);
  w.Run(5);
  EXPECT_NEAR(w.ContentX(*w.scroll), 0, 1e-3);
  EXPECT_EQ(w.mode->CurrentPage(), 0);
  EXPECT_EQ(w.caption->text(), "Career");
  EXPECT_FALSE(w.mode->sequence.IsActive());
}

TEST(GameModeScroll, CurrentPageRoundsHalvesToEvenAndMayReachThePageCount) {
  // Two pages in a content 2600 wide: 1600 of range over 1000-wide pages.
  ModeSwitch w;
  w.Build([] {}, 2600);
  struct Case {
    float x;
    int page;
  };
  for (Case c : {Case{100, 0}, {0, 0}, {-499, 0}, {-500, 0}, {-501, 1}, {-1499, 1}, {-1500, 2}, {-1600, 2},
                 {-2500, 2}}) {
    w.scroll->content->SetAnchoredPosition({c.x, 0});
    EXPECT_EQ(w.mode->CurrentPage(), c.page) << "at " << c.x;
  }
  // The same rule without a carousel around it.
  EXPECT_EQ(snap::PageAt(-2500, 0, 1600, 1000, 2), 2);
  EXPECT_EQ(snap::PageAt(-2500, 0, 1600, 1000, 1), 1);
}

// The garage's row: ten 310-wide thumbnails behind a 1000-wide viewport.
struct BikeRow : MenuWorld {
  UiScrollView* scroll = nullptr;
  ThumbnailScroll* row = nullptr;
  BikeRow() {
    scroll = &Row("Bikes", {1000, 300}, 10, 310, 3100);
    row = &scroll->gameObject().AddComponent<ThumbnailScroll>();
    Run(kFrame);
  }
};

TEST(ThumbnailScroll, AViewport1000WideShowsThreeBikesOverEightPages) {
  BikeRow w;
  EXPECT_EQ(w.row->itemsVisibleAtOnce(), 3);
  EXPECT_EQ(w.row->_pages, 8);
  struct Case {
    int bike, page;
  };
  for (Case c : {Case{9, 7}, {1, 0}, {2, 0}, {3, 1}, {0, 0}, {7, 5}}) {
    w.row->ChangePage(c.bike);
    w.Run(0.5f);
    EXPECT_EQ(w.row->CurrentPage(), c.page) << "bike " << c.bike;
    EXPECT_NEAR(w.ContentX(*w.scroll), -310.0f * static_cast<float>(c.page), 1e-2) << "bike " << c.bike;
  }
  // Past the last bike: nothing.
  w.row->ChangePage(9);
  w.Run(0.5f);
  w.row->ChangePage(10);
  w.Run(0.5f);
  EXPECT_EQ(w.row->CurrentPage(), 7);
}

TEST(ThumbnailScroll, ReMeasuresWhenTheContentOrViewportChangesAndJumpsToItsStart) {
  BikeRow w;
  w.row->ChangePage(9);
  w.Run(0.5f);
  ASSERT_EQ(w.row->CurrentPage(), 7);
  // Two bikes hidden: the content shrinks, the row has 6 pages and is back at its start.
  GameObject& content = w.scroll->content->gameObject();
  content.transform().GetChild(8)->gameObject().SetActive(false);
  content.transform().GetChild(9)->gameObject().SetActive(false);
  w.scroll->content->size.x = 2480;
  w.Run(kFrame);
  EXPECT_EQ(w.row->_itemsCount, 8);
  EXPECT_EQ(w.row->_pages, 6);
  EXPECT_NEAR(w.ContentX(*w.scroll), 0, 1e-3);
  // A narrower viewport (a resized window) holds two bikes per page.
  w.row->ChangePage(7);
  w.Run(0.5f);
  w.scroll->gameObject().GetComponent<UiRect>()->size.x = 700;
  w.Run(kFrame);
  EXPECT_EQ(w.row->itemsVisibleAtOnce(), 2);
  EXPECT_EQ(w.row->_pages, 7);
  EXPECT_NEAR(w.ContentX(*w.scroll), 0, 1e-3);
}

TEST(MissionScroll, AnchorsFollowTheThumbnailsAndTheSelectedMissionIsShown) {
  MenuWorld w;
  MissionManager::Instance()->curMission = 4;
  // A 1000x600 viewport over a 3000x1800 grid pinned at its top-left corner.
  UiRect& view = CreateUiObject(w.engine, "Missions", &w.canvas->gameObject());
  view.size = {1000, 600};
  auto& scroll = view.gameObject().AddComponent<UiScrollView>();
  scroll.vertical = true;
  UiRect& content = CreateUiObject(w.engine, "Grid", &view.gameObject());
  content.anchorMin = content.anchorMax = content.pivot = {0, 1};
  content.size = {3000, 1800};
  scroll.content = &content;
  auto& grid = view.gameObject().AddComponent<MissionScroll>();
  grid.missions = MissionManager::Instance();
  for (int i = 0; i < 12; ++i) {
    UiRect& t = CreateUiObject(w.engine, "Thumb" + std::to_string(i), &content.gameObject());
    t.SetAnchoredPosition({155.0f + 310.0f * static_cast<float>(i % 6), -150.0f - 300.0f * static_cast<float>(i / 6)});
    grid._tumbnail.push_back(&t.gameObject());
  }
  w.Run(0.5f);
  EXPECT_EQ(MissionScroll::instance(), &grid);
  EXPECT_EQ(grid._pages, 12);
  // Normalized 0 and 1 read the content at x 0 and -2000, y 1200 and 0.
  EXPECT_NEAR(grid._listContainerSizeX, -2000, 1e-2);
  EXPECT_NEAR(grid._listContainerSizeY, -1200, 1e-2);
  // anchor = (|range x| / 2 - tx, -ty - |range y| / 2)
  EXPECT_NEAR(grid._pageAnchorPositions[0].x, 1000 - 155, 1e-2);
  EXPECT_NEAR(grid._pageAnchorPositions[0].y, 150 - 600, 1e-2);
  EXPECT_NEAR(grid._pageAnchorPositions[7].x, 1000 - 465, 1e-2);
  EXPECT_NEAR(grid._pageAnchorPositions[7].y, 450 - 600, 1e-2);
  // Opened on mission 4, then moved to mission 11; an index without a thumbnail is ignored.
  EXPECT_NEAR(content.anchoredPosition().x, 1000 - 1395, 1e-2);
  EXPECT_NEAR(content.anchoredPosition().y, 150 - 600, 1e-2);
  grid.ChangePage(11);
  w.Run(0.5f);
  grid.ChangePage(12);
  grid.ChangePage(-1);
  w.Run(0.5f);
  EXPECT_NEAR(content.anchoredPosition().x, 1000 - 1705, 1e-2);
  EXPECT_NEAR(content.anchoredPosition().y, 450 - 600, 1e-2);
  // A second carousel gives way to the first.
  GameObject& again = CreateUiObject(w.engine, "Again", &w.canvas->gameObject()).gameObject();
  again.AddComponent<MissionScroll>();
  w.Run(kFrame);
  EXPECT_EQ(MissionScroll::instance(), &grid);
  EXPECT_EQ(w.engine.Find("Again"), nullptr);
}

}  // namespace
}  // namespace kestrio
