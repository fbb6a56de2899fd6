// Draws widgets through GLES 3 on a private X server and reads the pixels back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiFont.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiRenderer.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "support/DisplayEnvironment.h"

namespace kestrio {
namespace {

constexpr int kW = 640, kH = 360;

[[maybe_unused]] ::testing::Environment* const gEnv = test::AddDisplayEnvironment(1024, 768);

struct Rgba {
  int r, g, b, a;
};

class UiRender : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(test::SharedDisplay(), nullptr) << "could not start Xvfb";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow("ui", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    SDL_GL_MakeCurrent(window_, context_);
  }
  static void TearDownTestSuite() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void SetUp() override {
    ASSERT_TRUE(renderer_.Init());
    engine_.device().screenWidth = kW;
    engine_.device().screenHeight = kH;
    canvas_ = &CreateUiCanvas(engine_, "Canvas", 1);  // 1080 canvas units high: scale 1/3
  }
  void TearDown() override { renderer_.Shutdown(); }

  // Widget in canvas units around the canvas centre.
  UiImage& Block(GameObject& parent, Vec2 pos, Vec2 size, Color c, const UiSprite* sprite = nullptr) {
    UiRect& r = CreateUiObject(engine_, "block", &parent);
    r.size = size;
    r.SetAnchoredPosition(pos);
    auto& img = r.gameObject().AddComponent<UiImage>(sprite);
    img.color = c;
    return img;
  }
  void Frame() {
    glViewport(0, 0, kW, kH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer_.Draw(engine_, kW, kH);
    glFinish();
    pixels_.assign(static_cast<std::size_t>(kW) * kH * 4, 0);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  }
  // Pixel at window coordinates (origin top left).
  Rgba At(int x, int y) const {
    int row = kH - 1 - y;
    const uint8_t* p = pixels_.data() + (static_cast<std::size_t>(row) * kW + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // Window pixel of a canvas point relative to the centre (canvas units, y up).
  Rgba AtCanvas(Vec2 p) const {
    float k = canvas_->scaleFactor();
    return At(static_cast<int>(kW / 2 + p.x * k), static_cast<int>(kH / 2 - p.y * k));
  }

  static SDL_Window* window_;
  static SDL_GLContext context_;
  Engine engine_;
  UiCanvas* canvas_ = nullptr;
  UiRenderer renderer_;
  std::vector<uint8_t> pixels_;
};

SDL_Window* UiRender::window_ = nullptr;
SDL_GLContext UiRender::context_ = nullptr;

void ExpectNear(Rgba got, Rgba want, int tol = 6) {
  EXPECT_NEAR(got.r, want.r, tol);
  EXPECT_NEAR(got.g, want.g, tol);
  EXPECT_NEAR(got.b, want.b, tol);
}

TEST_F(UiRender, BlocksLandWhereLaidOutInDrawOrderWithGroupOpacity) {
  GameObject& root = canvas_->gameObject();
  Block(root, {-600, 0}, {300, 300}, {1, 0, 0, 1});
  Block(root, {600, 0}, {300, 300}, {0, 0, 1, 1});
  // A half-opaque layer with a white block over the blue one.
  UiRect& group = CreateUiObject(engine_, "group", &root);
  group.Stretch();
  group.gameObject().AddComponent<UiLayer>().alpha = 0.5f;
  Block(group.gameObject(), {600, 0}, {150, 150}, {1, 1, 1, 1});
  // Draw order: a later sibling covers an earlier one...
  Block(root, {0, 300}, {200, 200}, {0, 1, 0, 1});
  Block(root, {0, 300}, {100, 100}, {1, 1, 0, 1});
  // ...unless a layer sorts the earlier one above.
  UiImage& lifted = Block(root, {0, -300}, {100, 100}, {1, 0, 1, 1});
  lifted.gameObject().AddComponent<UiLayer>().SetSortOrder(3);
  Block(root, {0, -300}, {200, 200}, {0, 1, 1, 1});
  Frame();

  ExpectNear(AtCanvas({-600, 0}), {255, 0, 0, 255});
  ExpectNear(AtCanvas({-600, 200}), {0, 0, 0, 255});  // outside the red block
  ExpectNear(AtCanvas({730, 0}), {0, 0, 255, 255});
  ExpectNear(AtCanvas({600, 0}), {128, 128, 255, 255}, 8);  // white at half over blue
  ExpectNear(AtCanvas({0, 300}), {255, 255, 0, 255});
  ExpectNear(AtCanvas({80, 300}), {0, 255, 0, 255});
  ExpectNear(AtCanvas({0, -300}), {255, 0, 255, 255});
  ExpectNear(AtCanvas({80, -300}), {0, 255, 255, 255});
  // One batch for everything but the lifted layer's break in the order.
  EXPECT_LE(renderer_.stats().drawCalls, 2);
}

TEST_F(UiRender, SpritesTextAndRadialFill) {
  GameObject& root = canvas_->gameObject();
  const UiSprite* coin = UiSpriteNamed("coin");
  ASSERT_NE(coin, nullptr);
  Block(root, {-600, 200}, {300, 300}, {1, 1, 1, 1}, coin);
  UiImage& fill = Block(root, {600, 200}, {300, 300}, {1, 1, 1, 1});
  fill.SetFill(UiFillMethod::Radial360, UiFillOrigin::Top, 0.25f);  // upper-right quarter
  UiRect& label = CreateUiObject(engine_, "label", &root);
  label.size = {900, 300};
  label.SetAnchoredPosition({0, -250});
  auto& text = label.gameObject().AddComponent<UiText>();
  text.fontSize = 240;
  text.SetText("8888");
  text.color = {1, 1, 1, 1};
  UiLabel::Draw(engine_, 4, 4, "12.5 ms", 16, {0, 1, 0, 1});
  Frame();

  Rgba c = AtCanvas({-600, 200});  // the coin's gold centre
  EXPECT_GT(c.r, 150);
  EXPECT_GT(c.g, 90);
  EXPECT_LT(c.b, 120);
  ExpectNear(AtCanvas({-600 + 149, 200 + 149}), {0, 0, 0, 255}, 20);  // transparent corner

  ExpectNear(AtCanvas({675, 275}), {255, 255, 255, 255});
  ExpectNear(AtCanvas({525, 275}), {0, 0, 0, 255});
  ExpectNear(AtCanvas({525, 125}), {0, 0, 0, 255});
  ExpectNear(AtCanvas({675, 125}), {0, 0, 0, 255});

  // The digits leave lit pixels inside their box and none just outside it.
  float k = canvas_->scaleFactor();
  int x0 = static_cast<int>(kW / 2 - 450 * k), x1 = static_cast<int>(kW / 2 + 450 * k);
  int y0 = static_cast<int>(kH / 2 + 100 * k), y1 = static_cast<int>(kH / 2 + 400 * k);
  int lit = 0, outside = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) lit += At(x, y).r > 128;
  for (int x = 0; x < kW; ++x) outside += At(x, y1 + 2).r > 128;
  EXPECT_GT(lit, 500);
  EXPECT_EQ(outside, 0);
  // The diagnostics label in the top-left corner.
  int green = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) green += At(x, y).g > 128 && At(x, y).r < 80;
  EXPECT_GT(green, 20);
}

TEST_F(UiRender, ScrollViewClipsItsContent) {
  GameObject& root = canvas_->gameObject();
  UiRect& view = CreateUiObject(engine_, "view", &root);
  view.size = {600, 300};
  auto& scroll = view.gameObject().AddComponent<UiScrollView>();
  UiRect& content = CreateUiObject(engine_, "content", &view.gameObject());
  content.size = {1800, 300};
  content.anchorMin = content.anchorMax = content.pivot = {0, 0.5f};
  content.anchorMax = {0, 0.5f};
  scroll.content = &content;
  auto& img = content.gameObject().AddComponent<UiImage>();
  img.color = {0, 1, 0, 1};
  Frame();
  ExpectNear(AtCanvas({0, 0}), {0, 255, 0, 255});
  ExpectNear(AtCanvas({400, 0}), {0, 0, 0, 255});  // content beyond the view is cut
  scroll.SetHorizontalNormalizedPosition(1);
  Frame();
  ExpectNear(AtCanvas({250, 0}), {0, 255, 0, 255});
  ExpectNear(AtCanvas({-400, 0}), {0, 0, 0, 255});
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

// A text shown for the first time, or changed to digits it never showed,
// makes no glyph and uploads nothing: its font and size were rasterized
// when its canvas was first drawn, hidden texts included.
TEST_F(UiRender, TextsAreRasterizedWhenTheirCanvasFirstDrawsAndOnlyChangedRowsUpload) {
  GameObject& root = canvas_->gameObject();
  auto text = [&](const char* s, float size, bool shown) -> UiText& {
    UiRect& r = CreateUiObject(engine_, "label", &root);
    r.size = {900, 200};
    UiText& t = r.gameObject().AddComponent<UiText>();
    t.SetText(s);
    t.fontSize = size;
    r.gameObject().SetActive(shown);
    return t;
  };
  UiText& score = text("SCORE 0", 97, true);
  UiText& popup = text("NEAR MISS", 200, false);  // a size (glyph bucket) of its own
  Frame();
  const uint64_t made = UiFont::rasterizations();
  const int uploads = renderer_.glyphUploads();
  for (const char* s : {"SCORE 12345", "SCORE 67890", "SCORE 9+9=18"}) {
    score.SetText(s);
    Frame();
  }
  popup.gameObject().SetActive(true);
  popup.SetText("NEAR MISS x3");
  Frame();
  EXPECT_EQ(UiFont::rasterizations(), made);
  EXPECT_EQ(renderer_.glyphUploads(), uploads);
  int lit = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) lit += At(x, y).r > 128;
  EXPECT_GT(lit, 200) << "the texts are drawn";

  // A new face makes glyphs; the upload carries their rows, not the atlas.
  text("Other", 97, true).font = UiFont::Regular();
  Frame();
  EXPECT_GT(UiFont::rasterizations(), made);
  EXPECT_EQ(renderer_.glyphUploads(), uploads + 1);
  EXPECT_LT(renderer_.glyphRowsUploaded(), 2048 * (uploads + 1));
}

}  // namespace
}  // namespace kestrio
