// The developer aids: the frame counter's line, label size and smoothing, the
// active-state panel, and the F3 overlay that outlives scene changes.
#include <gtest/gtest.h>

#include <cmath>
#include <new>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiText.h"
#include "scenes/DiagnosticsScene.h"
#include "diagnostics/ActiveselfTest.h"
#include "diagnostics/DiagnosticsOverlay.h"
#include "diagnostics/FramesCounter.h"

namespace kestrio {
namespace {

TEST(FramesCounter, TheLineShowsTheFrameTimeTheRateTheMemoryAndTheFreeText) {
  Engine engine;
  FramesCounter& c = engine.CreateObject("Counter").AddComponent<FramesCounter>();
  struct Case {
    float deltaTime;
    int memory;
    const char* text;
    const char* line;
  };
  // For the first case, 1/60 s is 16.67 ms, shown as 16.7, and its inverse is 60 fps. The space
  // after the bracket stays even when the free text is empty.
  for (const Case& k : {Case{1.0f / 60, 3072, "", "16.7 ms (60 fps - 3072) "},
                        Case{0.05f, 2048, "build 7", "50.0 ms (20 fps - 2048) build 7"},
                        Case{1.0f / 144, 8192, "", "6.9 ms (144 fps - 8192) "},
                        Case{0.4f, 1024, "", "400.0 ms (2 fps - 1024) "},  // 2.5 rounds to even
                        Case{0, 4096, "", "0.0 ms (0 fps - 4096) "}}) {    // before any frame: no infinity
    c.deltaTime = k.deltaTime;
    // Despite its name, this field holds the free text at the end of the line; the rate is worked
    // out from deltaTime.
    c.fps = k.text;
    EXPECT_EQ(c.Line(k.memory), k.line);
  }
  // The sizes match two percent of the height, rounded down: 1080 gives 21.6 and so 21, 720 gives
  // 14.4 and so 14, and 49 gives 0.98 and so 0.
  for (const auto& [height, size] : {std::pair{1080, 21}, std::pair{720, 14}, std::pair{1440, 28}, std::pair{49, 0}})
    EXPECT_EQ(FramesCounter::FontSize(height), size) << height;
}

TEST(FramesCounter, TheFrameTimeMovesATenthOfTheWayEachFrameOnUnscaledTime) {
  Engine engine;
  engine.device().screenWidth = 1920;
  engine.device().screenHeight = 1080;
  engine.device().systemMemoryMB = 3072;
  FramesCounter& c = engine.CreateObject("Counter").AddComponent<FramesCounter>();
  // Each frame leaves nine tenths of the gap to the real frame time, so after 400 frames nothing
  // measurable remains of the starting value.
  for (int i = 0; i < 400; ++i) engine.Step(1.0f / 60);
  EXPECT_NEAR(c.deltaTime, 1.0f / 60, 1e-5f);
  EXPECT_EQ(c.Line(3072), "16.7 ms (60 fps - 3072) ");

  engine.SetTimeScale(0);  // the game stopped: the counter keeps measuring
  float expected = c.deltaTime;
  // With frames of 0.05 s the value climbs from 0.0167 to 0.0200, then 0.0230, then 0.0257. Scaled
  // time would be zero here and pull it down instead.
  for (int i = 0; i < 3; ++i) {
    engine.Step(1.0f / 20);
    expected += (1.0f / 20 - expected) * 0.1f;
    EXPECT_NEAR(c.deltaTime, expected, 1e-6f) << i;
  }
  // The label of this frame: the top strip of the screen, font size from its height.
  ASSERT_EQ(UiLabel::Count(engine), 1);
  const UiLabel::Entry e = UiLabel::Get(0);
  // The box spans the full 1920 width, and its height of 21 is the font size for a 1080 screen.
  EXPECT_EQ(e.box, (UiBox{0, 0, 1920, 21}));
  EXPECT_FLOAT_EQ(e.text->fontSize, 21);
  EXPECT_EQ(e.text->text(), c.Line(3072));
  // Labels are reached without naming an engine, so they are used up here rather than left for a
  // later test.
  UiLabel::Consume();
}

// An engine made where the last one lived sees none of its labels.
TEST(FramesCounter, ALaterEngineAtTheSameAddressStartsWithNoLabels) {
  // Raw storage with Engine's size and alignment lets two engines be built at exactly the same
  // address. Placement new does not destroy anything by itself, hence the explicit destructor
  // calls.
  alignas(Engine) unsigned char room[sizeof(Engine)];
  Engine* first = new (room) Engine;
  first->Step(1.0f / 60);
  UiLabel::Draw(*first, 0, 0, "left over");
  ASSERT_EQ(UiLabel::Count(*first), 1);
  // The first engine goes with its label still unconsumed. The address alone cannot tell the two
  // engines apart, so the count of 0 below needs more than a comparison of pointers.
  first->~Engine();
  Engine* second = new (room) Engine;
  second->Step(1.0f / 60);
  EXPECT_EQ(UiLabel::Count(*second), 0);
  UiLabel::Draw(*second, 0, 0, "its own");
  EXPECT_EQ(UiLabel::Count(*second), 1);
  UiLabel::Consume();
  second->~Engine();
}

TEST(ActiveselfTest, TheControlsSwitchTheirObjectsAndTheTextsFollow) {
  log::SetStderr(false);
  Engine engine;
  RegisterDiagnosticsScene(engine);
  engine.LoadScene(kDiagnosticsScene);
  engine.Step(1.0f / 60);
  // Two frames pass before the panel is looked up, enough for the scene to load and its texts to
  // be filled in.
  engine.Step(1.0f / 60);
  ActiveselfTest* t = engine.FindComponent<ActiveselfTest>();
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->GOA && t->GOB && t->GOC && t->goaSelf && t->gocIn);
  EXPECT_EQ(t->goaSelf->text(), "GOA.activeSelf : True");
  EXPECT_EQ(t->goaIn->text(), "GOA.activeInHierarchy : True");

  t->B();  // the first press switches off
  // A frame lies between each press and the reading of the texts, so that the panel can rewrite
  // them from the objects' new state.
  engine.Step(1.0f / 60);
  EXPECT_FALSE(t->GOB->activeSelf());
  EXPECT_EQ(t->gobSelf->text(), "GOB.activeSelf : False");
  EXPECT_EQ(t->gobIn->text(), "GOB.activeInHierarchy : False");
  t->B();
  engine.Step(1.0f / 60);
  EXPECT_EQ(t->gobSelf->text(), "GOB.activeSelf : True");

  // GOA under an inactive parent: its own flag changes, its hierarchy state stays False.
  t->GOA->transform().parent()->gameObject().SetActive(false);
  engine.Step(1.0f / 60);
  EXPECT_EQ(t->goaIn->text(), "GOA.activeInHierarchy : False");
  t->A();
  engine.Step(1.0f / 60);
  EXPECT_EQ(t->goaSelf->text(), "GOA.activeSelf : False");
  EXPECT_EQ(t->goaIn->text(), "GOA.activeInHierarchy : False");
  // Switching GOA back on restores its own flag only. The parent is still inactive, so
  // activeInHierarchy stays False while activeSelf reads True.
  t->A();
  engine.Step(1.0f / 60);
  EXPECT_EQ(t->goaSelf->text(), "GOA.activeSelf : True");
  EXPECT_EQ(t->goaIn->text(), "GOA.activeInHierarchy : False");
  EXPECT_EQ(t->gocSelf->text(), "GOC.activeSelf : True");
  EXPECT_NE(FramesCounter::Instance(), nullptr) << "the scene shows the frame counter";
  engine.Quit();
}

TEST(DiagnosticsOverlay, F3ShowsAndHidesTheCounterInAnyScene) {
  log::SetStderr(false);
  Engine engine;
  // This scene makes nothing but a plain object, so a counter seen in it must have survived the
  // load.
  engine.RegisterScene("Elsewhere", [](Engine& e) { e.CreateObject("Thing"); });
  DiagnosticsOverlay& overlay = EnsureDiagnosticsOverlay(engine, false);
  Input& in = Input::Global();
  // One press takes two frames, key down and then key up. Each begins a new input frame, so the
  // next call is seen as a fresh press and not as a key still held.
  auto press = [&] {
    in.BeginFrame();
    in.SetKey(Key::F3, true);
    engine.Step(1.0f / 60);
    in.BeginFrame();
    in.SetKey(Key::F3, false);
    engine.Step(1.0f / 60);
  };
  engine.Step(1.0f / 60);
  EXPECT_FALSE(overlay.shown());
  EXPECT_EQ(UiLabel::Count(engine), 0);
  press();
  EXPECT_TRUE(overlay.shown());
  EXPECT_EQ(UiLabel::Count(engine), 1);
  engine.LoadScene("Elsewhere");
  engine.Step(1.0f / 60);
  engine.Step(1.0f / 60);
  // Comparing addresses shows that the same overlay survived, not a new one made for the new
  // scene; the reference used below depends on that.
  EXPECT_EQ(DiagnosticsOverlay::Instance(), &overlay) << "kept across the scene change";
  EXPECT_TRUE(overlay.shown());
  press();
  EXPECT_FALSE(overlay.shown());
  // Asking again creates nothing, but the true still takes effect: the overlay hidden by the last
  // press is shown again.
  EXPECT_EQ(&EnsureDiagnosticsOverlay(engine, true), &overlay) << "one per run";
  EXPECT_TRUE(overlay.shown());
  // The input is shared by the whole process, and labels may be waiting too, so both are cleared
  // before the engine quits.
  in.BeginFrame();
  UiLabel::Consume();
  engine.Quit();
}

}  // namespace
}  // namespace kestrio
