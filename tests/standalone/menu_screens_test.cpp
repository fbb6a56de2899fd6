// The main menu drawn in a real window on a private X server, at 16:9, 4:3,
// 16:10 and 21:9: the garage, the mission page, the stats popup and a bike just
// bought, each saved as a PNG and checked where the menu must have drawn, and
// every text of the shown screen checked to fit its box. KESTRIO_SHOT_DIR
// keeps copies of the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "data/Rivals.h"
#include "data/UserExperienceManager.h"
#include "menu/MenuManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/VirtualDisplay.h"
#include "platform/Window.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiOverlay.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"
#include "app/CommandLine.h"
#include "app/GameFlow.h"
#include "services/PopupManager.h"
#include "support/Screenshot.h"
#include "support/GameWindow.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

struct Size {
  int w, h;
};

class MenuScreens : public test::GameWindowTest<::testing::TestWithParam<Size>> {
 protected:
  void SetUp() override {
    const Size s = GetParam();
    OpenWindow(EngineConfig{}, s.w, s.h, "menu screenshots");
    if (!opened()) return;
    engine_->device().targetFrameRate = 0;
  }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
      window_->PumpEvents();
      overlay_->Feed(window_->input(), window_->width(), window_->height());
      engine_->Step(1.0f / 60);
      window_->Present();
    }
  }
  std::string Shot(const std::string& name) {
    const Size s = GetParam();
    const std::string file = name + "_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
    draw_ = true;
    window_->PumpEvents();
    engine_->Step(1.0f / 60);
    draw_ = false;
    const std::string path = dir_.File(file);
    EXPECT_TRUE(window_->SaveScreenshot(path));
    if (const char* keep = std::getenv("KESTRIO_SHOT_DIR")) window_->SaveScreenshot(std::string(keep) + "/" + file);
    window_->Present();
    return path;
  }
  // Window pixel of a widget's centre (origin top left).
  int RgbAt(const test::Screenshot& p, const UiRect* r) const {
    const UiBox b = r->ScreenRect();
    return p.Rgb(static_cast<int>(b.center().x), GetParam().h - static_cast<int>(b.center().y));
  }
  // Every shown text of the menu fits its own box and stays on the screen.
  void ExpectTextsFit(const char* screen) {
    const Size s = GetParam();
    for (const auto& o : engine_->objects()) {
      if (!o->activeInHierarchy() || o->isTemplate()) continue;
      UiText* t = o->GetComponent<UiText>();
      UiRect* r = o->GetComponent<UiRect>();
      if (!t || !r || !t->enabled() || t->text().empty() || t->wrap) continue;
      const UiCanvas* canvas = r->canvas();
      if (!canvas || canvas->gameObject().name() != "MenuCanvas") continue;
      const Vec2 need = t->PreferredSize();
      EXPECT_LE(need.x, r->width() + 1) << screen << ": \"" << t->text() << "\" (" << o->name() << ") is clipped";
      // Lists scroll their items out of view on purpose.
      bool scrolled = false;
      for (Transform* a = o->transform().parent(); a && !scrolled; a = a->parent())
        scrolled = a->gameObject().GetComponent<UiScrollView>() != nullptr;
      if (scrolled) continue;
      const UiBox b = r->ScreenRect();
      const bool inside = b.x >= -1 && b.xMax() <= s.w + 1 && b.y >= -1 && b.yMax() <= s.h + 1;
      EXPECT_TRUE(inside) << screen << ": " << o->name() << " leaves the screen";
    }
  }

  test::TempDir dir_;
};

// Navy of the menu's panels.
bool IsPanel(int rgb) {
  const int r = rgb >> 16, g = (rgb >> 8) & 255, b = rgb & 255;
  return b > r + 10 && r < 90 && b < 150 && g < 120;
}

TEST_P(MenuScreens, HomeMissionsStatsAndABikeBought) {
  // A player after a few races: coins for the next bike, the free upgrade taken.
  ASSERT_EQ(LoadGameData(*engine_), 0);
  UserExperienceManager::Instance()->ux.nxt = true;
  UserExperienceManager::Instance()->ux.upgd = true;
  UserExperienceManager::Instance()->ux.tut = true;
  BaseManager::Instance()->stats = UserStats{3, 2600, 412, 17, 3725, 42.5f, 6, 214.4f, 133};
  // Records of every mission with long figures, and the daily road ridden each of the last 30 days.
  ASSERT_NE(engine_->store(), nullptr);
  PersonalRecords records;
  const int missionCount = MissionManager::Instance()->missionCount();
  for (int m = 0; m < missionCount; ++m) AddMissionFinish(records, m, 599.9f, 123456, {2027, 12, 28});
  DailyResults daily;
  const CivilDate today{2027, 12, 31};
  for (int d = 0; d < kDailyDaysKept; ++d)
    AddDailyRun(daily, CivilDate::FromDayNumber(today.DayNumber() - d), today, 123456, 88.88f);
  for (int d = 0; d < 12; ++d) AddDailyRun(daily, today, today, 1, 1.0f);
  Rivals::StoreRecords(*engine_->store(), records);
  Rivals::StoreDaily(*engine_->store(), daily);

  Options opts;
  ASSERT_EQ(StartGameFlow(*engine_, opts), 0);
  Run(1.5);
  MenuManager* menu = MenuManager::Instance();
  ASSERT_NE(menu, nullptr) << "plain start opens the menu";
  ASSERT_FALSE(PopupManager::Instance()->landingScreen.shown()) << "the menu hid the loading screen";
  {
    test::Screenshot p(Shot("menu_home"));
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_TRUE(IsPanel(RgbAt(p, menu->home.headerPanel->GetComponent<UiRect>())));
    ExpectTextsFit("home");
  }

  menu->home.missionPanelButton->Click();
  Run(0.8);
  ASSERT_TRUE(menu->MissionPageShown());
  {
    test::Screenshot p(Shot("menu_missions"));
    ASSERT_TRUE(p.ok());
    ExpectTextsFit("missions");
  }

  menu->home.homeButton->Click();
  menu->home.statButton->Click();
  Run(0.8);
  {
    test::Screenshot p(Shot("menu_stats"));
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(IsPanel(RgbAt(p, menu->popups.statPanel)));
    EXPECT_EQ(menu->popups.statTime->text(), "01:02:05");
    ExpectTextsFit("stats");
    // The two lists are many lines: all of them inside their boxes.
    for (const UiText* list : {menu->popups.statRecords, menu->popups.statRecords2, menu->popups.statDaily,
                               menu->popups.statDaily2, menu->popups.statDaily3, menu->popups.statDaily4}) {
      ASSERT_NE(list, nullptr);
      const UiRect* r = list->gameObject().GetComponent<UiRect>();
      EXPECT_LE(const_cast<UiText*>(list)->PreferredSize().y, r->height() + 1) << list->gameObject().name() << " runs out of its box";
    }
    EXPECT_EQ(menu->popups.statDaily->text().substr(0, 18), "2027-12-31  123456") << menu->popups.statDaily->text();
    EXPECT_FALSE(menu->popups.statDaily4->text().empty()) << "thirty days reach the last column";
  }
  menu->popups.statClose->Click();
  Run(0.8);

  menu->home.nextButton->Click();
  const int price = BikeManager::Instance()->data->price;
  ASSERT_LE(price, 2600) << "the second bike is affordable in this picture";
  menu->home.actionButton->Click();
  Run(0.8);
  ASSERT_TRUE(BikeManager::Instance()->data->beenOwned);
  {
    test::Screenshot p(Shot("menu_bought"));
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(IsPanel(RgbAt(p, menu->popups.owned)));
    EXPECT_EQ(menu->popups.popUpgrade->text(), "bike purchased");
    ExpectTextsFit("bought");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuScreens, ::testing::Values(Size{1280, 720}, Size{1024, 768}, Size{1280, 800}, Size{2560, 1080}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
}  // namespace kestrio
