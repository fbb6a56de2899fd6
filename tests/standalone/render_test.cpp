// The window and renderer on an off-screen X server: pixels of a small road
// scene, draw-call grouping, scenery schemes, the view override, and the
// window's translation of SDL events into input, pause and quit.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/Model.h"
#include "platform/ParticleEffect.h"
#include "platform/Renderer.h"
#include "platform/VirtualDisplay.h"
#include "platform/Window.h"
#include "presentation/GhostBike.h"
#include "sim/GhostRider.h"
#include "support/AllocationCounter.h"
#include "support/DisplayEnvironment.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

// Initialised before main for the effect of the call; nothing reads the pointer. The tests count
// on 1280x720: fixed pixels such as the centre (640, 360) and the expected touch position are
// worked out from it.
[[maybe_unused]] ::testing::Environment* const gEnv = test::AddDisplayEnvironment(1280, 720);

struct Rgb {
  float r, g, b;
  // Sums the three channel differences, so a limit covers all channels together: three channels
  // each off by 0.03 are 0.09 apart and still pass a limit of 0.1.
  float DistanceTo(const Rgb& o) const { return std::fabs(r - o.r) + std::fabs(g - o.g) + std::fabs(b - o.b); }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// A screenshot read back through the PNG file, sampled as colours.
class Picture {
 public:
  // Check ok() before calling At(): the clamp there needs a picture at least one pixel wide and
  // high.
  explicit Picture(const std::string& path) : shot_(path) {}
  bool ok() const { return shot_.ok(); }
  int width() const { return shot_.width(); }
  int height() const { return shot_.height(); }
  // Averaged over a 5x5 block so edges and dithering do not decide.
  Rgb At(int x, int y) const {
    Rgb sum{0, 0, 0};
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        // Near a border the clamp repeats edge pixels, so 25 samples are always taken. At y = 0
        // the rows read are 0, 0, 0, 1 and 2.
        int px = std::clamp(x + dx, 0, shot_.width() - 1), py = std::clamp(y + dy, 0, shot_.height() - 1);
        const unsigned char* p = shot_.Pixel(px, py);
        sum.r += p[0] / 255.0f;
        sum.g += p[1] / 255.0f;
        sum.b += p[2] / 255.0f;
        ++n;
      }
    return {sum.r / n, sum.g / n, sum.b / n};
  }

 private:
  test::Screenshot shot_;
};

// Each test gets a fresh engine, window and camera. It places objects, calls Frame() to step and
// capture, then looks colours up by world point through the same camera that drew them, or reads
// the renderer's counts for that frame.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here keeps the test body from running, but TearDown still runs, with both pointers
    // null.
    if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: window and rendering tests skipped";
    ASSERT_NE(test::SharedDisplay(), nullptr);
    EngineConfig config;
    config.headless = false;
    engine = std::make_unique<Engine>(config);
    WindowConfig wc;
    wc.vsync = false;
    window = std::make_unique<Window>(*engine, wc);
    ASSERT_TRUE(window->ok()) << window->error();
    engine->device().targetFrameRate = 0;
    GameObject& camObject = engine->CreateObject("Main Camera");
    camObject.SetTag("MainCamera");
    camera = &camObject.AddComponent<Camera>();
    camObject.transform().SetPosition({0, 2.2f, -6});
    // The pitch tips the view down towards +z. From 2.2 above the road, 8 degrees meets the ground
    // about 15.7 ahead, near z = 9.7.
    camObject.transform().SetEulerAngles({8, 0, 0});
  }
  void TearDown() override {
    // The window was built on the engine, so it must go first.
    window.reset();
    engine.reset();
  }

  // The engine owns the new object; the reference serves for later changes. The layer matters for
  // scenery, where 8 and 9 select colour schemes.
  GameObject& Place(const std::string& model, const Vec3& at, Color tint = {}, int layer = 0) {
    GameObject& o = engine->CreateObject(model);
    o.AddComponent<MeshRenderer>(model, tint);
    o.transform().SetPosition(at);
    o.SetLayer(layer);
    return o;
  }
  void Road(int segments) {
    // Starts one segment behind the origin, so there is road under and behind the camera at z =
    // -6. Road(3) places pieces at z = -60, 0 and 60.
    for (int i = -1; i < segments - 1; ++i) Place("models/road/road", {0, 0, 60.0f * i});
  }
  // One frame as the app runs it, then the back buffer to a PNG.
  std::string Frame(const std::string& name) {
    window->PumpEvents();
    engine->Step(1.0f / 60);
    std::string path = dir.File(name + ".png");
    // Must come before Present: once the buffers are swapped, the back buffer's contents are
    // undefined.
    EXPECT_TRUE(window->SaveScreenshot(path));
    // Keeps a second copy for viewing when the variable is set. Frames that share a name, such as
    // "lod", go to the same file.
    if (const char* keep = std::getenv("KESTRIO_SHOT_DIR")) window->SaveScreenshot(std::string(keep) + "/" + name + ".png");
    window->Present();
    return path;
  }
  // Pixel (top-left origin) where a world point lands.
  std::pair<int, int> PixelOf(const Vec3& world) const {
    // Viewport coordinates run from 0 to 1 with y upwards, while picture rows count downwards,
    // hence the 1 - v.y. A viewport point (0.25, 0.75) becomes pixel (320, 180).
    Vec3 v = camera->WorldToViewport(world, static_cast<float>(window->width()) / static_cast<float>(window->height()));
    return {static_cast<int>(v.x * static_cast<float>(window->width())),
            static_cast<int>((1 - v.y) * static_cast<float>(window->height()))};
  }
  // Reads whatever surface is in front at that pixel, so the point has to be one the camera can
  // see, or the colour belongs to something nearer.
  Rgb ColourOf(const Picture& pic, const Vec3& world) const {
    auto [x, y] = PixelOf(world);
    return pic.At(x, y);
  }

  test::TempDir dir;
  // Declared before the window so that implicit destruction also takes the window first.
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Window> window;
  // Not owned: it points into the engine's "Main Camera" object and is dead once the engine is
  // reset.
  Camera* camera = nullptr;
};

bool IsRoadGrey(const Rgb& c) {
  // Nearly equal channels of middling brightness. (0.30, 0.32, 0.35) passes; paint whose red
  // exceeds its green by 0.25 cannot, so the grey and tint checks exclude each other.
  return std::fabs(c.r - c.g) < 0.06f && std::fabs(c.g - c.b) < 0.08f && c.r > 0.15f && c.r < 0.6f;
}

TEST_F(RenderTest, DrawsSkyRoadVehicleAndBike) {
  Road(3);
  GameObject& car = Place("models/vehicles/sedan", {-1.5625f, 0, 15}, Color(0.85f, 0.1f, 0.1f));
  GameObject& bike = Place("models/bikes/bike_1_body", {1.5625f, 0, 0});
  // The bar is a child of the bike, so its position is relative to the bike and it follows the
  // bike when that is moved or deactivated.
  GameObject& bar = engine->CreateObject("bar", &bike);
  bar.AddComponent<MeshRenderer>("models/bikes/bike_1_bar");
  bar.transform().SetLocalPosition({0, 1.0f, 0.55f});

  Picture pic(Frame("scene"));
  ASSERT_TRUE(pic.ok());
  EXPECT_EQ(pic.width(), 1280);
  EXPECT_EQ(pic.height(), 720);
  Rgb sky = pic.At(640, 8);
  EXPECT_GT(sky.b, 0.6f) << sky;
  EXPECT_GT(sky.b, sky.r + 0.1f) << "the top row is sky " << sky;
  Rgb road = ColourOf(pic, {-4.6f, 0, 6});
  EXPECT_TRUE(IsRoadGrey(road)) << road;
  Rgb paint = ColourOf(pic, {-1.5625f, 0.65f, 12.7f});  // the sedan's tail
  EXPECT_GT(paint.r, paint.g + 0.25f) << "tinted body " << paint;
  Rgb rider = ColourOf(pic, {1.5625f, 0.95f, -0.3f});
  // The rider's pixel may be grey, but not the same grey as the road, which would mean the bike
  // was not drawn.
  EXPECT_FALSE(IsRoadGrey(rider) && rider.DistanceTo(road) < 0.08f) << rider;
  // Three road pieces, the car, the bike and its bar.
  EXPECT_EQ(window->renderer().stats().instances, 6);

  // Hidden renderers and inactive objects draw nothing.
  car.GetComponent<MeshRenderer>()->visible = false;
  bike.SetActive(false);
  Picture empty(Frame("empty"));
  // With the car hidden, the pixel that showed its tail now looks through to the road behind.
  EXPECT_TRUE(IsRoadGrey(ColourOf(empty, {-1.5625f, 0.65f, 12.7f})));
  EXPECT_GT(ColourOf(empty, {1.5625f, 0.95f, -0.3f}).DistanceTo(rider), 0.1f);
  // Deactivating the bike takes its child bar along, so only the three road pieces are left.
  EXPECT_EQ(window->renderer().stats().instances, 3);
}

// At a resolution scale below 1 the 3D scene is drawn small and stretched over
// the whole window; the overlay still gets, and fills, the full-size window.
TEST_F(RenderTest, AScaledSceneIsStretchedOverTheWindowUnderAFullSizeOverlay) {
  Road(3);
  Place("models/vehicles/sedan", {-1.5625f, 0, 15}, Color(0.85f, 0.1f, 0.1f));
  // The scene size is the window's times the scale: 1280x720 at 0.75 gives 960x540.
  struct Case {
    float scale;
    int sceneW, sceneH;
  };
  for (const Case& c : {Case{0.75f, 960, 540}, Case{0.5f, 640, 360}, Case{1, 1280, 720}}) {
    // Closes the old window before the new one opens; assigning straight away would have both
    // alive at once. The placed objects live in the engine and carry over.
    window.reset();
    WindowConfig wc;
    wc.vsync = false;
    wc.msaaSamples = 0;
    wc.resolutionScale = c.scale;
    window = std::make_unique<Window>(*engine, wc);
    ASSERT_TRUE(window->ok()) << window->error();
    // Starting at zero makes the size checks below also prove that the overlay was called.
    int overlayW = 0, overlayH = 0;
    // A red square in the window's far corner, where a scene-sized target would not reach.
    window->SetOverlay([&](Engine&, int w, int h) {
      overlayW = w;
      overlayH = h;
      glEnable(GL_SCISSOR_TEST);
      // GL counts y from the bottom, so this is the top right corner: picture columns 1260 to 1279
      // and rows 0 to 19, sampled below at (1270, 9). The scissor also confines the clear, which
      // would otherwise paint the whole window red.
      glScissor(w - 20, h - 20, 20, 20);
      glClearColor(1, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      // Scissor state outlives the callback and would clip later drawing to the square.
      glDisable(GL_SCISSOR_TEST);
    });
    Picture pic(Frame("scaled"));
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(window->sceneWidth(), c.sceneW) << c.scale;
    EXPECT_EQ(window->sceneHeight(), c.sceneH) << c.scale;
    EXPECT_EQ(overlayW, 1280);
    EXPECT_EQ(overlayH, 720);
    EXPECT_EQ(pic.width(), 1280);
    EXPECT_EQ(pic.height(), 720);
    // The scene fills the window: sky over its top, road and car where the camera puts them.
    EXPECT_GT(pic.At(1200, 60).b, 0.6f) << c.scale << " " << pic.At(1200, 60);
    EXPECT_TRUE(IsRoadGrey(ColourOf(pic, {-4.6f, 0, 6}))) << c.scale << " " << ColourOf(pic, {-4.6f, 0, 6});
    const Rgb paint = ColourOf(pic, {-1.5625f, 0.65f, 12.7f});
    EXPECT_GT(paint.r, paint.g + 0.25f) << c.scale << " " << paint;
    const Rgb corner = pic.At(1270, 9);
    EXPECT_GT(corner.r, 0.9f) << c.scale << " " << corner;
    EXPECT_LT(corner.g, 0.1f) << c.scale << " " << corner;
    // The callback holds references to this iteration's overlayW and overlayH, so it must be
    // removed before they go out of scope.
    window->SetOverlay(nullptr);
  }
}

TEST_F(RenderTest, AFullRoadWithTrafficTakesAHandfulOfDrawCalls) {
  const char* kinds[] = {"sedan", "hatchback", "van", "pickup", "bus", "lorry", "suv", "taxi"};
  const char* scenery[] = {"trees", "pines", "house", "tower", "warehouse", "lamps", "billboard", "hill", "turbine", "barn"};
  Road(4);
  // A set, because the draw-call bound depends on how many different models there are, not on how
  // many copies are placed.
  std::set<std::string> models{"models/road/road"};
  for (int i = 0; i < 4; ++i) {
    float z = 60.0f * (i - 1);
    std::string right = std::string("models/scenery/") + scenery[i], left = std::string("models/scenery/") + scenery[i + 4];
    Place(right, {0, 0, z}, {}, 8);
    // The left-hand piece is the same model turned half round the segment's centre.
    GameObject& l = Place(left, {0, 0, z + 60}, {}, 9);
    // A half turn about an origin at z + 60 sends a local point (x, t) to (-x, z + 60 - t), so the
    // piece covers the same 60 units on the other side of the road.
    l.transform().SetEulerAngles({0, 180, 0});
    models.insert(right);
    models.insert(left);
  }
  const float lanes[] = {-4.6875f, -1.5625f, 1.5625f, 4.6875f};
  // Twenty vehicles share eight models but have twenty different tints, so the bound below holds
  // only if a tint does not split a group.
  for (int i = 0; i < 20; ++i) {
    std::string m = std::string("models/vehicles/") + kinds[i % 8];
    Place(m, {lanes[i % 4], 0, 12.0f + 9.0f * i}, Color(0.3f + 0.035f * i, 0.5f, 0.8f - 0.03f * i));
    models.insert(m);
  }
  for (int i = 0; i < 10; ++i) Place("models/coin", {1.5625f, 0, 20.0f + 3 * i});
  models.insert("models/coin");
  GameObject& bike = Place("models/bikes/bike_2_body", {0, 0, 0});
  models.insert("models/bikes/bike_2_body");
  auto& fx = bike.AddComponent<ParticleEffect>();
  fx.emissionRate = 50;
  // Particles are emitted at a rate, so some simulated time, here a sixth of a second, has to pass
  // before there are any to draw.
  for (int i = 0; i < 10; ++i) engine->Step(1.0f / 60);

  Frame("full_road");
  const RenderStats& s = window->renderer().stats();
  EXPECT_LT(s.drawCalls, 40);
  // One call per model in view (two when some are near and some beyond its
  // lod distance), one for the sky, one for the streaks.
  int meshes = 0;
  for (const std::string& m : models) {
    auto mesh = LoadModelAsset(m, nullptr);
    meshes += mesh && mesh->far ? 2 : 1;
  }
  // There are 19 different models: the road, eight scenery pieces, eight vehicles, the coin and
  // the bike.
  EXPECT_LE(s.drawCalls, meshes + 2);
  EXPECT_GT(s.particles, 0);
  // Road, scenery, vehicles, coins and bike: each placed object is either drawn or culled. The sky
  // and the particles are not counted as instances.
  EXPECT_EQ(s.instances + s.culled, 4 + 8 + 20 + 10 + 1);
  EXPECT_GT(s.culled, 0) << "segments behind the camera are culled";
}

// Beyond its lod distance (times the instance's scale) a model draws its far
// mesh; up close, the full one.
TEST_F(RenderTest, FarInstancesDrawTheSimplerMesh) {
  std::string err;
  auto sedan = LoadModelAsset("models/vehicles/sedan", &err);
  ASSERT_TRUE(sedan && sedan->far) << err;
  // Three indices make a triangle.
  const long full = static_cast<long>(sedan->indices.size() / 3), far = static_cast<long>(sedan->far->indices.size() / 3);
  struct Case {
    float z, scale;
    bool drawsFar;
  };
  // The camera is at z = -6; the sedan's lod distance is 40.
  const Case cases[] = {{10, 1, false}, {30, 1, false}, {70, 1, true}, {70, 2, false}, {150, 1, true}};
  GameObject& car = Place("models/vehicles/sedan", {1.5f, 0, 0});
  Frame("lod_none");
  car.SetActive(false);
  Frame("lod_empty");
  // Triangles the frame draws without the car, subtracted below so that only the car's mesh is
  // compared.
  const long empty = window->renderer().stats().triangles;
  car.SetActive(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    car.transform().SetPosition({1.5f, 0, c.z});
    car.transform().SetLocalScale(Vec3(c.scale));
    Frame("lod");
    // Rules out a culled car, which would add no triangles at all.
    EXPECT_EQ(window->renderer().stats().instances, 1);
    EXPECT_EQ(window->renderer().stats().triangles - empty, c.drawsFar ? far : full);
  }
}

TEST_F(RenderTest, ASteadyFrameAllocatesNothing) {
  Road(4);
  const char* kinds[] = {"sedan", "bus", "lorry", "taxi"};
  for (int i = 0; i < 12; ++i) Place(std::string("models/vehicles/") + kinds[i % 4], {-4.6875f + 3.125f * (i % 4), 0, 10.0f + 11 * i});
  GameObject& bike = Place("models/bikes/bike_3_body", {0, 0, 0});
  auto& fx = bike.AddComponent<ParticleEffect>();
  fx.emissionRate = 50;
  for (int i = 0; i < 30; ++i) window->RunFrame();  // meshes, buffers and pools reach their size
  test::StartCountingAllocations();
  for (int i = 0; i < 10; ++i) {
    fx.startSpeed = 100.0f + 10.0f * static_cast<float>(i);  // what the race does each frame
    bike.transform().SetPosition({0, 0, 0.5f * static_cast<float>(i)});
    // RunFrame rather than Frame(), whose path strings and screenshot would themselves allocate.
    window->RunFrame();
  }
  EXPECT_EQ(test::StopCountingAllocations(), 0);
}

TEST_F(RenderTest, SceneryLayersUseTheirColourSchemes) {
  // A broadleaf crown filling the middle of the view.
  camera->transform().SetPosition({19, 5, -4});
  camera->transform().SetEulerAngles({0, 0, 0});
  auto crownColour = [&](int layer, const char* name) {
    GameObject& trees = Place("models/scenery/trees", {0, 0, 0}, {}, layer);
    Picture pic(Frame(name));
    // Removes the trees so they do not show in the next picture; the zero step runs the engine
    // without advancing time.
    engine->Destroy(trees);
    engine->Step(0);
    return pic.At(640, 360);
  };
  Rgb plain = crownColour(0, "layer0");
  Rgb summer = crownColour(8, "layer8");
  Rgb autumn = crownColour(9, "layer9");
  EXPECT_GT(plain.g, plain.r + 0.1f) << plain;
  EXPECT_GT(summer.g, summer.r + 0.1f) << "summer stays green " << summer;
  EXPECT_GT(autumn.r, autumn.g * 0.9f) << "autumn turns the leaves " << autumn;
  // Compares the red-green gaps, which overall brightness affects less than single channels. If
  // summer's gap is -0.2, autumn's must be above 0.
  EXPECT_GT(autumn.r - autumn.g, summer.r - summer.g + 0.2f);

  SceneryScheme blue;
  blue.foliage = {0.2f, 0.3f, 0.9f, 1};
  blue.foliageAmount = 1;
  window->renderer().SetLayerScheme(8, blue);
  Rgb custom = crownColour(8, "layer8_custom");
  EXPECT_GT(custom.b, custom.g) << custom;
  window->renderer().ClearLayerScheme(8);
  // The reference is layer 0's colour, not summer's: clearing leaves layer 8 with no scheme
  // instead of restoring the one it began with.
  EXPECT_LT(crownColour(8, "layer8_cleared").DistanceTo(plain), 0.05f);

  // One model on two schemes in the same frame: each copy keeps its own.
  Place("models/scenery/trees", {0, 0, 0}, {}, 9);
  Place("models/scenery/trees", {-8, 0, 0}, {}, 8);
  Picture both(Frame("two_schemes"));
  const Vec3 crownFront{17.448f, 5.334f, 11.146f - 1.8f};
  // The second copy stands 8 to the left, so the same shift finds the same spot on its crown.
  Rgb summerCopy = ColourOf(both, crownFront + Vec3(-8, 0, 0));
  Rgb autumnCopy = ColourOf(both, crownFront);
  EXPECT_GT(summerCopy.g, summerCopy.r + 0.1f) << summerCopy;
  EXPECT_GT(autumnCopy.r, autumnCopy.g * 0.9f) << autumnCopy;
}

TEST_F(RenderTest, ViewOverrideDecidesWhatIsSeen) {
  Road(3);
  Picture normal(Frame("normal"));
  EXPECT_TRUE(IsRoadGrey(normal.At(640, 650)));
  // Looking straight up from the transform's position: only sky.
  Mat4 up = glm::scale(Mat4(1), Vec3(1, 1, -1)) *
            glm::inverse(glm::translate(Mat4(1), Vec3(0, 2.2f, -6)) *
                         glm::rotate(Mat4(1), glm::radians(-90.0f), Vec3(1, 0, 0)));
  // The matrix turns +z to point up, and its z flip is needed because GL view space looks along
  // -z. The camera's transform still faces the road, so a picture of sky can only come from the
  // override.
  camera->SetViewMatrix(up);
  Picture sky(Frame("override"));
  Rgb bottom = sky.At(640, 700);
  EXPECT_FALSE(IsRoadGrey(bottom)) << bottom;
  EXPECT_GT(bottom.b, bottom.r) << bottom;
  camera->ResetViewMatrix();
  Picture back(Frame("reset"));
  EXPECT_TRUE(IsRoadGrey(back.At(640, 650)));
}

TEST_F(RenderTest, MirroredObjectsStillShowTheirOutside) {
  Road(2);
  GameObject& van = Place("models/vehicles/van", {-1.5625f, 0, 10}, Color(0.2f, 0.4f, 0.9f));
  const Vec3 rearDoor{-1.5625f + 0.5f, 1.6f, 7.4f};
  Picture plain(Frame("unmirrored"));
  // A negative scale reverses the triangles' winding. Unless the renderer allows for that, face
  // culling drops the near side and shows the inside of the van.
  van.transform().SetLocalScale({-1, 1, 1});
  Picture mirrored(Frame("mirrored"));
  EXPECT_LT(ColourOf(mirrored, rearDoor).DistanceTo(ColourOf(plain, rearDoor)), 0.1f)
      << ColourOf(plain, rearDoor) << " vs " << ColourOf(mirrored, rearDoor);
}

// The ghost's bike is the race's own model blended over the scene: what is
// behind it shows through by the tint's alpha, and however many ghosts there
// are, each model part costs one more draw.
TEST_F(RenderTest, AGhostBikeIsSeeThroughAndOneMoreDrawPerPart) {
  Road(3);
  GameObject& bike = Place("models/bikes/bike_1_body", {1.5625f, 0, 0});
  GameObject& bar = engine->CreateObject("bar", &bike);
  bar.AddComponent<MeshRenderer>("models/bikes/bike_1_bar");
  bar.transform().SetLocalPosition({0, 1.0f, 0.55f});
  const Vec3 tyre{-1.5625f, 0.4f, -0.75f};  // the rear tyre, one plain face
  auto ghostAt = [&](float x) -> GameObject& {
    GameObject& g = engine->CreateObject("Ghost");
    const std::vector<ReplayPose> track{{x, 0}};
    g.AddComponent<GhostRider>(track);
    g.AddComponent<GhostBike>("models/bikes/bike_1_body", "models/bikes/bike_1_bar", Vec3(0, 1.0f, 0.55f));
    return g;
  };

  Frame("ghost_none");
  Picture road(Frame("ghost_none"));
  const int alone = window->renderer().stats().drawCalls;
  const Rgb behind = ColourOf(road, tyre);

  ghostAt(-1.5625f);
  Frame("ghost");
  Picture ghost(Frame("ghost"));
  EXPECT_EQ(window->renderer().stats().drawCalls, alone + 2) << "body and handlebar, one draw each";
  const Rgb seen = ColourOf(ghost, tyre);
  EXPECT_GT(seen.DistanceTo(behind), 0.05f) << "the ghost is there " << seen;

  // The same bike drawn solid: the ghost's pixel is that colour blended over
  // the road. Its look stands aside meanwhile, or it would set its alpha again.
  GhostBike* look = engine->FindComponent<GhostBike>();
  ASSERT_NE(look, nullptr);
  look->SetEnabled(false);
  GameObject* model = engine->Find("GhostModel");
  ASSERT_NE(model, nullptr);
  std::vector<MeshRenderer*> parts{model->GetComponent<MeshRenderer>(),
                                   model->transform().Find("GhostHandlebar")->gameObject().GetComponent<MeshRenderer>()};
  for (MeshRenderer* part : parts) {
    part->translucent = false;
    part->tint.a = 1;
  }
  Picture solid(Frame("ghost_solid"));
  const Rgb full = ColourOf(solid, tyre);
  const float a = GhostBike::kTint.a;
  const Rgb mixed{a * full.r + (1 - a) * behind.r, a * full.g + (1 - a) * behind.g, a * full.b + (1 - a) * behind.b};
  EXPECT_LT(seen.DistanceTo(mixed), 0.09f) << seen << " is not " << full << " over " << behind;
  for (MeshRenderer* part : parts) part->translucent = true;
  look->SetEnabled(true);

  // A second ghost joins the same two draws.
  ghostAt(4.6875f);
  Frame("ghosts");
  Frame("ghosts");
  EXPECT_EQ(window->renderer().stats().drawCalls, alone + 2);
  EXPECT_EQ(window->renderer().stats().instances, 3 + 2 + 4);
}

TEST_F(RenderTest, NoCameraClearsAndDrawsNothing) {
  Road(2);
  camera->SetEnabled(false);
  Frame("no_camera");
  // Zero also rules out the sky, which otherwise costs a call of its own.
  EXPECT_EQ(window->renderer().stats().drawCalls, 0);
}

// Records the pause notifications the window sends through the engine.
class PauseRecorder : public ComponentOf<PauseRecorder> {
 public:
  // Kept in order and with repeats, so comparing the whole list catches a doubled or missing
  // notification.
  std::vector<bool> calls;
  void OnAppPause(bool paused) override { calls.push_back(paused); }
};

// The copy is there because SDL_PushEvent takes a non-const pointer. It returns 1 when the event
// is queued and 0 when a filter drops it. A failed assertion leaves only this helper, not the
// calling test.
void Push(const SDL_Event& e) {
  SDL_Event copy = e;
  ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}
SDL_Event KeyEvent(Uint32 type, SDL_Scancode sc) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}
SDL_Event WindowEvent(uint32_t windowId, Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = windowId;
  e.window.event = what;
  return e;
}

TEST_F(RenderTest, EventsBecomeInputBackPauseAndQuit) {
  auto& rec = engine->CreateObject("rec").AddComponent<PauseRecorder>();
  Input& in = Input::Global();
  // Drain what the server sends while the window maps and takes focus.
  for (int i = 0; i < 20; ++i) {
    window->PumpEvents();
    SDL_Delay(10);
  }
  // Drops any pause or resume caused by the window opening, so the lists below hold only what the
  // test provokes.
  rec.calls.clear();

  Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
  Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  ASSERT_TRUE(window->PumpEvents());
  EXPECT_TRUE(in.GetKeyDown(Key::Left));
  EXPECT_TRUE(in.GetKeyDown(Key::Escape));
  EXPECT_TRUE(engine->device().backPressedThisFrame);
  engine->Step(1.0f / 60);

  Push(KeyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
  window->PumpEvents();
  // Left got no new event in this pump: it still counts as held, but no longer as newly pressed.
  EXPECT_TRUE(in.GetKey(Key::Left));
  EXPECT_FALSE(in.GetKeyDown(Key::Left));
  EXPECT_TRUE(in.GetKeyUp(Key::Escape));
  EXPECT_FALSE(engine->device().backPressedThisFrame) << "back lasts one frame";

  Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK));
  window->PumpEvents();
  EXPECT_TRUE(engine->device().backPressedThisFrame) << "the mobile back key";

  // Focus loss pauses once (and lets go of held keys); minimising while
  // unfocused does not pause again; the app resumes when both are undone.
  const uint32_t id = window->windowId();
  // Window events carry the id of their window, so an unknown id must not pause the game.
  Push(WindowEvent(id + 100, SDL_WINDOWEVENT_FOCUS_LOST));  // another window's: ignored
  window->PumpEvents();
  EXPECT_TRUE(rec.calls.empty());
  Push(WindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST));
  Push(WindowEvent(id, SDL_WINDOWEVENT_MINIMIZED));
  window->PumpEvents();
  EXPECT_EQ(rec.calls, std::vector<bool>{true});
  // No key-up was ever pushed for Left; losing focus is what released it.
  EXPECT_FALSE(in.GetKey(Key::Left));
  Push(WindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED));
  window->PumpEvents();
  // Focus is back but the window is still minimised, so there is no resume yet.
  EXPECT_EQ(rec.calls, std::vector<bool>{true});
  Push(WindowEvent(id, SDL_WINDOWEVENT_RESTORED));
  window->PumpEvents();
  EXPECT_EQ(rec.calls, (std::vector<bool>{true, false}));
  SDL_Event bg{};
  // These two events concern the whole application and carry no window id; they add one more pause
  // and resume.
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  Push(bg);
  window->PumpEvents();
  bg.type = SDL_APP_DIDENTERFOREGROUND;
  Push(bg);
  window->PumpEvents();
  EXPECT_EQ(rec.calls, (std::vector<bool>{true, false, true, false}));

  // A touch arrives in drawable pixels with its finger id.
  SDL_Event touch{};
  touch.type = SDL_FINGERDOWN;
  touch.tfinger.fingerId = 5;
  // SDL gives finger positions as fractions of the window: 0.25 of 1280 is 320 and 0.5 of 720 is
  // 360.
  touch.tfinger.x = 0.25f;
  touch.tfinger.y = 0.5f;
  Push(touch);
  window->PumpEvents();
  const Pointer* finger = in.FindPointer(5);
  ASSERT_NE(finger, nullptr);
  EXPECT_TRUE(finger->pressed);
  EXPECT_NEAR(finger->position.x, 320, 1);
  EXPECT_NEAR(finger->position.y, 360, 1);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  // False tells the caller to stop its loop; the earlier pump with only key events returned true.
  EXPECT_FALSE(window->PumpEvents());
  EXPECT_TRUE(engine->device().quitRequested);
}

// A level asking for a few samples either gets that many or none: a driver
// that would round the count up (a software rasteriser gives 4 for 2) would
// make it cost the next level's price. Asking the driver's own count keeps it.
TEST_F(RenderTest, MultisamplingIsTheCountAskedOrNone) {
  GLint given = 0;
  for (int asked : {2, 4}) {
    window.reset();
    WindowConfig wc;
    wc.vsync = false;
    wc.msaaSamples = asked;
    window = std::make_unique<Window>(*engine, wc);
    ASSERT_TRUE(window->ok()) << window->error();
    glGetIntegerv(GL_SAMPLES, &given);
    EXPECT_TRUE(given == 0 || given == asked) << "asked " << asked << ", got " << given;
    if (asked == 4) {
      EXPECT_EQ(given, 4) << "four samples is what this driver gives";
    }
  }
}

TEST_F(RenderTest, FramesAreCappedAtTheTargetRateWithoutVsync) {
  engine->device().targetFrameRate = 30;
  // One frame before timing starts, so the first measured frame has a predecessor to be paced
  // against.
  window->RunFrame();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; ++i) window->RunFrame();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Six frames at 30 a second take 0.2 s; the 5 ms of slack makes the limit 0.195 s.
  EXPECT_GE(seconds, 6 / 30.0 - 0.005);
  // A cap bounds frames from below only: a loaded machine may take longer.
  EXPECT_GE(window->FrameDelta(), 1 / 30.0 - 0.005);
}

// The first two frames of a scene just switched to (a loading screen's first
// frame, a landing frame) are not held to the cap; the third is again.
TEST_F(RenderTest, TheFirstFramesAfterASceneSwitchAreNotHeld) {
  engine->device().targetFrameRate = 4;
  window->RunFrame();
  engine->RegisterScene("Next", [](Engine&) {});
  engine->LoadScene("Next");
  const auto seconds = [](auto since) { return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count(); };
  auto start = std::chrono::steady_clock::now();
  window->RunFrame();  // the switch happens at this frame's end
  window->RunFrame();
  EXPECT_LT(seconds(start), 0.25);
  start = std::chrono::steady_clock::now();
  window->RunFrame();
  EXPECT_GE(seconds(start), 0.25 - 0.005);
}

}  // namespace
}  // namespace kestrio
