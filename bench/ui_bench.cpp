// CPU cost of the interface per frame: gathering the widget trees and building
// the batch (no GL context, so only the CPU side is measured), and a touch.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiRenderer.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiText.h"

namespace kestrio {
namespace {

// A HUD-like canvas: `n` widgets, a third of them texts, the rest images and buttons.
void BuildHud(Engine& engine, int n) {
  UiCanvas& canvas = CreateUiCanvas(engine, "Canvas", 1);
  const UiSprite* sprites[] = {UiSpriteNamed("coin"), UiSpriteNamed("clock_normal"), UiSpriteNamed("pause")};
  for (int i = 0; i < n; ++i) {
    UiRect& r = CreateUiObject(engine, "w", &canvas.gameObject());
    r.size = {120, 60};
    r.SetAnchoredPosition({static_cast<float>((i * 137) % 1800 - 900), static_cast<float>((i * 71) % 1000 - 500)});
    if (i % 3 == 0) {
      auto& t = r.gameObject().AddComponent<UiText>();
      t.fontSize = 32;
      t.SetText("1.25km remaining");
    } else {
      r.gameObject().AddComponent<UiImage>(sprites[i % 3]);
      if (i % 3 == 2) r.gameObject().AddComponent<UiButton>();
    }
  }
}

void BM_UiFrameBatch(benchmark::State& state) {
  log::SetStderr(false);
  Engine engine;
  BuildHud(engine, static_cast<int>(state.range(0)));
  UiRenderer renderer;
  renderer.Draw(engine, 1920, 1080);
  for (auto _ : state) {
    renderer.Draw(engine, 1920, 1080);
    benchmark::DoNotOptimize(renderer.stats().vertices);
  }
  state.counters["vertices"] = renderer.stats().vertices;
}
BENCHMARK(BM_UiFrameBatch)->Arg(50)->Arg(200);

void BM_UiTap(benchmark::State& state) {
  log::SetStderr(false);
  Engine engine;
  BuildHud(engine, static_cast<int>(state.range(0)));
  UiEventSystem events(engine);
  for (auto _ : state) {
    events.PointerDown(1, 960, 540);
    events.PointerUp(1, 960, 540);
  }
}
BENCHMARK(BM_UiTap)->Arg(200);

// A changing number each frame, as the HUD's clock: layout only, glyphs cached.
void BM_UiTextChange(benchmark::State& state) {
  UiText text;
  text.fontSize = 40;
  UiGeometry g;
  char buf[16];
  int i = 0;
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%d", 100 + (i++ % 900));
    text.SetText(buf);
    g.Clear();
    text.BuildGeometry({-100, -30, 200, 60}, 1, g);
  }
}
BENCHMARK(BM_UiTextChange);

}  // namespace
}  // namespace kestrio
