#pragma once
// Draws every active object's visible MeshRenderer from the main camera with
// OpenGL ES 3.0: one instanced draw per mesh, a sky gradient pass, distance
// fog into the horizon colour, and speed-line particles. Needs a current GL
// context (the window makes one); headless runs create no renderer.
#include <memory>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace kestrio {

class Engine;
class Camera;

// A recolouring of scenery on one render layer: foliage-green vertex colours
// are pulled toward `foliage` (by `foliageAmount`), then everything on the
// layer is multiplied by `multiplier`.
struct SceneryScheme {
  Color foliage{0.30f, 0.56f, 0.20f, 1};
  float foliageAmount = 0;
  Color multiplier{1, 1, 1, 1};
};

struct LightSettings {
  Vec3 direction{-0.45f, -0.75f, 0.5f};  // the way the sunlight travels
  Color color{1.0f, 0.96f, 0.88f, 1};
  Color ambientSky{0.52f, 0.58f, 0.68f, 1};
  Color ambientGround{0.32f, 0.30f, 0.26f, 1};
  float specular = 0.25f;
  float rim = 0.12f;
  // Exp-squared fog beyond fogStart; the defaults hide the far end of the
  // streamed road (150 m and more ahead) in the horizon colour.
  float fogStart = 30;
  float fogDensity = 0.013f;
};

// What a frame is seen through; Render(engine) fills it from the main camera.
struct CameraView {
  Mat4 view{1.0f};        // world to right-handed view space looking down -z
  float fieldOfView = 60;  // vertical degrees
  float nearClip = 0.3f, farClip = 1000;
  Color skyTop{0.24f, 0.47f, 0.82f, 1};
  Color skyHorizon{0.78f, 0.86f, 0.93f, 1};  // also the fog colour
  Color clear{0.78f, 0.86f, 0.93f, 1};
  bool drawSky = true;
};

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;   // objects drawn (after culling)
  int culled = 0;      // objects outside the view
  int particles = 0;
  long triangles = 0;
};

class Renderer {
 public:
  using Stats = RenderStats;

  Renderer();  // compiles shaders on the current GL context; check ok()
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool ok() const;
  const std::string& error() const;

  // Draws one frame of the engine's scene into the current framebuffer.
  void Render(Engine& engine, int width, int height);
  // The same frame built by hand (previews, tools): BeginScene, any number
  // of Submit, EndScene. Meshes are looked up once by path with MeshId.
  void BeginScene(const CameraView& view, int width, int height);
  int MeshId(std::string_view modelPath);  // -1 when it cannot be loaded (logged once)
  // The tint repaints the model's light neutral colours (its paint) unless
  // tintAll, when it multiplies every colour.
  void Submit(int meshId, const Mat4& model, const Color& tint = {}, int layer = 0, bool tintAll = false);
  void SubmitStreak(int meshId, const Mat4& model, const Color& tint);  // blended, unlit, no depth write
  void EndScene();

  // Clears colour and depth only (the bare frame the benchmark compares with).
  void Clear(int width, int height, const Color& color);

  const RenderStats& stats() const;  // of the last Render
  LightSettings& light();

  // Scenery colour schemes by render layer (0..31). Defaults: layer 8 the
  // summer greens, layer 9 the autumn evening palette.
  void SetLayerScheme(int layer, const SceneryScheme& scheme);
  void ClearLayerScheme(int layer);
  static SceneryScheme SummerScheme();
  static SceneryScheme AutumnScheme();

  // Loads a model now rather than on its first draw; false if it cannot be loaded.
  bool Preload(std::string_view modelPath);
  // Loads every .mdl under a folder of the asset roots ("models"), so no
  // model is read from disk in the middle of a race. Returns how many loaded.
  int PreloadFolder(std::string_view folder);

  // Reads back the current framebuffer (after drawing, before the swap) and
  // writes a PNG, rows flipped to top-first. False on failure, logged.
  bool SaveScreenshot(const std::string& path, int width, int height);

  struct Impl;

 private:
  void LeaveState();
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrio
