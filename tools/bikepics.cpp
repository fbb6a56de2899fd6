// Renders the bike pictures the catalogue names (thumbnail, garage, mission
// page and popup pictures) from each bike's own models, on the CPU: a
// z-buffered rasteriser lit like the race, supersampled for smooth edges, on a
// transparent background with a soft shadow under the wheels. Needs no display
// or GPU, and the same input always gives the same bytes.
//
//   kestrio_bikepics OUT_DIR [--sheet FILE]
//
// OUT_DIR/<name>.png for every picture of every catalogue bike; --sheet also
// writes all of them on one contact sheet (for looking at them).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/Assets.h"
#include "platform/Model.h"
#include "platform/Renderer.h"  // LightSettings: the race's light, defaults only
#include "scenes/BikeModels.h"

namespace kestrio {
namespace {

// One picture kind: the catalogue field naming it, its size and where the camera stands.
struct Shot {
  const char* field;
  int width, height;
  float azimuth;    // degrees round the bike from straight ahead towards its right side
  float elevation;  // degrees above the horizon
  float margin;     // share of the picture left free on each side
};

// Three-quarter views from the front right: the sunlit side, the bike facing
// right. Sizes match the boxes that show them (canvas units, 1080 high); the
// wider the box, the more the view turns to the side.
constexpr Shot kShots[] = {
    {"icon", 240, 112, 68, 10, 0.04f},          // garage thumbnails (240 x 110)
    {"sprite", 720, 380, 60, 11, 0.03f},        // garage picture (720 x 380)
    {"curSprite", 336, 192, 55, 14, 0.04f},     // mission page (330 x 190, and a small copy)
    {"unlockSprite", 520, 280, 60, 11, 0.03f},  // bought / unlocked popup, the race's unlock and power popups
};

constexpr int kSupersample = 4;  // 4 x 4 samples per pixel
constexpr float kFieldOfView = 20;
constexpr float kDistance = 9;
constexpr float kShadowOpacity = 0.42f;

struct Vertex {
  Vec3 position, normal, color;
};

struct Bike {
  std::vector<Vertex> vertices;  // three per triangle
  Vec3 boundsMin{1e9f}, boundsMax{-1e9f};
};

bool AddMesh(Bike& bike, const std::string& path, const Vec3& offset) {
  std::string error;
  std::optional<ModelMesh> mesh = LoadModelAsset(path, &error);
  if (!mesh) {
    std::fprintf(stderr, "kestrio_bikepics: %s\n", error.c_str());
    return false;
  }
  for (uint32_t index : mesh->indices) {
    const ModelVertex& v = mesh->vertices[index];
    Vertex out{v.position + offset, v.normal, v.color};
    bike.vertices.push_back(out);
    bike.boundsMin = glm::min(bike.boundsMin, out.position);
    bike.boundsMax = glm::max(bike.boundsMax, out.position);
  }
  return true;
}

float Smoothstep(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The race's mesh shading (untinted, no fog: the camera is well inside the fog start).
Vec3 Shade(const LightSettings& light, const Vec3& toLight, const Vec3& eye, const Vec3& world, Vec3 n,
           const Vec3& color) {
  n = glm::normalize(n);
  Vec3 v = glm::normalize(eye - world);
  float ndl = std::max(glm::dot(n, toLight), 0.0f);
  Vec3 sky(light.ambientSky.r, light.ambientSky.g, light.ambientSky.b);
  Vec3 ground(light.ambientGround.r, light.ambientGround.g, light.ambientGround.b);
  Vec3 sun(light.color.r, light.color.g, light.color.b);
  Vec3 ambient = glm::mix(ground, sky, n.y * 0.5f + 0.5f);
  Vec3 h = glm::normalize(toLight + v);
  float spec = std::pow(std::max(glm::dot(n, h), 0.0f), 40.0f) * light.specular;
  float rim = std::pow(1.0f - std::max(glm::dot(n, v), 0.0f), 4.0f) * light.rim;
  return color * (ambient + sun * ndl) + sun * spec + sky * rim;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight alpha, row 0 on top
};

Picture Render(const Bike& bike, const Shot& shot) {
  const LightSettings light;  // the race's defaults
  const Vec3 toLight = glm::normalize(-light.direction);

  // The camera as the engine places one: looking along its +z, turned by
  // pitch then yaw, and the view mirroring z into a right-handed space.
  const Vec3 centre = (bike.boundsMin + bike.boundsMax) * 0.5f;
  const Quat rotation = QuatEuler(shot.elevation, shot.azimuth + 180.0f, 0);
  const Vec3 forward = rotation * Vec3(0, 0, 1);
  const Vec3 eye = centre - forward * kDistance;
  const Mat4 cameraToWorld = glm::translate(Mat4(1.0f), eye) * glm::mat4_cast(rotation);
  const Mat4 view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
  const float aspect = static_cast<float>(shot.width) / static_cast<float>(shot.height);
  Mat4 viewProj = glm::perspective(kFieldOfView * kDeg2Rad, aspect, 0.5f, 50.0f) * view;

  // The shadow: an ellipse on the ground round the wheels.
  const Vec2 shadowRadius(std::max(bike.boundsMax.x - bike.boundsMin.x, 0.5f) * 0.75f,
                          (bike.boundsMax.z - bike.boundsMin.z) * 0.56f);
  const Vec2 shadowCentre(centre.x, centre.z);

  // Frame the bike and its shadow: a zoom and shift after the projection.
  Vec2 lo(1e9f), hi(-1e9f);
  auto extend = [&](const Vec3& p) {
    Vec4 c = viewProj * Vec4(p, 1);
    Vec2 ndc(c.x / c.w, c.y / c.w);
    lo = glm::min(lo, ndc);
    hi = glm::max(hi, ndc);
  };
  for (const Vertex& v : bike.vertices) extend(v.position);
  for (int i = 0; i < 32; ++i) {
    float a = static_cast<float>(i) * (2 * 3.14159265f / 32);
    extend(Vec3(shadowCentre.x + std::cos(a) * shadowRadius.x * 0.8f, 0,
                shadowCentre.y + std::sin(a) * shadowRadius.y * 0.8f));
  }
  const float room = 2 * (1 - 2 * shot.margin);
  const float zoom = std::min(room / (hi.x - lo.x), room / (hi.y - lo.y));
  const Vec2 mid = (lo + hi) * 0.5f;
  Mat4 fit(1.0f);
  fit[0][0] = zoom;
  fit[1][1] = zoom;
  fit[3][0] = -mid.x * zoom;
  fit[3][1] = -mid.y * zoom;
  viewProj = fit * viewProj;

  const int W = shot.width * kSupersample, H = shot.height * kSupersample;
  // Depth and what covers each sample (triangle, perspective-correct weights);
  // shaded once the nearest surface is known.
  struct Sample {
    float depth = 2;
    int triangle = -1;
    float w0 = 0, w1 = 0;
  };
  std::vector<Sample> samples(static_cast<std::size_t>(W) * H);

  struct Projected {
    float x, y, z, invW;
  };
  auto project = [&](const Vec3& p) {
    Vec4 c = viewProj * Vec4(p, 1);
    float iw = 1.0f / c.w;
    return Projected{(c.x * iw * 0.5f + 0.5f) * W, (0.5f - c.y * iw * 0.5f) * H, c.z * iw, iw};
  };

  for (std::size_t t = 0; t + 2 < bike.vertices.size(); t += 3) {
    const Vertex* tri = &bike.vertices[t];
    // Faces turned away from the camera are hidden behind the front ones.
    Vec3 face = glm::cross(tri[1].position - tri[0].position, tri[2].position - tri[0].position);
    if (glm::dot(face, tri[0].normal + tri[1].normal + tri[2].normal) < 0) face = -face;
    if (glm::dot(face, eye - tri[0].position) <= 0) continue;
    Projected p[3] = {project(tri[0].position), project(tri[1].position), project(tri[2].position)};
    float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (std::fabs(area) < 1e-9f) continue;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
    int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
    int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
    const float inv = 1.0f / area;
    for (int y = y0; y <= y1; ++y) {
      const float sy = static_cast<float>(y) + 0.5f;
      for (int x = x0; x <= x1; ++x) {
        const float sx = static_cast<float>(x) + 0.5f;
        float w0 = ((p[1].x - sx) * (p[2].y - sy) - (p[2].x - sx) * (p[1].y - sy)) * inv;
        float w1 = ((p[2].x - sx) * (p[0].y - sy) - (p[0].x - sx) * (p[2].y - sy)) * inv;
        float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        float z = w0 * p[0].z + w1 * p[1].z + w2 * p[2].z;
        Sample& at = samples[static_cast<std::size_t>(y) * W + x];
        if (z < -1 || z >= at.depth) continue;
        float a0 = w0 * p[0].invW, a1 = w1 * p[1].invW, a2 = w2 * p[2].invW;
        float norm = 1.0f / (a0 + a1 + a2);
        at = {z, static_cast<int>(t), a0 * norm, a1 * norm};
      }
    }
  }

  // Down to the picture: coverage becomes alpha, over the shadow.
  const Mat4 unproject = glm::inverse(viewProj);
  Picture out;
  out.width = shot.width;
  out.height = shot.height;
  out.rgba.resize(static_cast<std::size_t>(shot.width) * shot.height * 4);
  const float perPixel = static_cast<float>(kSupersample * kSupersample);
  for (int py = 0; py < shot.height; ++py)
    for (int px = 0; px < shot.width; ++px) {
      Vec3 sum(0);
      int covered = 0;
      for (int sy = 0; sy < kSupersample; ++sy)
        for (int sx = 0; sx < kSupersample; ++sx) {
          const Sample& at = samples[static_cast<std::size_t>(py * kSupersample + sy) * W + px * kSupersample + sx];
          if (at.triangle < 0) continue;
          const Vertex* tri = &bike.vertices[static_cast<std::size_t>(at.triangle)];
          const float a0 = at.w0, a1 = at.w1, a2 = 1 - at.w0 - at.w1;
          Vec3 world = tri[0].position * a0 + tri[1].position * a1 + tri[2].position * a2;
          Vec3 normal = tri[0].normal * a0 + tri[1].normal * a1 + tri[2].normal * a2;
          Vec3 base = tri[0].color * a0 + tri[1].color * a1 + tri[2].color * a2;
          sum += glm::clamp(Shade(light, toLight, eye, world, normal, base), Vec3(0), Vec3(1));
          ++covered;
        }
      // The shadow is smooth: one ray per pixel, to where it meets the ground.
      float shadow = 0;
      const float nx = (static_cast<float>(px) + 0.5f) / static_cast<float>(shot.width) * 2 - 1;
      const float ny = 1 - (static_cast<float>(py) + 0.5f) / static_cast<float>(shot.height) * 2;
      const Vec4 nearP = unproject * Vec4(nx, ny, -1, 1), farP = unproject * Vec4(nx, ny, 1, 1);
      const Vec3 a = Vec3(nearP) / nearP.w, b = Vec3(farP) / farP.w;
      if (a.y > 0 && b.y < 0) {
        const Vec3 g = a + (b - a) * (a.y / (a.y - b.y));
        const Vec2 d((g.x - shadowCentre.x) / shadowRadius.x, (g.z - shadowCentre.y) / shadowRadius.y);
        shadow = kShadowOpacity * (1 - Smoothstep(0.3f, 1.0f, glm::length(d)));
      }
      const float bikeAlpha = static_cast<float>(covered) / perPixel;
      const float alpha = bikeAlpha + shadow * (1 - bikeAlpha);
      uint8_t* d = &out.rgba[(static_cast<std::size_t>(py) * shot.width + px) * 4];
      Vec3 c = covered ? sum / static_cast<float>(covered) : Vec3(0);
      // Straight alpha: the shadow is black, so it only darkens the blend.
      if (alpha > 0) c *= bikeAlpha / alpha;
      d[0] = Byte(c.r);
      d[1] = Byte(c.g);
      d[2] = Byte(c.b);
      d[3] = Byte(alpha);
    }
  return out;
}

bool SavePng(const Picture& pic, const std::string& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pic.rgba.data()), pic.width, pic.height,
                                                      32, pic.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    std::fprintf(stderr, "kestrio_bikepics: %s\n", SDL_GetError());
    return false;
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) std::fprintf(stderr, "kestrio_bikepics: %s: %s\n", path.c_str(), IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

// All pictures on one sheet, one bike a row; each picture's frame is a
// lighter grey than the sheet so the transparent margins show.
Picture ContactSheet(const std::vector<std::vector<Picture>>& rows) {
  constexpr int kGap = 8;
  Picture sheet;
  std::vector<int> rowHeight;
  for (const auto& row : rows) {
    int w = kGap, h = 0;
    for (const Picture& p : row) {
      w += p.width + kGap;
      h = std::max(h, p.height);
    }
    sheet.width = std::max(sheet.width, w);
    rowHeight.push_back(h);
    sheet.height += h + kGap;
  }
  sheet.height += kGap;
  sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 255);
  for (std::size_t i = 0; i + 3 < sheet.rgba.size(); i += 4) sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 96;
  int oy = kGap;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    int ox = kGap;
    for (const Picture& p : rows[r]) {
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
          const uint8_t* s = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
          uint8_t* d = &sheet.rgba[(static_cast<std::size_t>(oy + y) * sheet.width + ox + x) * 4];
          for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((s[k] * s[3] + 150 * (255 - s[3]) + 127) / 255);
        }
      ox += p.width + kGap;
    }
    oy += rowHeight[r] + kGap;
  }
  return sheet;
}

// Picture names become file names: letters, digits, '_' and '-' only.
bool PlainName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

int Run(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--sheet")) {
    std::fprintf(stderr, "usage: kestrio_bikepics OUT_DIR [--sheet FILE]\n");
    return 2;
  }
  const std::filesystem::path outDir = argv[1];
  std::optional<std::string> text = assets::LoadText("catalogue.json");
  if (!text) {
    std::fprintf(stderr, "kestrio_bikepics: catalogue.json not found\n");
    return 1;
  }
  nlohmann::json catalogue = nlohmann::json::parse(*text, nullptr, false);
  if (catalogue.is_discarded() || !catalogue.contains("bikeUI") || !catalogue["bikeUI"].is_array()) {
    std::fprintf(stderr, "kestrio_bikepics: catalogue.json has no bikeUI list\n");
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);

  std::vector<std::vector<Picture>> sheetRows;
  const auto& entries = catalogue["bikeUI"];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int model = BikeModelNumber(static_cast<int>(i));
    Bike bike;
    if (!AddMesh(bike, BikeBodyModel(model), Vec3(0)) ||
        !AddMesh(bike, BikeBarModel(model), Vec3(kBikeBarPivot[0], kBikeBarPivot[1], kBikeBarPivot[2])))
      return 1;
    std::vector<Picture> row;
    for (const Shot& shot : kShots) {
      if (!entries[i].contains(shot.field)) continue;  // a bike without this picture
      const nlohmann::json& field = entries[i][shot.field];
      const std::string name = field.is_string() ? field.get<std::string>() : std::string();
      if (!PlainName(name)) {
        std::fprintf(stderr, "kestrio_bikepics: catalogue.json bikeUI %zu %s: not a plain picture name\n", i,
                     shot.field);
        return 1;
      }
      Picture pic = Render(bike, shot);
      if (!SavePng(pic, (outDir / (name + ".png")).string())) return 1;
      if (argc == 4) row.push_back(std::move(pic));
    }
    sheetRows.push_back(std::move(row));
  }
  if (argc == 4 && !SavePng(ContactSheet(sheetRows), argv[3])) return 1;
  return 0;
}

}  // namespace
}  // namespace kestrio

int main(int argc, char** argv) { return kestrio::Run(argc, argv); }
