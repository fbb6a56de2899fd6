// Frame time of a full road scene at 1280x720 on an off-screen X server
// (Mesa's software rasteriser), measured next to a bare clear-and-swap of the
// same window in the same run; the ratio is what the scene costs.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchDisplay.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/Renderer.h"
#include "platform/Window.h"
#include "presentation/GhostBike.h"
#include "sim/GhostRider.h"

namespace kestrio {
namespace {

// Creates an object named after its model path and gives it a mesh. With a parent, `at` is an
// offset from that parent; without one it is a world position. The returned reference lets a
// caller chain a turn or hang children on it.
GameObject& Place(Engine& engine, const std::string& model, const Vec3& at, Color tint = {}, int layer = 0,
                  GameObject* parent = nullptr) {
  GameObject& o = engine.CreateObject(model, parent);
  o.AddComponent<MeshRenderer>(model, tint);
  if (parent) o.transform().SetLocalPosition(at);
  else o.transform().SetPosition(at);
  o.SetLayer(layer);
  return o;
}

// Everything is placed from loop indices with no random draw, so each run builds the same scene
// and timings stay comparable.
void BuildRoadScene(Engine& engine) {
  const char* kinds[] = {"sedan", "hatchback", "van", "pickup", "bus", "lorry", "suv", "taxi"};
  const char* scenery[] = {"trees", "pines", "house", "tower", "warehouse", "lamps", "billboard", "hill", "turbine", "barn"};
  for (int i = 0; i < 4; ++i) {
    // The four road pieces sit at z = -60, 0, 60 and 120. Scenery is taken from both ends of the
    // list, so no kind repeats: i = 0 puts "trees" at -60 and a turned "barn" at 0.
    float z = 60.0f * (i - 1);
    Place(engine, "models/road/road", {0, 0, z});
    Place(engine, std::string("models/scenery/") + scenery[i], {0, 0, z}, {}, 8);
    Place(engine, std::string("models/scenery/") + scenery[9 - i], {0, 0, z + 60}, {}, 9)
        .transform()
        .SetEulerAngles({0, 180, 0});
  }
  const float lanes[] = {-4.6875f, -1.5625f, 1.5625f, 4.6875f};
  // Stepping by 3 modulo 4 visits the lanes in the order 0, 3, 2, 1, so neighbours in the queue
  // never share a lane. The vehicles run from z = 10 to 171.5, each with its own tint.
  for (int i = 0; i < 20; ++i)
    Place(engine, std::string("models/vehicles/") + kinds[i % 8], {lanes[(i * 3) % 4], 0, 10.0f + 8.5f * i},
          Color(0.3f + 0.03f * i, 0.45f, 0.8f - 0.03f * i));
  for (int i = 0; i < 10; ++i) Place(engine, "models/coin", {1.5625f, 0, 18.0f + 3 * i});
  GameObject& bike = Place(engine, "models/bikes/bike_5_body", {0, 0, 0});
  Place(engine, "models/bikes/bike_5_bar", {0, 1.0f, 0.55f}, {}, 0, &bike);
  auto& fx = bike.AddComponent<ParticleEffect>();
  fx.startSpeed = 150;
  fx.emissionRate = 50;
  GameObject& cam = engine.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<Camera>();
  camera.fieldOfView = 60;
  cam.transform().SetPosition({0, 2.2f, -5});
  cam.transform().SetEulerAngles({8, 0, 0});
}

// Takes a copy because nth_element reorders its input, and the caller's samples stay in frame
// order. An even count gives the upper middle value: of 4 samples, the third smallest.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_RoadSceneFrame(benchmark::State& state) {
  log::SetStderr(false);
  // Declared before the engine and window so that it is destroyed after them; the X server must
  // outlive the window opened on it.
  VirtualDisplay display;
  if (!StartBenchDisplay(state, display)) return;
  EngineConfig config;
  config.headless = false;
  Engine engine(config);
  WindowConfig wc;
  wc.vsync = false;
  wc.msaaSamples = static_cast<int>(state.range(0));
  Window window(engine, wc);
  if (!window.ok()) {
    state.SkipWithError(window.error().c_str());
    return;
  }
  engine.device().targetFrameRate = 0;  // no cap: measure the work
  BuildRoadScene(engine);
  if (state.range(1)) {
    // A best run riding alongside, a lane over and just ahead, as a race shows it.
    GameObject& ghost = engine.CreateObject("Ghost");
    ghost.AddComponent<GhostRider>(std::vector<ReplayPose>{{1.5625f, 3}});
    ghost.AddComponent<GhostBike>("models/bikes/bike_5_body", "models/bikes/bike_5_bar", Vec3(0, 1.0f, 0.55f));
  }
  // These frames run before timing starts, which keeps one-off first-frame work out of the
  // samples.
  for (int i = 0; i < 10; ++i) window.RunFrame();

  using Clock = std::chrono::steady_clock;
  std::vector<double> scene, bare;
  // Room for more than the 150 registered iterations, so no push_back reallocates during the run.
  scene.reserve(1024);
  bare.reserve(1024);
  const Color clear{0.5f, 0.6f, 0.7f, 1};
  for (auto _ : state) {
    auto t0 = Clock::now();
    window.PumpEvents();
    engine.Step(1.0f / 60);
    window.Present();
    // glFinish blocks until the queued GL work is done. Without it t1 could be taken too early,
    // and leftover scene work would be charged to the bare frame.
    glFinish();
    auto t1 = Clock::now();
    window.renderer().Clear(window.width(), window.height(), clear);
    window.Present();
    glFinish();
    auto t2 = Clock::now();
    double s = std::chrono::duration<double>(t1 - t0).count();
    scene.push_back(s);
    bare.push_back(std::chrono::duration<double>(t2 - t1).count());
    // Only the scene's share is reported as iteration time; the bare frame in the same pass goes
    // into the counters alone.
    state.SetIterationTime(s);
  }
  const double sceneMs = Median(scene) * 1000, bareMs = Median(bare) * 1000;
  state.counters["scene_ms"] = sceneMs;
  state.counters["bare_ms"] = bareMs;
  // A scene of 12 ms over a bare frame of 3 ms gives 4; a zero bare median gives 0 instead of a
  // division by zero.
  state.counters["ratio"] = bareMs > 0 ? sceneMs / bareMs : 0;
  state.counters["draw_calls"] = window.renderer().stats().drawCalls;
  state.counters["instances"] = window.renderer().stats().instances;
  state.counters["triangles"] = static_cast<double>(window.renderer().stats().triangles);
}
// The arguments: the multisample count (4 is the window's default), and 1
// with a ghost riding along (its see-through pass over the same scene).
BENCHMARK(BM_RoadSceneFrame)
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrio
