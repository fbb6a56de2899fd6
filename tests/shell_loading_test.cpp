// The loading screen and its popups on the "Persistent" scene, and the scene
// flow between races.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/MissionManager.h"
#include "hud/HUDManager.h"
#include "menu/MenuManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiText.h"
#include "flow/GameManager.h"
#include "scenes/PersistentScene.h"
#include "services/AdsManager.h"
#include "app/AppSession.h"
#include "app/CommandLine.h"
#include "app/GameFlow.h"
#include "services/PopupManager.h"
#include "support/GameStart.h"

namespace kestrio {
namespace {

// Fixed step for the tests below, which count frames instead of waiting: 30 frames are half a
// second of game time.
constexpr float kFrame = 1.0f / 60.0f;

// The next scene's controller: hides the loading screen when it has started.
struct HidesLoadingScreen : ComponentOf<HidesLoadingScreen> {
  // The manager belongs to the earlier scene and survives the switch, so it is looked up through
  // Instance and not through this scene.
  void OnFirstEnable() override {
    if (PopupManager* p = PopupManager::Instance()) p->landingScreen = false;
  }
};

// "Persistent" over an in-memory store, loading the scene "Next" first.
struct PersistentRig {
  // Declared before the engine, which keeps a plain pointer to it: members are destroyed in
  // reverse order, so the store outlives the engine.
  std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(":memory:");
  Engine engine;
  PopupManager* popups = nullptr;

  // With the default of 0 the switch comes as soon as the load allows; a test passes a longer time
  // to see the load being held.
  explicit PersistentRig(float minimumShowSeconds = 0) {
    engine.SetStore(store.get());
    engine.RegisterScene("Next", [](Engine& e) { e.CreateObject("Controller").AddComponent<HidesLoadingScreen>(); });
    PersistentSceneOptions options;
    options.startScene = "Next";
    RegisterPersistentScene(engine, options);
    engine.LoadScene("Persistent");
    engine.Step(kFrame);  // built at the end of this frame
    popups = PopupManager::Instance();
    // Can only be set after the first step, because the manager does not exist until the scene has
    // been built.
    if (popups) popups->minimumShowSeconds = minimumShowSeconds;
  }
  ~PersistentRig() { engine.Quit(); }
  float fill() const { return popups->loadingFill->fillAmount; }
};

// The bar is drawn from the progress known before the load advances in that frame. The first
// reading is therefore 0 + 0.075, and each later one is the progress recorded a frame earlier plus
// 0.075.
TEST(LoadingScreen, TheBarLeadsTheLoadThenTheNextScenesControllerHidesIt) {
  PersistentRig rig;
  ASSERT_NE(rig.popups, nullptr);
  ASSERT_NE(rig.popups->loadingFill, nullptr) << "the layout asset wired the bar";
  EXPECT_TRUE(rig.popups->landingScreen);

  // Frame by frame up to and with the switch: the bar is always 0.075 ahead
  // of the load as it stood at the end of the frame before.
  std::vector<float> fills, progress;
  // The cap of 20 frames turns a load that never finishes into a failed assertion below instead of
  // an endless loop.
  while (rig.engine.activeScene() != "Next" && fills.size() < 20) {
    rig.engine.Step(kFrame);
    if (rig.popups->async) {
      fills.push_back(rig.fill());
      progress.push_back(rig.popups->async->progress);
    }
  }
  ASSERT_EQ(rig.engine.activeScene(), "Next");
  ASSERT_GE(fills.size(), 2u);
  EXPECT_LE(fills.size(), 3u) << "a load that has nothing left to do holds no idle frames";
  EXPECT_FLOAT_EQ(fills.front(), 0.075f) << "the bar never starts empty";
  // Pairs each bar value with the progress of the frame before it, hence the shifted index and the
  // loop ending one short of the last entry.
  for (std::size_t i = 0; i + 1 < fills.size(); ++i) EXPECT_NEAR(fills[i + 1], progress[i] + 0.075f, 1e-5f) << i;
  EXPECT_LT(fills.back(), 1.0f) << "not full before the load reports completion";
  EXPECT_TRUE(rig.popups->async->isDone);

  // The loading screen stays up across the switch until the new scene has started.
  EXPECT_EQ(PopupManager::Instance(), rig.popups) << "the manager survives the scene change";
  // The loop stopped on the frame that made the new scene active; its controller gets to hide the
  // screen in this next one.
  rig.engine.Step(kFrame);
  EXPECT_FALSE(rig.popups->landingScreen);
  // Clearing the flag must also switch off the object behind it, or the screen would still be
  // drawn.
  EXPECT_FALSE(rig.popups->landingScreen.object->activeSelf());
  EXPECT_EQ(rig.popups->loadsStarted, 1);
}

// Thirty frames are 0.5 s, less than the one second asked for, so progress waits at 0.9 and the
// bar at 0.9 + 0.075 = 0.975. Up to 40 more frames bring the total to about 1.17 s, enough for the
// switch to happen.
TEST(LoadingScreen, ActivationIsHeldAtNinetyPercentUntilAllowed) {
  PersistentRig rig(1.0f);  // a windowed run keeps a quick load up for a second
  for (int i = 0; i < 30; ++i) rig.engine.Step(kFrame);
  ASSERT_NE(rig.popups->async, nullptr);
  EXPECT_EQ(rig.engine.activeScene(), "Persistent");
  EXPECT_FLOAT_EQ(rig.popups->async->progress, 0.9f);
  EXPECT_FALSE(rig.popups->async->allowSceneActivation);
  EXPECT_FLOAT_EQ(rig.fill(), 0.975f);
  EXPECT_TRUE(rig.popups->landingScreen);
  for (int i = 0; i < 40 && rig.engine.activeScene() != "Next"; ++i) rig.engine.Step(kFrame);
  EXPECT_EQ(rig.engine.activeScene(), "Next");
}

// No new scene means no controller to hide the screen, so it stays up over the old scene, with the
// bar short of full.
TEST(LoadingScreen, AnUnknownSceneLeavesTheLoadingScreenUp) {
  PersistentRig rig;
  for (int i = 0; i < 10; ++i) rig.engine.Step(kFrame);
  ASSERT_EQ(rig.engine.activeScene(), "Next");
  rig.engine.Step(kFrame);
  rig.popups->LoadScene("Nowhere");
  for (int i = 0; i < 30; ++i) rig.engine.Step(kFrame);
  EXPECT_EQ(rig.engine.activeScene(), "Next");
  EXPECT_TRUE(rig.popups->landingScreen);
  EXPECT_LT(rig.fill(), 1.0f);
}

TEST(LoadingScreen, TheDotsCycleForTheWholeRunEvenWithTheScreenHidden) {
  PersistentRig rig;
  for (int i = 0; i < 10; ++i) rig.engine.Step(kFrame);
  ASSERT_FALSE(rig.popups->landingScreen);
  // The ten frames above have already moved the animation on, so its counter, timer and text go
  // back to the start to make the sequence predictable.
  rig.popups->count = 0;
  rig.popups->timer = 0;
  rig.popups->str.clear();
  // One dot step every two 0.25 s frames (the timer must pass 0.4 s).
  const char* expected[] = {".", "..", "...", "", ".", ".."};
  for (const char* want : expected) {
    rig.engine.Step(0.25f);
    rig.engine.Step(0.25f);
    EXPECT_EQ(rig.popups->text->text(), want);
  }
}

TEST(QuitPopup, QuitAsksTheAppToEndAndTheLinkOpensTheConfiguredAddress) {
  PersistentRig rig;
  PopupManager& p = *rig.popups;
  ASSERT_NE(p.quitPopup.object, nullptr);
  EXPECT_FALSE(p.quitPopup);
  p.quitPopup = true;
  GameObject* popup = p.quitPopup.object;
  // Finds a button by its name under the popup's Container. The result of Find is used unchecked,
  // so renaming one of these widgets in the layout stops the test here.
  auto button = [popup](const char* name) {
    return popup->transform().Find(std::string("Container/") + name)->gameObject().GetComponent<UiButton>();
  };

  button("More")->Click();
  ASSERT_FALSE(rig.engine.device().openedUrls.empty());
  EXPECT_EQ(rig.engine.device().openedUrls.back(), "https://kestrio.example/more-games");
  EXPECT_EQ(p.crossPromotionUrl, "https://kestrio.example/more-games");

  // Only a plain web link is handed to the system.
  const std::size_t opened = rig.engine.device().openedUrls.size();
  // The third address begins like a web link but holds a space, so a check of the scheme alone
  // would let it through.
  for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "https://x.example/a b", "intent://x#Intent;end", ""})
    p.CrosPromotion(bad);
  EXPECT_EQ(rig.engine.device().openedUrls.size(), opened);

  button("Stay")->Click();
  EXPECT_FALSE(p.quitPopup);
  EXPECT_FALSE(rig.engine.device().quitRequested);
  // Stay closed the popup, so it is opened again before Quit is pressed. Quit only raises a
  // request on the device; the engine here keeps running until the rig ends it.
  p.quitPopup = true;
  button("Quit")->Click();
  EXPECT_TRUE(rig.engine.device().quitRequested);
  EXPECT_FALSE(p.container) << "the content is hidden as the app goes";
}

// Building the scene again must not replace or double the managers: other code reaches them
// through Instance, and the pointers taken before the second load have to stay valid.
TEST(PersistentScene, ASecondVisitKeepsTheRunsManagers) {
  PersistentRig rig;
  for (int i = 0; i < 10; ++i) rig.engine.Step(kFrame);
  AdsManager* ads = AdsManager::Instance();
  ASSERT_NE(ads, nullptr);
  ASSERT_NE(ads->service(), nullptr);
  rig.engine.LoadScene("Persistent");
  rig.engine.Step(kFrame);
  rig.engine.Step(kFrame);
  EXPECT_EQ(PopupManager::Instance(), rig.popups);
  EXPECT_EQ(AdsManager::Instance(), ads);
  int popupManagers = 0;
  // Counts live objects only, since a destroyed duplicate may still be in the engine's list.
  for (const auto& o : rig.engine.objects())
    if (!o->isDestroyed() && o->GetComponent<PopupManager>()) ++popupManagers;
  EXPECT_EQ(popupManagers, 1);
}

// ---------------------------------------------------------------- the flow between races

struct FlowRig {
  // Comes before the game start, which is given a reference to it, so that it is destroyed after
  // it.
  std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(":memory:");
  std::unique_ptr<test::GameStart> start;
  explicit FlowRig(const Options& opts) {
    start = std::make_unique<test::GameStart>(*store, test::ShippedCatalogue(3, 4));
    // Kept and not asserted here, because one test expects the start to be refused.
    status = StartGameFlow(start->engine(), opts);
  }
  Engine& engine() { return start->engine(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) start->Frame();
  }
  int status = 0;
};

// Goes once round the loop: menu, race, menu. Each leg passes through the loading screen, which
// makes the three loads counted at the end. Twelve frames are enough for a leg, as the new scene's
// own start hides the screen.
TEST(GameFlow, PersistentLoadsTheMenuWhosePlayButtonStartsTheRaceAndHomeComesBack) {
  FlowRig rig(Options{});
  ASSERT_EQ(rig.status, 0);
  rig.Frames(12);
  EXPECT_EQ(rig.engine().activeScene(), "MainMenu");
  MenuManager* menu = MenuManager::Instance();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(PopupManager::Instance()->landingScreen) << "the menu hid the loading screen";
  ASSERT_NE(AdsManager::Instance(), nullptr);
  EXPECT_TRUE(AdsManager::Instance()->service()->initialized());

  ASSERT_TRUE(menu->missions.loadLevelButton->interactable());
  menu->missions.loadLevelButton->Click();
  // One frame after the click the loading screen is up already; the scene change itself comes in
  // the frames after.
  rig.Frames(1);
  EXPECT_TRUE(PopupManager::Instance()->landingScreen);
  rig.Frames(12);
  EXPECT_EQ(rig.engine().activeScene(), "GameLevel");
  GameManager* race = GameManager::Instance();
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->gameState, Enums::GameState::Running);
  EXPECT_EQ(MissionManager::Instance()->curMission, 0);
  EXPECT_FALSE(PopupManager::Instance()->landingScreen) << "the race hid the loading screen";

  // The pause menu's home leads back to the menu, through the loading screen.
  HUDManager::Instance()->result.HomeScreen(true);
  rig.Frames(12);
  EXPECT_EQ(rig.engine().activeScene(), "MainMenu");
  EXPECT_NE(MenuManager::Instance(), nullptr);
  EXPECT_EQ(GameManager::Instance(), nullptr);
  EXPECT_FALSE(PopupManager::Instance()->landingScreen);
  EXPECT_EQ(PopupManager::Instance()->loadsStarted, 3);
}

// With a race chosen the first load leads to the level, so no menu is ever built.
TEST(GameFlow, ARaceOptionGoesStraightToTheRace) {
  Options opts;
  opts.race = 1;
  FlowRig rig(opts);
  ASSERT_EQ(rig.status, 0);
  rig.Frames(12);
  EXPECT_EQ(rig.engine().activeScene(), "GameLevel");
  EXPECT_EQ(MenuManager::Instance(), nullptr);
}

TEST(GameFlow, TheCommandLineChoosesTheRaceAndTheAdvertFill) {
  Options opts;
  opts.endless = true;
  opts.ads = AdsMode::Fail;
  FlowRig rig(opts);
  ASSERT_EQ(rig.status, 0);
  rig.Frames(12);
  EXPECT_TRUE(MissionManager::Instance()->_isEndless);
  EXPECT_EQ(AdsManager::Instance()->mode, AdFill::FailToShow);

  Options bad;
  bad.race = 99;
  // There is no mission 99, so the start returns 2, and no frame is run on this rig.
  FlowRig none(bad);
  EXPECT_EQ(none.status, 2);
}

// A windowed run must not play as headless: that would answer the continue
// offer for the player and close adverts unseen.
TEST(GameFlow, TheGameEngineIsHeadlessOnlyWhenTheCommandLineSaysSo) {
  // Both values are tried, so an engine that ignored the option and always used one of them would
  // fail.
  for (const bool headless : {true, false}) {
    AppSession session;
    session.options.headless = headless;
    session.store = KeyValueStore::Open(":memory:");
    // Declared after the session, so the engine is gone before the session's store is closed.
    std::unique_ptr<Engine> engine = CreateGameEngine(session);
    EXPECT_EQ(engine->config().headless, headless);
    engine->Quit();
  }
}

// ---------------------------------------------------------------- layouts from assets

TEST(UiLayoutAsset, BuildsTheTreeAndNamesAMemberOfTheWrongType) {
  Engine engine;
  const char* text = R"({
    "canvas": {"name": "C", "reference": [1280, 720], "sortOrder": 7},
    "settings": {"link": "https://kestrio.example"},
    "widgets": [
      {"name": "Panel", "stretch": true, "margin": [10, 20, 30, 40], "layer": {"blocksTouches": true},
       "image": {"color": "#ff000080"},
       "children": [
         {"name": "Label", "anchor": [0.5, 1], "size": [200, 50], "text": {"text": "Hi", "size": "big"}},
         {"name": "Hidden", "active": false, "image": {"sprite": "dot", "mode": "fill", "amount": 0.25}}
       ]}
    ]})";
  UiLayout layout = BuildUiLayoutFromText(engine, text);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout.root->name(), "C");
  EXPECT_EQ(layout.Setting("link"), "https://kestrio.example");
  EXPECT_EQ(layout.Setting("missing", "x"), "x");
  // A member of the wrong type is reported but does not stop the build. The message gives the full
  // path from the canvas down, while the lookups below start beneath the root and leave out its
  // name.
  EXPECT_EQ(layout.error, "C/Panel/Label.text.size should be a number");
  auto* panel = layout.Get<UiImage>("Panel");
  ASSERT_NE(panel, nullptr);
  // The last two digits of the colour are its alpha: 80 in hexadecimal is 128, so 128 / 255, about
  // half opaque.
  EXPECT_FLOAT_EQ(panel->color.a, 128.0f / 255.0f);
  EXPECT_EQ(layout.Get<UiText>("Panel/Label")->text(), "Hi");
  EXPECT_FLOAT_EQ(layout.Get<UiText>("Panel/Label")->fontSize, 36) << "the bad size keeps the default";
  EXPECT_FALSE(layout.Find("Panel/Hidden")->activeSelf());
  EXPECT_FLOAT_EQ(layout.Get<UiImage>("Panel/Hidden")->fillAmount, 0.25f);
  EXPECT_EQ(layout.Find("Panel/Nope"), nullptr);

  EXPECT_FALSE(BuildUiLayoutFromText(engine, "[1, 2]"));
  EXPECT_FALSE(BuildUiLayoutFromText(engine, "{\"widgets\": []}")) << "no canvas and no parent";
  Color c;
  // In turn: empty, no leading hash, too few digits, digits that are not hexadecimal, and one
  // digit too many.
  for (const char* bad : {"", "ff0000", "#ff00", "#gg0000", "#ff0000801"}) EXPECT_FALSE(ParseUiColor(bad, c)) << bad;
}

// Widgets nested 100,000 deep once overflowed the stack of the recursive
// builder; too many widgets side by side are refused at their limit.
TEST(UiLayoutAsset, HostileNestingAndWidgetCountsAreRefusedWithoutACrash) {
  Engine engine;
  std::string deep = R"({"canvas": {"name": "C"}, "widgets": [)";
  for (int i = 0; i < 100000; ++i) deep += R"({"name": "w", "children": [)";
  // Closes as many levels as were opened, so the text is valid JSON and the depth is the only
  // reason to refuse it.
  for (int i = 0; i < 100000; ++i) deep += "]}";
  deep += "]}";
  UiLayout nested = BuildUiLayoutFromText(engine, deep);
  EXPECT_FALSE(nested);
  EXPECT_NE(nested.error.find("deeper than 64"), std::string::npos) << nested.error;

  std::string wide = R"({"canvas": {"name": "C"}, "widgets": [)";
  // The loop includes the limit itself, so it writes 2001 widgets, one more than allowed.
  for (int i = 0; i <= kUiLayoutMaxWidgets; ++i) wide += std::string(i ? "," : "") + R"({"name": "w"})";
  wide += "]}";
  UiLayout many = BuildUiLayoutFromText(engine, wide);
  EXPECT_NE(many.error.find("more than 2000 widgets"), std::string::npos) << many.error;
  // Unlike nesting that is too deep, which yields no layout, too many widgets still leave a tree:
  // the first 2000 are built and the rest dropped.
  EXPECT_EQ(many.root->transform().childCount(), static_cast<std::size_t>(kUiLayoutMaxWidgets));
  EXPECT_NE(CheckUiLayoutText(wide).value_or("").find("more than 2000 widgets"), std::string::npos);
  // Here no value means no complaint. The check accepts a text without a canvas, although building
  // the same text with no parent would fail.
  EXPECT_FALSE(CheckUiLayoutText(R"({"widgets": [{"name": "a", "children": [{"name": "b"}]}]})"));
}

TEST(UiLayoutAsset, TheShippedShellLayoutsReadCleanly) {
  for (const char* asset : {"shell/loading.json", "shell/popups.json", "shell/advert.json"}) {
    SCOPED_TRACE(asset);
    Engine engine;
    UiLayout layout = BuildUiLayout(engine, asset);
    EXPECT_TRUE(layout);
    // The error must be looked at as well, since a layout with a bad member still counts as built.
    EXPECT_EQ(layout.error, "");
  }
}

}  // namespace
}  // namespace kestrio
