#include "scenes/BikeDash.h"

#include <string>

#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "presentation/FollowCamera.h"
#include "presentation/RPM1.h"
#include "presentation/RPM3.h"
#include "presentation/SegmentDisplay.h"
#include "presentation/SpeedoMeter.h"

namespace kestrio {

namespace {

// Chase view: the anchor trails the bike on its centre line, so the bike's
// lean turns the anchor without moving it sideways.
constexpr float kCameraBehind = 4.0f;
constexpr float kCameraHeight = 2.45f;
constexpr float kCameraPitch = 12;  // degrees, looking down at the bike

// The dash stands above the handlebar and in front of its mirrors, tilted
// back towards the chase camera, its two dials either side of the helmet.
const Vec3 kDashPosition{0, 1.27f, 0.5f};
constexpr float kDashTilt = 30;
constexpr float kDialSpacing = 0.27f;
constexpr float kDialScale = 0.24f;
constexpr float kSpeedoZero = 165;  // the needle's rest, degrees anticlockwise from straight up

GameObject& Part(Engine& e, const char* name, GameObject& parent, const Vec3& at, const char* model = nullptr) {
  GameObject& o = e.CreateObject(name, &parent);
  o.transform().SetLocalPosition(at);
  if (model) o.AddComponent<MeshRenderer>(model);
  return o;
}

// A dial with its needle: Dial (face) -> Zero (rest angle) -> Needle (turned by the gauge).
void Dial(Engine& e, GameObject& dash, const char* name, const char* model, float x, float restAngle) {
  GameObject& dial = Part(e, name, dash, Vec3(x, 0, 0), model);
  dial.transform().SetLocalScale(Vec3(kDialScale));
  GameObject& zero = Part(e, "Zero", dial, Vec3(0, 0, 0));
  zero.transform().SetLocalRotation(QuatEuler(0, 0, restAngle));
  Part(e, "Needle", zero, Vec3(0, 0, 0), "models/dash/needle");
}

// Three seven-segment digits on a dark panel.
void Digital(Engine& e, GameObject& dash, float x) {
  GameObject& panel = Part(e, "SpeedDisplay", dash, Vec3(x, 0, 0), "models/dash/digital_face");
  panel.transform().SetLocalScale(Vec3(0.2f));
  struct Seg {
    const char* name;
    float x, y, w, h;
  };
  constexpr float kLong = 0.26f, kThin = 0.07f, kHalfW = 0.15f, kHalfH = 0.3f;
  const Seg segs[7] = {{"A", 0, kHalfH, kLong, kThin},           {"B", kHalfW, kHalfH / 2, kThin, kLong},
                       {"C", kHalfW, -kHalfH / 2, kThin, kLong}, {"D", 0, -kHalfH, kLong, kThin},
                       {"E", -kHalfW, -kHalfH / 2, kThin, kLong}, {"F", -kHalfW, kHalfH / 2, kThin, kLong},
                       {"G", 0, 0, kLong, kThin}};
  const char* digitNames[3] = {"Digit0", "Digit1", "Digit2"};
  for (int d = 0; d < 3; ++d) {
    GameObject& digit = Part(e, digitNames[d], panel, Vec3(0.5f * static_cast<float>(d - 1), 0, -0.035f));
    for (const Seg& s : segs) {
      GameObject& seg = Part(e, s.name, digit, Vec3(s.x, s.y, 0), "models/dash/segment");
      seg.transform().SetLocalScale(Vec3(s.w, s.h, 0.02f));
    }
  }
  panel.AddComponent<SegmentDisplay>().digits = 3;
}

}  // namespace

void BuildBikeDash(GameObject& root, int modelIndex) {
  Engine& e = root.engine();

  GameObject& anchor = e.CreateObject("CameraAnchor", &root);
  anchor.transform().SetLocalPosition(Vec3(0, 0, -kCameraBehind));
  anchor.transform().SetLocalRotation(QuatEuler(kCameraPitch, 0, 0));
  root.AddComponent<FollowCamera>().offset = Vec3(0, kCameraHeight, 0);

  Transform* modelTrans = root.transform().Find("Model");
  GameObject& model = modelTrans ? modelTrans->gameObject() : root;
  GameObject& dash = Part(e, "Dash", model, kDashPosition);
  dash.transform().SetLocalRotation(QuatEuler(kDashTilt, 0, 0));
  GameObject& housing = Part(e, "Housing", dash, Vec3(0, 0, 0.012f), "models/dash/panel");
  housing.transform().SetLocalScale(Vec3(2 * kDialSpacing + kDialScale * 1.15f, kDialScale * 1.1f, 1));

  const std::string base = modelTrans ? "Model/Dash/" : "Dash/";
  const bool odd = modelIndex % 2 == 1;
  if (odd) {
    Dial(e, dash, "RevDial", "models/dash/rev_dial_220", -kDialSpacing, RPM1::kSweep / 2);
    root.AddComponent<RPM1>().spikeName = base + "RevDial/Zero/Needle";
    Dial(e, dash, "SpeedDial", "models/dash/speedo_dial", kDialSpacing, kSpeedoZero);
    root.AddComponent<SpeedoMeter>().spikeName = base + "SpeedDial/Zero/Needle";
  } else {
    Dial(e, dash, "RevDial", "models/dash/rev_dial_175", -kDialSpacing, RPM3::kSweep / 2);
    root.AddComponent<RPM3>().spikeName = base + "RevDial/Zero/Needle";
    Digital(e, dash, kDialSpacing);
    SpeedoMeter& speedo = root.AddComponent<SpeedoMeter>();
    speedo.isDigital = true;
    speedo.displayName = base + "SpeedDisplay";
  }
}

}  // namespace kestrio
