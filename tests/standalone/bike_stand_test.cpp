// The garage's turning stand: switching bikes allocates nothing (headless and
// drawn), and on an off-screen X server the bike stands on its plinth, lit,
// with a canvas drawn over the view. Global operator new is counted, so this
// test has a process of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "data/BikeManager.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/VirtualDisplay.h"
#include "platform/Window.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiOverlay.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"
#include "scenes/BikeStand.h"
#include "scenes/PersistentObjects.h"
#include "support/AllocationCounter.h"
#include "support/DisplayEnvironment.h"
#include "support/GameWindow.h"
#include "support/GameStart.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

constexpr int kW = 1280, kH = 720;

[[maybe_unused]] ::testing::Environment* const gEnv = test::AddDisplayEnvironment(kW, kH);

TEST(BikeStandFrames, SwitchingBikesAllocatesNothing) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  test::GameStart game(*store);
  BikeStand& stand = *CreateBikeStand(game.engine()).GetComponent<BikeStand>();
  for (int i = 0; i < 10; ++i) game.Frame();
  test::StartCountingAllocations();
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < stand.bikeCount(); ++i) {
      stand.Show(i);
      game.Frame();
    }
  stand.Show(-1);
  game.Frame();
  EXPECT_EQ(test::StopCountingAllocations(), 0);
}

struct Rgb {
  float r, g, b;
};

// Averaged over a 5x5 block.
Rgb At(const test::Screenshot& s, int x, int y) {
  Rgb sum{0, 0, 0};
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const unsigned char* p = s.Pixel(x + dx, y + dy);
      sum.r += p[0] / 255.0f / 25;
      sum.g += p[1] / 255.0f / 25;
      sum.b += p[2] / 255.0f / 25;
    }
  return sum;
}

class BikeStandWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetStderr(false);
    if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: stand screenshots skipped";
    ASSERT_NE(test::SharedDisplay(), nullptr);
    store_ = KeyValueStore::Open(":memory:");
    EngineConfig config;
    config.headless = false;
    engine_ = std::make_unique<Engine>(config);
    engine_->SetStore(store_.get());
    CreateBaseManager(*engine_, test::ShippedCatalogue());
    WindowConfig wc;
    wc.width = kW;
    wc.height = kH;
    wc.vsync = false;
    wc.hidden = true;
    test::OpenGameWindow(*engine_, wc, window_, overlay_);
    ASSERT_TRUE(window_->ok()) << window_->error();
    engine_->device().targetFrameRate = 0;
  }
  void TearDown() override {
    test::CloseGameWindow(window_, overlay_);
    if (engine_) engine_->Quit();
    engine_.reset();
  }
  std::string Shot(const std::string& name) {
    window_->PumpEvents();
    engine_->Step(1.0f / 60);
    const std::string path = dir_.File(name + ".png");
    EXPECT_TRUE(window_->SaveScreenshot(path));
    if (const char* keep = std::getenv("KESTRIO_SHOT_DIR")) window_->SaveScreenshot(std::string(keep) + "/" + name + ".png");
    window_->Present();
    return path;
  }
  // Window pixel of a point on the stand.
  std::pair<int, int> PixelOf(const Vec3& world) const {
    const Camera* cam = Camera::Main(*engine_);
    Vec3 v = cam->WorldToViewport(world, static_cast<float>(kW) / kH);
    return {static_cast<int>(v.x * kW), static_cast<int>((1 - v.y) * kH)};
  }

  test::TempDir dir_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<UiOverlay> overlay_;
};

TEST_F(BikeStandWindow, TheBikeStandsLitOnItsPlinthUnderTheMenu) {
  BikeStand& stand = *CreateBikeStand(*engine_).GetComponent<BikeStand>();
  // A panel over the right third, as the garage's figures will be.
  UiCanvas& canvas = CreateUiCanvas(*engine_, "Canvas", 1);
  UiRect& panel = CreateUiObject(*engine_, "panel", &canvas.gameObject());
  panel.anchorMin = panel.anchorMax = {1, 0.5f};
  panel.pivot = {1, 0.5f};
  panel.size = {560, 900};
  panel.SetAnchoredPosition({-40, 0});
  panel.gameObject().AddComponent<UiImage>(UiSpriteNamed("panel"));

  test::Screenshot first(Shot("bike_stand_0"));
  ASSERT_TRUE(first.ok());
  // The backdrop above the bike, the rider's body, the plinth's lit rim in front.
  const Rgb back = At(first, kW / 2, 40);
  auto [bx, by] = PixelOf(Vec3(0, 0.85f, 0));
  const Rgb body = At(first, bx, by);
  EXPECT_LT(back.r + back.g + back.b, 1.2f) << "a dim garage backdrop";
  EXPECT_GT(std::abs(body.r - back.r) + std::abs(body.g - back.g) + std::abs(body.b - back.b), 0.1f)
      << "the bike covers the middle of the view";
  auto [rx, ry] = PixelOf(Vec3(0, -0.015f, 1.78f));
  const Rgb rim = At(first, rx, ry);
  EXPECT_GT(rim.r, rim.b + 0.2f) << "the amber rim of the plinth";
  // The panel is drawn over the 3D view.
  const Rgb over = At(first, kW - 40 - 140, kH / 2);
  const Rgb without = At(first, kW / 2 - 200, kH / 4);
  EXPECT_GT(over.b, over.r + 0.05f) << "the navy panel";
  EXPECT_GT(std::abs(over.b - without.b) + std::abs(over.r - without.r), 0.05f);

  // Another bike, another look, at the same spot; then a second of turning.
  stand.Show(7);
  test::Screenshot other(Shot("bike_stand_7"));
  ASSERT_TRUE(other.ok());
  long changed = 0;
  for (int y = kH / 4; y < kH * 3 / 4; y += 4)
    for (int x = kW / 3; x < kW * 2 / 3; x += 4)
      if (first.Rgb(x, y) != other.Rgb(x, y)) ++changed;
  EXPECT_GT(changed, 400) << "the shown bike changed";
  for (int i = 0; i < 90; ++i) window_->RunFrame();
  Shot("bike_stand_7_turned");

  // Switching while drawing: every model was loaded with the window, so nothing new.
  for (int i = 0; i < 20; ++i) window_->RunFrame();
  test::StartCountingAllocations();
  for (int i = 0; i < stand.bikeCount(); ++i) {
    stand.Show(i);
    window_->RunFrame();
  }
  EXPECT_EQ(test::StopCountingAllocations(), 0);
}

}  // namespace
}  // namespace kestrio
