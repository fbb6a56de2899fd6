// The start screen: the display policy, the consent toggle and its warning,
// the links, the loading routine that consent starts, stops and resumes, and
// what the screen makes ready for the screens after it.
// Run headless with null drawing; the toggle and buttons are pressed through
// the interface event system, as a player's finger (or a script) would.
#include <gtest/gtest.h>

#include <memory>

#include "data/PPConstants.h"
#include "data/PPSaveData.h"
#include "data/SettingsManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiFont.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"
#include "scenes/HudLayout.h"
#include "scenes/PersistentScene.h"
#include "app/CommandLine.h"
#include "app/GameFlow.h"
#include "services/PopupManager.h"
#include "app/ScreenWarmup.h"
#include "app/StartScreen.h"
#include "support/GameStart.h"

namespace kestrio {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One launch of the app over a store that later launches share.
class Launch {
 public:
  explicit Launch(KeyValueStore& store, int memoryMB = test::GameStart::kMemoryMB)
      : start_(store, test::ShippedCatalogue(3, 4), memoryMB) {
    // What the persistent managers set at creation: the start screen must set it again itself.
    engine().device().targetFrameRate = 0;
    engine().device().qualityLevel = 0;
    status = StartAppFlow(engine(), Options{});
    Frames(2);  // the scene is built, then first-enabled
  }
  Engine& engine() { return start_.engine(); }
  StartScreen* screen() { return engine().FindComponent<StartScreen>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) start_.Frame();
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  // A finger on the widget's centre.
  void Tap(const Component* widget) {
    ASSERT_NE(widget, nullptr);
    const UiBox box = widget->gameObject().GetComponent<UiRect>()->ScreenRect();
    const float x = box.center().x, y = static_cast<float>(engine().device().screenHeight) - box.center().y;
    events_.PointerDown(0, x, y);
    events_.PointerUp(0, x, y);
  }
  bool loading() { return screen() && screen()->async != nullptr; }
  // Steps single frames until the load has begun (the screen is still up then).
  bool FramesUntilLoading(int most) {
    for (int i = 0; i < most && !loading(); ++i) Frames(1);
    return loading();
  }

  int status = 0;

 private:
  test::GameStart start_;
  UiEventSystem events_{start_.engine()};
};

TEST(StartScreen, AFirstLaunchWaitsForConsentThenLocksTheToggleAndLoadsAfterOneSecond) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  Launch app(*store);
  ASSERT_EQ(app.status, 0);
  EXPECT_EQ(app.engine().activeScene(), StartScreen::kSceneName);
  StartScreen* s = app.screen();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->privacyPolicyToggle, nullptr);
  ASSERT_NE(s->privacyPolicyWarning, nullptr);
  EXPECT_TRUE(s->privacyPolicyWarning->activeSelf());
  EXPECT_FALSE(s->privacyPolicyToggle->isOn());
  app.Seconds(5);
  EXPECT_FALSE(app.loading()) << "nothing loads without consent";
  EXPECT_EQ(app.engine().activeScene(), StartScreen::kSceneName);

  app.Tap(s->privacyPolicyToggle);
  EXPECT_TRUE(s->privacyPolicyToggle->isOn());
  EXPECT_FALSE(s->privacyPolicyWarning->activeSelf());
  EXPECT_EQ(store->GetInt(PPConstants::PrivacyPolicyStatus, -1), 1);
  EXPECT_FLOAT_EQ(s->waitDelay, 1.0f);
  app.Seconds(0.95);
  EXPECT_FALSE(app.loading());
  EXPECT_TRUE(s->privacyPolicyToggle->interactable());
  ASSERT_TRUE(app.FramesUntilLoading(6));
  EXPECT_FALSE(s->privacyPolicyToggle->interactable()) << "consent can no longer be withdrawn here";
  app.Frames(20);
  EXPECT_NE(app.engine().activeScene(), StartScreen::kSceneName);
  EXPECT_NE(PopupManager::Instance(), nullptr) << "\"Persistent\" was loaded";
}

TEST(StartScreen, WithdrawingWithinTheSecondStopsTheLoadingAndGivingItAgainGoesStraightOn) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  Launch app(*store);
  StartScreen* s = app.screen();
  ASSERT_NE(s, nullptr);
  app.Tap(s->privacyPolicyToggle);
  app.Seconds(0.5);
  app.Tap(s->privacyPolicyToggle);
  EXPECT_FALSE(s->privacyPolicyToggle->isOn());
  EXPECT_EQ(store->GetInt(PPConstants::PrivacyPolicyStatus, -1), 0);
  EXPECT_TRUE(s->privacyPolicyWarning->activeSelf());
  EXPECT_FALSE(s->loadingRunning());
  app.Seconds(3);
  EXPECT_FALSE(app.loading());
  EXPECT_EQ(app.engine().activeScene(), StartScreen::kSceneName);

  // The routine resumes after the wait it was stopped in.
  app.Tap(s->privacyPolicyToggle);
  EXPECT_TRUE(app.loading()) << "no second wait";
  EXPECT_FALSE(s->privacyPolicyWarning->activeSelf());
}

TEST(StartScreen, AStoredConsentLoadsAfterFourTenthsOfASecondWithoutInteraction) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  PPSaveData::setPrivacyPolicyStatus(*store, true);
  Launch app(*store);
  StartScreen* s = app.screen();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->privacyPolicyToggle->isOn());
  EXPECT_FALSE(s->privacyPolicyWarning->activeSelf());
  EXPECT_TRUE(s->loadingRunning());
  app.Seconds(0.35);
  EXPECT_FALSE(app.loading());
  EXPECT_TRUE(app.FramesUntilLoading(6));
  app.Frames(20);
  EXPECT_NE(app.engine().activeScene(), StartScreen::kSceneName);
  EXPECT_EQ(PopupManager::Instance()->loadsStarted, 1) << "one pass through the loading screen";
}

TEST(StartScreen, TheDisplayPolicyCapsTheFrameRateByMemory) {
  log::SetStderr(false);
  for (const auto& [memory, rate] : {std::pair{1024, 30}, std::pair{2048, 30}, std::pair{2049, 60}, std::pair{8192, 60}}) {
    SCOPED_TRACE(memory);
    auto store = KeyValueStore::Open(":memory:");
    Launch app(*store, memory);
    const DeviceState& d = app.engine().device();
    EXPECT_EQ(d.targetFrameRate, rate);
    EXPECT_EQ(d.qualityLevel, 1);
    EXPECT_TRUE(d.autorotateLandscapeLeft && d.autorotateLandscapeRight);
    EXPECT_FALSE(d.autorotatePortrait || d.autorotatePortraitUpsideDown);
    EXPECT_EQ(d.sleepTimeout, -2);
  }
}

// The policy is the default of a player who has not chosen: a saved cap and
// quality hold after the screen, on every memory size.
TEST(StartScreen, ThePlayersSavedFrameCapAndQualityHoldOverThePolicy) {
  log::SetStderr(false);
  struct Case {
    const char* saved;
    int memoryMB, rate, level;
  };
  for (const Case& c : {Case{R"({"quality":0,"frameRateCap":30})", 8192, 30, 0},
                        Case{R"({"quality":2,"frameRateCap":0})", 1024, 0, 2},
                        Case{R"({"quality":0,"frameRateCap":60})", 1024, 60, 0},
                        Case{R"({"frameRateCap":-1})", 1024, 30, 1}}) {
    SCOPED_TRACE(c.saved);
    auto store = KeyValueStore::Open(":memory:");
    store->SetString(SettingsManager::kKey, c.saved);
    Launch app(*store, c.memoryMB);
    ASSERT_NE(app.screen(), nullptr);
    EXPECT_EQ(app.engine().device().targetFrameRate, c.rate);
    EXPECT_EQ(app.engine().device().qualityLevel, c.level);
  }
}

TEST(StartScreen, TheLinksOpenOnlyWebAddresses) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  Launch app(*store);
  app.Tap(app.screen()->termsButton);
  app.Tap(app.screen()->privacyButton);
  const auto& urls = app.engine().device().openedUrls;
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], PPConstants::TermsLink);
  EXPECT_EQ(urls[1], PPConstants::PrivacyLink);
  EXPECT_FALSE(app.loading()) << "reading the terms is not consent";

  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https://a b", "http://x\n-rm",
                          "HTTPS://kestrio.example", "https://x/\"quoted\"", "ftp://kestrio.example"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(app.engine().OpenURL(bad));
  }
  EXPECT_TRUE(app.engine().OpenURL("http://kestrio.example/a?b=c&d=%20"));
  EXPECT_EQ(urls.size(), 3u);
}

// What the start screen makes ready for the screens after it: their sprites
// packed and their glyphs made, with nothing of the copies left behind.
TEST(ScreenWarmup, MakesTheNextScreensReadyOutOfSightAndKeepsNothing) {
  log::SetStderr(false);
  EngineConfig config;
  config.headless = false;  // something is drawn: a window run
  Engine engine(config);
  engine.device().screenWidth = 1280;
  engine.device().screenHeight = 720;
  engine.RegisterScene("Next", [](Engine&) {});
  const std::size_t canvases = UiCanvas::Live().size();
  ScreenWarmup& warm = engine.CreateObject("StartScreen").AddComponent<ScreenWarmup>();
  warm.layouts = {kLoadingLayout, kPopupsLayout, kHudLayout};
  int stepped = 0;
  warm.steps = {[&] { ++stepped; }};
  for (int i = 0; i < 6; ++i) engine.Step(kFrame);
  EXPECT_EQ(warm.warmed(), 4u);
  EXPECT_EQ(stepped, 1) << "the step runs once, after the layouts";
  EXPECT_EQ(UiCanvas::Live().size(), canvases);
  for (const auto& o : engine.objects()) EXPECT_NE(o->name(), "ScreenWarmup") << "a copy was kept";

  // The screens themselves then find every glyph and sprite made.
  const uint64_t glyphs = UiFont::rasterizations();
  std::vector<uint32_t> pages;
  for (const auto& p : UiSpriteAtlas::Shared().pages()) pages.push_back(p->version);
  for (const char* asset : {kLoadingLayout, kPopupsLayout, kHudLayout}) {
    SCOPED_TRACE(asset);
    const UiLayout layout = BuildUiLayout(engine, asset);
    ASSERT_TRUE(layout);
    std::vector<UiWarmedFace> faces;
    UiPrewarmTextGlyphs(*layout.root, layout.root->GetComponent<UiCanvas>()->scaleFactor(), faces);
    EXPECT_FALSE(faces.empty());
    // The pictures the code switches to by the layout's "sprite:" settings too.
    for (const auto& [key, value] : layout.settings)
      if (key.rfind("sprite:", 0) == 0) {
        EXPECT_NE(UiSpriteAtlas::Shared().Get(value), nullptr) << value;
      }
  }
  EXPECT_EQ(UiFont::rasterizations(), glyphs);
  std::vector<uint32_t> after;
  for (const auto& p : UiSpriteAtlas::Shared().pages()) after.push_back(p->version);
  EXPECT_EQ(after, pages) << "no sprite was added";

  // Once a scene load is under way the frames are the start's own, and headless nothing is drawn.
  ScreenWarmup& late = engine.CreateObject("Late").AddComponent<ScreenWarmup>();
  late.layouts = {kLoadingLayout};
  engine.LoadSceneAsync("Next").allowSceneActivation = false;
  for (int i = 0; i < 3; ++i) engine.Step(kFrame);
  EXPECT_EQ(late.warmed(), 0u);
  Engine headless;
  ScreenWarmup& none = headless.CreateObject("StartScreen").AddComponent<ScreenWarmup>();
  none.layouts = {kLoadingLayout};
  for (int i = 0; i < 3; ++i) headless.Step(kFrame);
  EXPECT_EQ(none.warmed(), 0u);
  headless.Quit();
  engine.Quit();
}

}  // namespace
}  // namespace kestrio
