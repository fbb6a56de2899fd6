// A steady HUD frame (layout, touches, texts, fills, tweens, the drawing's
// vertex building) must not touch the heap. Global operator new is counted,
// so this test has a process of its own.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Engine.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiRenderer.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTween.h"
#include "support/AllocationCounter.h"

namespace kestrio {
namespace {

// A small HUD with a clock, pedal button, popup and scroll view is built once, then the same frame
// lambda runs 240 times: 120 frames to let buffers grow, 120 with allocations counted. Each frame
// changes widgets and sends input first, then steps the engine and builds the batch. Work added to
// the frame belongs inside the lambda, so that the warm-up meets it before the count.
TEST(UiFrame, SteadyHudFrameDoesNotAllocate) {
  Engine engine;
  UiEventSystem events(engine);
  UiRenderer renderer;  // no GL context: builds the batch, draws nothing
  UiCanvas& canvas = CreateUiCanvas(engine, "Canvas", 1);
  GameObject& root = canvas.gameObject();

  UiRect& clockRect = CreateUiObject(engine, "clock", &root);
  auto& clockFill = clockRect.gameObject().AddComponent<UiImage>(UiSpriteNamed("ring"));
  clockFill.SetFill(UiFillMethod::Radial360, UiFillOrigin::Top, 1);
  UiRect& timeRect = CreateUiObject(engine, "time", &root);
  auto& time = timeRect.gameObject().AddComponent<UiText>();
  UiRect& gasRect = CreateUiObject(engine, "gas", &root);
  gasRect.size = {200, 300};
  gasRect.gameObject().AddComponent<UiImage>(UiSpriteNamed("pedal_accelerator"));
  auto& gas = gasRect.gameObject().AddComponent<UiButton>();
  // Up on press, down on release: zero at the end means no press was left without its release.
  int held = 0;
  gas.onPressed.Add([&] { ++held; });
  gas.onReleased.Add([&] { --held; });
  UiRect& popup = CreateUiObject(engine, "popup", &root);
  auto& layer = popup.gameObject().AddComponent<UiLayer>();
  UiRect& box = CreateUiObject(engine, "box", &popup.gameObject());
  box.gameObject().AddComponent<UiImage>(UiSpriteNamed("panel")).mode = UiImageMode::NineSlice;
  UiRect& view = CreateUiObject(engine, "view", &root);
  auto& scroll = view.gameObject().AddComponent<UiScrollView>();
  UiRect& content = CreateUiObject(engine, "content", &view.gameObject());
  content.size = {600, 100};
  scroll.content = &content;

  char buf[32];
  auto frame = [&](int i) {
    // Runs from 60 down to 59.02 in steps of 0.02, then starts again: the fill changes each frame,
    // the text only between "60" and "59".
    float left = 60.0f - static_cast<float>(i % 50) * 0.02f;
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(left));
    time.SetText(buf);
    clockFill.SetFillAmount(left / 60.0f);
    // A new 0.1 s tween starts each frame, well before the previous one's six frames are over.
    UiTween::Color(time, i % 2 ? Color{1, 0, 0, 1} : Color{1, 1, 1, 1}, 0.1f).SetEase(Ease::Linear);
    events.PointerDown(3, 960, 540);
    events.PointerMove(3, 965, 540);
    events.PointerUp(3, 965, 540);
    UiLabel::Draw(engine, 0, 0, "16.7 ms", 14);
    // Shows at 0, 60, 120 and 180 and hides at 30, 90, 150 and 210, so the warm-up and the counted
    // stretch each have two of both.
    if (i % 60 == 0) UiTween::ShowPanel(layer, box);
    if (i % 60 == 30) UiTween::HidePanel(layer, box);
    engine.Step(1 / 60.0f);
    renderer.Draw(engine, 1920, 1080);
  };
  for (int i = 0; i < 120; ++i) frame(i);  // warm-up: buffers and glyphs grow once
  test::StartCountingAllocations();
  for (int i = 120; i < 240; ++i) frame(i);
  EXPECT_EQ(test::StopCountingAllocations(), 0);
  // Without vertices the zero above would say nothing about the drawing.
  EXPECT_GT(renderer.stats().vertices, 0);
  EXPECT_EQ(held, 0);
}

}  // namespace
}  // namespace kestrio
