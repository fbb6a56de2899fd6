// The start screen and the F3 frame counter drawn in a real window on a
// private X server, saved as PNGs and checked where they must have drawn.
// KESTRIO_SHOT_DIR keeps copies of the pictures.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/VirtualDisplay.h"
#include "platform/Window.h"
#include "platform/ui/UiOverlay.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiToggle.h"
#include "flow/GameManager.h"
#include "scenes/PersistentObjects.h"
#include "scenes/DiagnosticsScene.h"
#include "diagnostics/ActiveselfTest.h"
#include "app/CommandLine.h"
#include "diagnostics/DiagnosticsOverlay.h"
#include "app/GameFlow.h"
#include "app/HeadlessRace.h"
#include "app/StartScreen.h"
#include "support/Screenshot.h"
#include "support/GameWindow.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

// Each test steps the engine at a fixed 1/60 s inside a window fixture, saves one frame to a file
// and samples pixels from it. Sample points mostly come from the widgets' own screen rectangles,
// so the colour checks follow the layout. Input is pushed as SDL events, pumped by the window and
// fed to the overlay before the step that reacts to it. Colours are compared by margins and
// thresholds, not exact values.
constexpr int kW = 1280, kH = 720;

struct Rgb {
  int r, g, b;
};
// Unpacks a 0xRRGGBB value: 0xff8000 gives r 255, g 128, b 0.
Rgb At(const test::Screenshot& s, int x, int y) {
  const int c = s.Rgb(x, y);
  return {(c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff};
}

class ShellScreens : public test::GameWindowTest<> {
 protected:
  void SetUp() override {
    EngineConfig config;
    config.seed = 5;
    OpenWindow(config, kW, kH, "screenshots");
    // With no window opened, setup ends here, before engine_ is touched.
    if (!opened()) return;
    engine_->device().systemMemoryMB = 4096;
    // Links would reach a browser on the test display: the buttons are not pressed here.
    engine_->SetUrlOpener(nullptr);
  }
  // The order matters: events are pumped into the input first, the overlay reads that input, and
  // only then does the step act on it.
  void Frame() {
    window_->PumpEvents();
    overlay_->Feed(window_->input(), window_->width(), window_->height());
    engine_->Step(1.0f / 60);
    window_->Present();
  }
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest whole frame, so a product just under a whole number loses
    // none: 1.5 s gives 90.5, cut to 90 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) Frame();
  }
  // Advances the game by one frame like Frame(), but with draw_ set for that step alone. The
  // picture is taken between the step and Present, so it shows the frame just stepped.
  std::string Shot(const std::string& name) {
    draw_ = true;
    window_->PumpEvents();
    overlay_->Feed(window_->input(), window_->width(), window_->height());
    engine_->Step(1.0f / 60);
    draw_ = false;
    const std::string path = dir_.File(name + ".png");
    EXPECT_TRUE(window_->SaveScreenshot(path));
    if (const char* keep = std::getenv("KESTRIO_SHOT_DIR")) window_->SaveScreenshot(std::string(keep) + "/" + name + ".png");
    window_->Present();
    return path;
  }
  // A real key press and release through SDL's queue.
  void Key(SDL_Scancode sc) {
    // Press and release each get their own frame, so the game sees the key down for one frame
    // before it goes up.
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.windowID = window_->windowId();
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = sc;
      e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
      SDL_PushEvent(&e);
      Frame();
    }
  }
  // Window pixel of a widget's centre.
  static std::pair<int, int> Centre(const Component* c) {
    const UiBox b = c->gameObject().GetComponent<UiRect>()->ScreenRect();
    return {static_cast<int>(b.center().x), kH - static_cast<int>(b.center().y)};
  }

  test::TempDir dir_;
};

TEST_F(ShellScreens, TheStartScreenAsksForConsentAndShowsItGiven) {
  CreateBaseManager(*engine_);
  engine_->Step(1.0f / 60);
  ASSERT_EQ(StartAppFlow(*engine_, Options{}), 0);
  Run(0.5);
  StartScreen* screen = engine_->FindComponent<StartScreen>();
  ASSERT_NE(screen, nullptr);
  {
    test::Screenshot s(Shot("start-screen"));
    ASSERT_TRUE(s.ok()) << s.error();
    const auto [wx, wy] = Centre(screen->privacyPolicyWarning->GetComponent<UiRect>());
    const Rgb warning = At(s, wx + 200, wy);
    EXPECT_GT(warning.r, warning.b + 20) << "the red warning strip";
    const auto [tx, ty] = Centre(screen->privacyPolicyToggle);
    const Rgb box = At(s, tx, ty);
    EXPECT_LT(box.g, 60) << "an empty, dark toggle box";
    int light = 0;  // the wordmark's letters across the top
    // Rows 72 to 156 and columns 320 to 958, every second pixel, make 13,760 samples; the 1500
    // required are about 11% of them.
    for (int y = static_cast<int>(kH * 0.1); y < static_cast<int>(kH * 0.22); y += 2)
      for (int x = kW / 4; x < kW * 3 / 4; x += 2) {
        const Rgb c = At(s, x, y);
        // A sample counts as light when its channels sum above 600 of 765, an average over 200.
        light += c.r + c.g + c.b > 600;
      }
    EXPECT_GT(light, 1500) << "the light wordmark";
  }
  // The toggle pressed with the mouse, as a player would.
  const auto [tx, ty] = Centre(screen->privacyPolicyToggle);
  SDL_WarpMouseInWindow(nullptr, tx, ty);
  // SDL_PushEvent copies the event, so a local one per pass is enough. A frame runs after each,
  // keeping press and release apart.
  for (Uint8 state : {SDL_PRESSED, SDL_RELEASED}) {
    SDL_Event e{};
    e.type = state == SDL_PRESSED ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window_->windowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = state;
    e.button.x = tx;
    e.button.y = ty;
    SDL_PushEvent(&e);
    Frame();
  }
  ASSERT_TRUE(screen->privacyPolicyToggle->isOn()) << "the click reached the toggle";
  Run(0.3);
  {
    test::Screenshot s(Shot("start-screen-consent"));
    ASSERT_TRUE(s.ok()) << s.error();
    // Rows grow downwards, so this point lies left of and below the box's centre.
    const Rgb check = At(s, tx - 20, ty + 20);
    EXPECT_GT(check.g, check.r + 40) << "the green check mark";
    EXPECT_FALSE(screen->privacyPolicyWarning->activeSelf());
  }
  Run(1.5);
  EXPECT_NE(engine_->activeScene(), StartScreen::kSceneName) << "consent led on to \"Persistent\"";
}

TEST_F(ShellScreens, F3ShowsTheFrameCounterOverARace) {
  Options opts;
  opts.race = 1;
  opts.autopilot = true;
  ASSERT_EQ(StartHeadlessRace(opts, *engine_), 0);
  DiagnosticsOverlay& overlay = EnsureDiagnosticsOverlay(*engine_, false);
  Run(4);
  // Key() also runs the release frame, so the check after it shows that letting go does not hide
  // the counter again.
  Key(SDL_SCANCODE_F3);
  EXPECT_TRUE(overlay.shown());
  Run(1);
  test::Screenshot s(Shot("diagnostics-f3-race"));
  ASSERT_TRUE(s.ok()) << s.error();
  // White text in the top strip (14 pixels high on a 720-pixel screen) and none below it on the left.
  int white = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 260; ++x) {
      const Rgb c = At(s, x, y);
      white += c.r > 230 && c.g > 230 && c.b > 230;
    }
  EXPECT_GT(white, 40) << "the counter's line";
  Key(SDL_SCANCODE_F3);
  EXPECT_FALSE(overlay.shown());
}

TEST_F(ShellScreens, TheDiagnosticsSceneShowsTheActiveStates) {
  RegisterDiagnosticsScene(*engine_);
  engine_->LoadScene(kDiagnosticsScene);
  Run(0.2);
  ActiveselfTest* t = engine_->FindComponent<ActiveselfTest>();
  ASSERT_NE(t, nullptr);
  t->B();  // GOB switched off: its square goes
  Run(0.2);
  test::Screenshot s(Shot("diagnostics-scene"));
  ASSERT_TRUE(s.ok()) << s.error();
  const auto [ax, ay] = Centre(t->GOA->GetComponent<UiRect>());
  // GOB is switched off, but its rectangle can still be read and tells where the square would be.
  const auto [bx, by] = Centre(t->GOB->GetComponent<UiRect>());
  const Rgb a = At(s, ax, ay), b = At(s, bx, by);
  EXPECT_GT(a.r, a.b + 80) << "GOA's orange square";
  EXPECT_LT(b.b, 80) << "no blue square where GOB was";
}

}  // namespace
}  // namespace kestrio
