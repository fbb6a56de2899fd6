// The HUD drawn over the race in a real window on a private X server: the
// objective banner, a running race, the pause menu, the crash overlay, the
// continue offer and the result screen, each saved as a PNG and checked
// where the HUD must have drawn. KESTRIO_SHOT_DIR keeps copies of the pictures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/MissionManager.h"
#include "data/UserExperienceManager.h"
#include "hud/HUDManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/VirtualDisplay.h"
#include "platform/Window.h"
#include "platform/ui/UiOverlay.h"
#include "sim/BikeController.h"
#include "flow/GameManager.h"
#include "scenes/PersistentObjects.h"
#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "support/GameWindow.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

// The probe offsets in the tests are pixels at this window size, and kH also turns UI heights into
// picture rows, so a change here moves the sampled points.
constexpr int kW = 1280, kH = 720;

struct Rgb {
  float r, g, b;
};

// Owns the decoded surface and frees it on destruction. A file that fails to load leaves surface_
// null, so check ok() before At, which dereferences it.
class Picture {
 public:
  explicit Picture(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return;
    // RGBA32 fixes the byte order as red, green, blue, alpha whatever format the PNG had; At
    // relies on this for its 4-byte step and p[0] to p[2].
    surface_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
  }
  ~Picture() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ok() const { return surface_ != nullptr; }
  // Averaged over a 5x5 block; origin top left.
  Rgb At(int x, int y) const {
    Rgb s{0, 0, 0};
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        // Clamping repeats border pixels, so there are still 25 samples to divide by: at x = 0,
        // the offsets -2, -1 and 0 all read column 0.
        const int px = std::clamp(x + dx, 0, surface_->w - 1), py = std::clamp(y + dy, 0, surface_->h - 1);
        // Rows are stepped by pitch, not width * 4, because SDL may pad them.
        const auto* p = static_cast<unsigned char*>(surface_->pixels) + py * surface_->pitch + px * 4;
        s.r += p[0] / 255.0f / 25;
        s.g += p[1] / 255.0f / 25;
        s.b += p[2] / 255.0f / 25;
      }
    return s;
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

// The navy of the HUD's panels.
bool IsPanel(const Rgb& c) { return c.b > c.r + 0.05f && c.r < 0.35f && c.b < 0.6f; }

class HudScreens : public test::GameWindowTest<> {
 protected:
  void SetUp() override {
    EngineConfig config;
    config.seed = 11;
    config.paced = false;  // the settings manager sets a 60 fps cap: frames here need not wait for it
    OpenWindow(config, kW, kH, "HUD screenshots");
    if (!opened()) return;
    engine_->device().targetFrameRate = 0;
  }

  void Start(Options opts) {
    // The bike is ridden without input, so the tests only have to let time pass.
    opts.autopilot = true;
    ASSERT_EQ(StartHeadlessRace(opts, *engine_), 0);
  }
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame: 0.7 s gives 42 frames, and RunUntil's 1/60 s gives
    // exactly one. This is game time, not wall time.
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) {
      window_->PumpEvents();
      overlay_->Feed(window_->input(), window_->width(), window_->height());
      engine_->Step(1.0f / 60);
      window_->Present();
    }
  }
  // Runs until the race reaches a state (or the time runs out).
  bool RunUntil(Enums::GameState state, double maxSeconds) {
    // The state is tested before each frame, so a state already reached costs no time. A missing
    // manager just counts as not there yet.
    for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
      const GameManager* gm = GameManager::Instance();
      if (gm && gm->gameState == state) return true;
      Run(1.0 / 60);
    }
    return false;
  }
  std::string Shot(const std::string& name) {
    // Drawing is switched on for this single step, which also moves the game on by one frame.
    draw_ = true;
    window_->PumpEvents();
    engine_->Step(1.0f / 60);
    draw_ = false;
    const std::string path = dir_.File(name + ".png");
    // Saved before Present, after which the drawn frame need no longer be readable.
    EXPECT_TRUE(window_->SaveScreenshot(path));
    if (const char* keep = std::getenv("KESTRIO_SHOT_DIR")) window_->SaveScreenshot(std::string(keep) + "/" + name + ".png");
    window_->Present();
    return path;
  }
  // Window pixel of a widget's centre.
  static std::pair<int, int> Centre(const UiRect* r) {
    const UiBox b = r->ScreenRect();
    // UI boxes measure y upwards from the bottom, pictures downwards from the top: a centre at y =
    // 600 lands on row 120.
    return {static_cast<int>(b.center().x), kH - static_cast<int>(b.center().y)};
  }
  // The offsets are added after the flip, so a positive dy goes down the picture and -70 goes
  // above the centre.
  static Rgb ColourAt(const Picture& p, const UiRect* r, float dx = 0, float dy = 0) {
    auto [x, y] = Centre(r);
    return p.At(x + static_cast<int>(dx), y + static_cast<int>(dy));
  }

  HUDManager& hud() { return *HUDManager::Instance(); }

  test::TempDir dir_;
};

TEST_F(HudScreens, ACareerRaceFromBannerToResult) {
  Options opts;
  opts.race = 1;
  Start(opts);
  Run(1.0);
  {
    Picture p(Shot("hud-banner"));
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(IsPanel(ColourAt(p, hud().race.objectiveRect, 0, -70)));
  }
  Run(13);
  {
    Picture p(Shot("hud-race"));
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(IsPanel(ColourAt(p, hud().race.missionObject, -200, 0)));
    EXPECT_TRUE(IsPanel(ColourAt(p, hud().race.clockObject->GetComponent<UiRect>(), 0, 38)));
  }
  hud().PauseGame(true);
  Run(0.7);
  {
    Picture p(Shot("hud-pause"));
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(IsPanel(ColourAt(p, hud().pause.pauseMenu.box, -220, 0)));
  }
  hud().PauseGame(false);
  // Resuming is confirmed first, so a race stuck in pause fails within 5 s instead of using up the
  // 120 s wait below.
  ASSERT_TRUE(RunUntil(Enums::GameState::Running, 5));
  ASSERT_TRUE(RunUntil(Enums::GameState::Completed, 120));
  Run(2);
  {
    Picture p(Shot("hud-result"));
    ASSERT_TRUE(p.ok());
    const Rgb badge = ColourAt(p, hud().result.status->gameObject().GetComponent<UiRect>(), -32, 26);
    EXPECT_GT(badge.g, badge.r + 0.1f) << "the green success badge";
  }
}

TEST_F(HudScreens, ACrashAndTheContinueOffer) {
  Options opts;
  opts.endless = true;
  Start(opts);
  Run(6);
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  // The crash is started directly, so the test does not depend on the autopilot hitting something.
  gm->bikeController->StartCrash();
  Run(0.5);
  {
    Picture p(Shot("hud-crash"));
    ASSERT_TRUE(p.ok());
  }
  ASSERT_TRUE(RunUntil(Enums::GameState::Continue, 6));
  Run(1.5);
  {
    Picture p(Shot("hud-continue"));
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(IsPanel(ColourAt(p, hud().pause.ads.box, -220, 0)));
  }
  EXPECT_EQ(gm->gameState, Enums::GameState::Continue);  // a windowed race waits for the player
}

TEST_F(HudScreens, ACheckpointRaceOfAReturningPlayer) {
  // The managers are created ahead of Start so that the progress below can be set before the race
  // begins.
  CreateBaseManager(*engine_);
  engine_->Step(1.0f / 60);
  MissionManager& missions = *MissionManager::Instance();
  for (int i = 0; i < 4; ++i) missions.collection.mdata[static_cast<std::size_t>(i)].state = Enums::MissionState::Unlocked;
  UX& ux = UserExperienceManager::Instance()->ux;
  ux.accrt = ux.miss = ux.combo = true;
  Options opts;
  opts.race = 4;
  Start(opts);
  // The checkpoint widgets probed below belong to this mission type, so another type stops the
  // test here.
  ASSERT_EQ(GameManager::Instance()->missionData->type, Enums::MissionType::Checkpoint);
  Run(9);
  Picture p(Shot("hud-checkpoints"));
  ASSERT_TRUE(p.ok());
  EXPECT_TRUE(IsPanel(ColourAt(p, hud().race.checkpointObject, -300, 30)));
  EXPECT_GT(hud().race.fillImage->fillAmount, 0.0f);
  EXPECT_TRUE(hud().race._pause->activeInHierarchy());
}

}  // namespace
}  // namespace kestrio
