/*
 * Draws a frame of instanced meshes, a sky dome and blended passes with OpenGL ES 3. Models are
 * turned into GPU buffers on first use and remembered by path. BeginScene clears the target and
 * last frame's batches; submissions then go through Push, which culls, picks a detail level and
 * appends to a CPU batch. EndScene sorts the batches, streams them into one shared instance buffer
 * and draws opaque, mirrored, sky, see-through and streaks in that order. Render runs that whole
 * sequence over the engine's objects, and submissions outside BeginScene and EndScene are dropped.
 */
#include "platform/Renderer.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/Assets.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GlProgram.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/Model.h"
#include "platform/ParticleEffect.h"

namespace kestrio {

namespace {

// Size of the table from object layer to scheme slot. A layer outside 0 to 31 is still drawn, with
// slot 0.
constexpr int kLayers = 32;
constexpr int kSchemes = 4;  // slot 0 is "no scheme"
constexpr std::size_t kReservedInstances = 128;  // per mesh; more only grows the batch

// Lighting and fog are worked out per vertex (the long road faces are split
// so the fog stays smooth along them): the fragment shader only blends, which
// is what a software rasteriser pays for on every pixel. Positions arrive
// camera-relative, so the eye is the origin. The colour comes with its
// layer's scheme already applied (one colour buffer per scheme slot, made on
// the CPU), so the vertex work that the draw thread does alone is lighter.
const char* kMeshVS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;  // w: how much a tint repaints this vertex
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iTint;
layout(location = 8) in float iTintAll;  // 1 tints everything, 0 the paint only
uniform mat4 uViewProj;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uFogStart;
uniform float uFogDensity;
uniform float uSpecular;
uniform float uRim;
uniform float uUnlit;
uniform float uBlended;  // 1 in the see-through pass: alpha is coverage, not haze
out vec3 vColor;
out float vFog;
out float vAlpha;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vec3 c = aColor.rgb * mix(vec3(1.0), iTint.rgb, max(iTintAll, aColor.w));

  vec3 n = normalize(mat3(m) * aNormal);
  float dist = length(w.xyz);
  vec3 v = -w.xyz / max(dist, 1e-4);
  float ndl = max(dot(n, uToLight), 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 h = normalize(uToLight + v);
  float spec = pow(max(dot(n, h), 0.0), 40.0) * uSpecular * step(0.0, ndl);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 4.0) * uRim;
  vec3 lit = c * (ambient + uLightColor * ndl) + uLightColor * spec + uAmbientSky * rim;
  vColor = mix(lit, c, uUnlit);
  float d = max(dist - uFogStart, 0.0) * uFogDensity;
  // A lit mesh's alpha fades it into the fog (a coin coming out of the haze).
  vFog = max(1.0 - exp(-d * d), (1.0 - iTint.a) * (1.0 - uUnlit) * (1.0 - uBlended));
  vAlpha = iTint.a;
  gl_Position = uViewProj * w;
}
)";

// The fog colour is set to the sky's horizon colour, so distant meshes melt into the sky behind
// them. Alpha matters only in the passes that turn blending on.
const char* kMeshFS = R"(#version 300 es
precision mediump float;
in vec3 vColor;
in float vFog;
in float vAlpha;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(mix(vColor, uFogColor, vFog), vAlpha);
}
)";

// The sky: a dome above the horizon, coloured per vertex, drawn after the
// meshes where the depth is still clear. Below the horizon the clear colour
// (the horizon's) shows, so those pixels cost nothing more.
const char* kSkyVS = R"(#version 300 es
layout(location = 0) in vec3 aDir;
uniform mat4 uViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec3 vColor;
void main() {
  float up = clamp(aDir.y, 0.0, 1.0);
  vec3 col = mix(uHorizon, uTop, pow(up, 0.55));
  float sun = max(dot(aDir, uToSun), 0.0);
  vColor = col + uSunColor * (pow(sun, 12.0) * 0.18);
  vec4 p = uViewProj * vec4(aDir * 10.0, 1.0);
  gl_Position = p.xyww;  // on the far plane
}
)";

const char* kSkyFS = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// One instance as it lies in the GPU buffer. DrawRange describes this layout to the shader: the
// matrix at locations 3 to 6, tint at 7 and tintAll at 8. The scheme is not a shader input; the
// CPU uses it to sort and to choose a colour buffer.
struct InstanceData {
  float model[16];
  float tint[4];
  float scheme;
  float tintAll;
  float pad[2];
};
// The stride is 96 bytes: 16 + 4 + 1 + 1 + 2 floats. Hidden padding would make the uploaded size
// differ from what the fields add up to.
static_assert(sizeof(InstanceData) == 24 * sizeof(float));

// A model's GPU buffers together with its batches for the current frame. An entry whose model
// failed to load stays in the list with loaded false, and Push then ignores it.
struct GpuMesh {
  std::string path;
  bool loaded = false;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::array<GLuint, kSchemes> colours{};  // per scheme slot: rgb as painted, w the paint mask
  std::vector<Vec3> baseColours;           // the model's own, kept to repaint a slot
  GLsizei indexCount = 0;
  Vec3 centre{0, 0, 0};
  float radius = 0;
  std::vector<InstanceData> instances;  // this frame; capacity kept
  std::vector<InstanceData> mirrored;   // drawn with the other winding (negative scale)
  std::vector<InstanceData> seeThrough; // blended over the opaque scene (a MeshRenderer's translucent)
  bool mixedSchemes = false;            // this frame's instances use more than one slot
  float nearest = 0;                    // this frame: the closest instance centre from the eye
  int far = -1;                         // the simpler mesh drawn beyond farDistance, or none
  float farDistance = 0;
};

void Uniform3(GLint loc, const Color& c) { glUniform3f(loc, c.r, c.g, c.b); }

}  // namespace

// All renderer state. Meshes are named by their index in a vector that grows but never shrinks
// while the renderer lives, so an id stays valid; a reference or pointer into it does not survive
// a MeshFor call that adds a mesh.
struct Renderer::Impl {
  bool ok = false;
  std::string error;
  RenderStats stats;
  LightSettings light;
  std::array<SceneryScheme, kSchemes> schemes{};
  std::array<int, kLayers> layerScheme{};

  GLuint meshProgram = 0, skyProgram = 0, skyVao = 0;
  GLuint instanceBuffer = 0;
  std::size_t instanceCapacity = 0;  // in instances
  // Uniform locations. The constructor fills both of these structs by position, so a field added
  // or moved here needs the same change in the list there.
  struct {
    GLint viewProj, toLight, lightColor, ambientSky, ambientGround, fogColor,
        fogStart, fogDensity, specular, rim, unlit, blended;
  } mu{};
  struct {
    GLint viewProj, top, horizon, toSun, sunColor;
  } su{};
  GLuint skyVbo = 0, skyIbo = 0;
  GLsizei skyIndexCount = 0;
  void BuildSky();

  std::vector<GpuMesh> meshes;
  // Holds full models only. A simpler far mesh is reached through its full mesh's far index, not
  // by path.
  std::unordered_map<std::string, int> meshByPath;
  std::vector<int> opaqueOrder, mirroredOrder, seeThroughOrder, particleOrder;  // meshes with instances this frame

  // The frame being built.
  bool inScene = false;
  CameraView cv;
  Mat4 viewProj{1.0f};
  Vec3 eye{0, 0, 0};
  std::array<Vec4, 6> planes{};

  int MeshFor(const std::string& path);
  // A component keeps its mesh id; the path check catches a changed model.
  int CachedMesh(int& id, const std::string& path);
  void Push(int id, const Mat4& world, const Color& tint, float scheme, bool tintAll, bool particle,
            bool seeThrough = false);
  bool Upload(GpuMesh& gm, const ModelMesh& mesh);
  void Draw(GpuMesh& gm, const std::vector<InstanceData>& batch, std::size_t firstInstance);
  void DrawRange(GpuMesh& gm, std::size_t firstInstance, std::size_t count, int slot);
  void Paint(GpuMesh& gm, int slot);
  std::vector<Vec4> painted;  // scratch for Paint
};

// Finds a model by path or loads it on the spot, which stalls the frame if it was not preloaded.
// It returns an id even when loading fails; callers look at the entry's loaded flag.
int Renderer::Impl::MeshFor(const std::string& path) {
  if (auto it = meshByPath.find(path); it != meshByPath.end()) return it->second;
  GpuMesh gm;
  gm.path = path;
  // Room for a full pool of one kind up front, so no frame grows a batch.
  gm.instances.reserve(kReservedInstances);
  std::string err;
  GpuMesh far;
  if (auto mesh = LoadModelAsset(path, &err)) {
    gm.loaded = Upload(gm, *mesh);
    if (gm.loaded && mesh->far) {
      // Built now with the full one, so a frame only picks between the two.
      far.path = path + " (far)";
      far.instances.reserve(kReservedInstances);
      far.loaded = Upload(far, *mesh->far);
      far.centre = gm.centre;  // culled and ordered as the full mesh would be
      far.radius = gm.radius;
      gm.farDistance = mesh->farDistance;
    }
  } else {
    // The failed entry is still stored below, so a missing model is read and logged once rather
    // than on every frame that wants it.
    log::Error("model: " + err);
  }
  // The full mesh goes in first and its far mesh directly after, which is what makes id + 1 the
  // far index. With 10 meshes stored, the full one becomes 10 and the far one 11.
  meshes.push_back(std::move(gm));
  int id = static_cast<int>(meshes.size() - 1);
  if (far.loaded) {
    meshes.push_back(std::move(far));
    meshes[static_cast<std::size_t>(id)].far = id + 1;
  }
  meshByPath.emplace(path, id);
  return id;
}

// Keeps the string hash lookup out of the usual per-frame path: a valid id costs one path
// comparison. An id of -1, one past the end, or one whose path no longer matches is looked up
// again and written back to the component.
int Renderer::Impl::CachedMesh(int& id, const std::string& path) {
  if (id < 0 || id >= static_cast<int>(meshes.size()) || meshes[static_cast<std::size_t>(id)].path != path)
    id = MeshFor(path);
  return id;
}

// Creates the vertex array and its buffers and fills what never changes per draw. Locations 2 to 8
// are enabled here but get their pointers in DrawRange, because they depend on the scheme slot and
// on where the batch starts.
bool Renderer::Impl::Upload(GpuMesh& gm, const ModelMesh& mesh) {
  // Bounding sphere of the model's box, used for culling. Bounds from (-1, 0, -2) to (1, 2, 2)
  // give the centre (0, 1, 0) and half the diagonal, about 2.45, as the radius.
  gm.centre = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
  gm.radius = glm::length(mesh.boundsMax - mesh.boundsMin) * 0.5f;
  glGenVertexArrays(1, &gm.vao);
  glGenBuffers(1, &gm.vbo);
  glGenBuffers(1, &gm.ibo);
  glBindVertexArray(gm.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(ModelVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex),
                        reinterpret_cast<void*>(offsetof(ModelVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex),
                        reinterpret_cast<void*>(offsetof(ModelVertex, normal)));
  glEnableVertexAttribArray(2);
  gm.baseColours.reserve(mesh.vertices.size());
  // Paint reads these colours, so they must be in place before the loop over the slots below.
  for (const auto& v : mesh.vertices) gm.baseColours.push_back(v.color);
  glGenBuffers(kSchemes, gm.colours.data());
  for (int slot = 0; slot < kSchemes; ++slot) Paint(gm, slot);
  // The vertex array records the index buffer binding, so this has to happen while gm.vao is still
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  for (GLuint loc = 3; loc <= 8; ++loc) {
    glEnableVertexAttribArray(loc);
    // A divisor of 1 moves these attributes on once per instance instead of once per vertex.
    glVertexAttribDivisor(loc, 1);
  }
  glBindVertexArray(0);
  gm.indexCount = static_cast<GLsizei>(mesh.indices.size());
  return true;
}

// Slot 0 is the model's own colour. The paint mask: a tint repaints the light
// neutral parts (body paint); glass, tyres, lights and other coloured parts
// keep their own colour. It reads the model's colour, not the scheme's.
void Renderer::Impl::Paint(GpuMesh& gm, int slot) {
  // Rebuilds one slot's whole colour buffer from baseColours, so painting again with another
  // scheme does not build up on the previous one.
  const SceneryScheme& sc = schemes[static_cast<std::size_t>(slot)];
  painted.clear();
  painted.reserve(gm.baseColours.size());
  for (const Vec3& c : gm.baseColours) {
    const float lum = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
    Vec3 out = c;
    if (slot > 0) {
      // How far green stands above the stronger of red and blue, reaching full at a lead of 1/6.
      // For (0.2, 0.5, 0.1) the lead is 0.3, times 6 is 1.8, clamped to 1; a grey gives 0 and gets
      // just the multiplier.
      const float green = std::clamp((c.g - std::max(c.r, c.b)) * 6.0f, 0.0f, 1.0f);
      // Scaling by brightness keeps the model's light and dark leaves apart after recolouring. The
      // colour (0.2, 0.5, 0.1) has lum 0.366, so the foliage colour is taken at about 0.87 of its
      // strength.
      const Vec3 foliage = Vec3(sc.foliage.r, sc.foliage.g, sc.foliage.b) * (lum / 0.42f);
      out = glm::mix(c, foliage, green * sc.foliageAmount) * Vec3(sc.multiplier.r, sc.multiplier.g, sc.multiplier.b);
    }
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    // The test for mx keeps pure black from dividing by zero.
    const float sat = mx > 0 ? (mx - mn) / mx : 0.0f;
    // The mask needs a bright and nearly grey colour: it rises from lum 0.7 to full near 0.87, and
    // falls to 0 at saturation 0.25. For (0.9, 0.9, 0.8) lum is 0.889, which gives 1, and
    // saturation is 0.111, which gives about 0.56, so a tint repaints that vertex a little over
    // half.
    const float paint = std::clamp((lum - 0.7f) * 6.0f, 0.0f, 1.0f) * std::clamp(1.0f - sat * 4.0f, 0.0f, 1.0f);
    painted.emplace_back(out, paint);
  }
  glBindBuffer(GL_ARRAY_BUFFER, gm.colours[static_cast<std::size_t>(slot)]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(painted.size() * sizeof(Vec4)), painted.data(), GL_STATIC_DRAW);
}

// firstInstance is where this batch starts in the shared instance buffer. The batch must be in the
// same order there as in memory, because the runs found here are used as offsets into the buffer.
void Renderer::Impl::Draw(GpuMesh& gm, const std::vector<InstanceData>& batch, std::size_t firstInstance) {
  if (!gm.mixedSchemes) {
    DrawRange(gm, firstInstance, batch.size(), batch.empty() ? 0 : static_cast<int>(batch.front().scheme));
    return;
  }
  // The batch was sorted by slot: one draw per run of a slot.
  std::size_t from = 0;
  // Goes one step past the end so the last run is closed too. Slots 0, 0, 1 at firstInstance 10
  // draw two instances from 10 with slot 0, then one from 12 with slot 1.
  for (std::size_t i = 1; i <= batch.size(); ++i)
    if (i == batch.size() || batch[i].scheme != batch[from].scheme) {
      DrawRange(gm, firstInstance + from, i - from, static_cast<int>(batch[from].scheme));
      from = i;
    }
}

// Points the mesh's vertex array at one slot's colours and one stretch of the instance buffer,
// then draws it. The pointers stay in the vertex array, so they are set again on each call.
void Renderer::Impl::DrawRange(GpuMesh& gm, std::size_t firstInstance, std::size_t count, int slot) {
  glBindVertexArray(gm.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gm.colours[static_cast<std::size_t>(std::clamp(slot, 0, kSchemes - 1))]);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vec4), nullptr);
  // This binding is left in place on return: the upload step in EndScene writes the next batch to
  // whatever GL_ARRAY_BUFFER is bound. Leaving the colour buffer bound would send instance data
  // into it.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // OpenGL ES 3.0 has no base-instance draw, so the start is moved through the pointers instead.
  // Instance 10 starts at byte 960.
  const std::size_t base = firstInstance * sizeof(InstanceData);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        reinterpret_cast<void*>(base + offsetof(InstanceData, tint)));
  glVertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        reinterpret_cast<void*>(base + offsetof(InstanceData, tintAll)));
  glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  ++stats.drawCalls;
  stats.triangles += static_cast<long>(gm.indexCount / 3) * static_cast<long>(count);
}

// Builds a dome of unit directions from the horizon to the zenith: 9 rings of 32 points, 288
// vertices and 512 triangles. The sky shader uses each position as the view direction too.
void Renderer::Impl::BuildSky() {
  // Rings closer together near the horizon, where the gradient turns fastest.
  constexpr float kElevations[] = {0, 2, 5, 10, 18, 30, 48, 70, 90};
  constexpr int kRings = sizeof kElevations / sizeof kElevations[0];
  constexpr int kAround = 32;
  std::vector<Vec3> dirs;
  std::vector<uint16_t> idx;
  dirs.reserve(kRings * kAround);
  for (float e : kElevations) {
    const float el = glm::radians(e);
    for (int a = 0; a < kAround; ++a) {
      const float az = 2.0f * 3.14159265f * static_cast<float>(a) / kAround;
      dirs.emplace_back(std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az));
    }
  }
  for (int r = 0; r + 1 < kRings; ++r)
    for (int a = 0; a < kAround; ++a) {
      // The modulo joins the last column to the first, so the dome closes without a repeated
      // column. The highest index is 287, well within 16 bits.
      const auto at = [&](int rr, int aa) { return static_cast<uint16_t>(rr * kAround + (aa % kAround)); };
      idx.insert(idx.end(), {at(r, a), at(r, a + 1), at(r + 1, a + 1), at(r, a), at(r + 1, a + 1), at(r + 1, a)});
    }
  glGenVertexArrays(1, &skyVao);
  glGenBuffers(1, &skyVbo);
  glGenBuffers(1, &skyIbo);
  glBindVertexArray(skyVao);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(Vec3)), dirs.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  skyIndexCount = static_cast<GLsizei>(idx.size());
}

// Needs a current GL context. If either program fails to link, ok stays false and error holds the
// reason; the drawing and loading entry points then return early or do no more than skip the
// scene.
Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  Impl& r = *impl_;
  r.meshProgram = gl::LinkProgram(kMeshVS, kMeshFS, r.error);
  // Linked only after the first succeeded, so the first failure's message is not overwritten by a
  // later link.
  if (r.meshProgram) r.skyProgram = gl::LinkProgram(kSkyVS, kSkyFS, r.error);
  if (!r.meshProgram || !r.skyProgram) {
    log::Error("renderer: " + r.error);
    return;
  }
  auto mloc = [&](const char* n) { return glGetUniformLocation(r.meshProgram, n); };
  // Same order as the fields of mu. A uniform that is not found gives -1, and GL ignores writes to
  // that location.
  r.mu = {mloc("uViewProj"), mloc("uToLight"),
          mloc("uLightColor"), mloc("uAmbientSky"), mloc("uAmbientGround"), mloc("uFogColor"), mloc("uFogStart"),
          mloc("uFogDensity"), mloc("uSpecular"), mloc("uRim"), mloc("uUnlit"), mloc("uBlended")};
  auto sloc = [&](const char* n) { return glGetUniformLocation(r.skyProgram, n); };
  r.su = {sloc("uViewProj"), sloc("uTop"), sloc("uHorizon"), sloc("uToSun"), sloc("uSunColor")};
  r.opaqueOrder.reserve(256);
  r.mirroredOrder.reserve(64);
  r.seeThroughOrder.reserve(16);
  r.particleOrder.reserve(16);
  r.BuildSky();
  glGenBuffers(1, &r.instanceBuffer);
  r.schemes[1] = SummerScheme();
  r.schemes[2] = AutumnScheme();
  // Layers 8 and 9 start with the summer and autumn schemes. That leaves slot 3 as the one free
  // slot for another layer.
  r.layerScheme[8] = 1;
  r.layerScheme[9] = 2;
  r.ok = true;
}

// The GL context that made these objects must still be current here. Zero names are skipped, so a
// renderer whose programs failed to link can be destroyed as well.
Renderer::~Renderer() {
  Impl& r = *impl_;
  for (auto& m : r.meshes) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    // The slots' buffers are generated together, so the first one stands for the whole set.
    if (m.colours[0]) glDeleteBuffers(kSchemes, m.colours.data());
  }
  if (r.instanceBuffer) glDeleteBuffers(1, &r.instanceBuffer);
  if (r.skyVao) glDeleteVertexArrays(1, &r.skyVao);
  if (r.skyVbo) glDeleteBuffers(1, &r.skyVbo);
  if (r.skyIbo) glDeleteBuffers(1, &r.skyIbo);
  if (r.meshProgram) glDeleteProgram(r.meshProgram);
  if (r.skyProgram) glDeleteProgram(r.skyProgram);
}

bool Renderer::ok() const { return impl_->ok; }
const std::string& Renderer::error() const { return impl_->error; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
// Hands out the live settings. EndScene reads them when it draws, so a change made before that
// call affects the whole current frame.
LightSettings& Renderer::light() { return impl_->light; }

// Paint applies the multiplier to every vertex of a schemed mesh, while foliage touches just the
// green ones. The alpha values are not read.
SceneryScheme Renderer::SummerScheme() {
  SceneryScheme s;
  s.foliage = {0.26f, 0.58f, 0.18f, 1};
  s.foliageAmount = 0.6f;
  s.multiplier = {1.0f, 1.02f, 0.98f, 1};
  return s;
}

SceneryScheme Renderer::AutumnScheme() {
  SceneryScheme s;
  s.foliage = {0.72f, 0.43f, 0.13f, 1};
  s.foliageAmount = 0.6f;
  s.multiplier = {1.06f, 0.96f, 0.86f, 1};
  return s;
}

// Gives a layer its own recolouring and repaints that slot for each loaded mesh, which rewrites
// whole colour buffers and so belongs at load time rather than in a frame. A layer outside the
// table is ignored.
void Renderer::SetLayerScheme(int layer, const SceneryScheme& scheme) {
  if (layer < 0 || layer >= kLayers) return;
  Impl& r = *impl_;
  int slot = r.layerScheme[static_cast<std::size_t>(layer)];
  if (slot == 0) {
    // Take a free slot; layers may share one when all are taken.
    std::array<bool, kSchemes> used{};
    // Slot 0 gets marked too when some layer has no scheme, but the search below starts at 1, so
    // that does no harm.
    for (int s : r.layerScheme) used[static_cast<std::size_t>(s)] = true;
    for (int s = 1; s < kSchemes; ++s)
      if (!used[static_cast<std::size_t>(s)]) {
        slot = s;
        break;
      }
    // With slots 1 to 3 taken, the newcomer joins slot 3, and the scheme written below then also
    // changes the layers already using it.
    if (slot == 0) slot = kSchemes - 1;
    r.layerScheme[static_cast<std::size_t>(layer)] = slot;
  }
  r.schemes[static_cast<std::size_t>(slot)] = scheme;
  for (auto& m : r.meshes)
    if (m.loaded) r.Paint(m, slot);
}

void Renderer::ClearLayerScheme(int layer) {
  // The slot's colours stay as painted. Once no layer refers to the slot, SetLayerScheme can hand
  // it out again.
  if (layer >= 0 && layer < kLayers) impl_->layerScheme[static_cast<std::size_t>(layer)] = 0;
}

bool Renderer::Preload(std::string_view modelPath) {
  if (!impl_->ok) return false;
  int id = impl_->MeshFor(std::string(modelPath));
  return impl_->meshes[static_cast<std::size_t>(id)].loaded;
}

// Loads the .mdl files below the folder in each search root and returns how many succeeded. A
// model present under two roots is loaded once but counted twice. Filesystem errors end the walk
// of that root instead of throwing.
int Renderer::PreloadFolder(std::string_view folder) {
  if (!impl_->ok) return 0;
  int loaded = 0;
  std::error_code ec;
  for (const auto& root : assets::SearchRoots()) {
    std::filesystem::path base = std::filesystem::path(root) / std::string(folder);
    if (!std::filesystem::is_directory(base, ec)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(base, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->path().extension() != ".mdl") continue;
      std::filesystem::path rel = std::filesystem::relative(it->path(), root, ec);
      if (ec) continue;
      // Asset names are relative to the root and have no extension: models/fx/speedline.mdl
      // becomes models/fx/speedline, with forward slashes on every platform. The result must match
      // the string components use, or the preload does not help them.
      rel.replace_extension();
      if (Preload(rel.generic_string())) ++loaded;
    }
  }
  return loaded;
}

void Renderer::Clear(int width, int height, const Color& color) {
  glViewport(0, 0, width, height);
  // A depth clear obeys the depth mask, so the mask has to be on before glClear.
  glDepthMask(GL_TRUE);
  glClearColor(color.r, color.g, color.b, 1);
  glClearDepthf(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws the main camera's view of the engine's objects. With no camera it still clears to a dark
// colour, so the previous image does not linger.
void Renderer::Render(Engine& engine, int width, int height) {
  Impl& r = *impl_;
  Camera* cam = Camera::Main(engine);
  if (!cam) {
    r.stats = {};
    if (r.ok && width > 0 && height > 0) {
      Clear(width, height, Color(0.05f, 0.05f, 0.07f, 1));
      LeaveState();
    }
    return;
  }
  BeginScene(cam->view(), width, height);
  if (!r.inScene) return;

  for (auto& obj : engine.objects()) {
    if (obj->isTemplate() || obj->isDestroyed()) continue;
    bool checkedActive = false;
    for (auto& comp : obj->components()) {
      Component* c = comp.get();
      if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
        if (!mr->enabled() || !mr->visible || mr->model.empty()) continue;
        if (!checkedActive) {
          // The walk up the hierarchy is made at most once per object, and only when it has
          // something to draw. The break leaves this object's components, not the object loop.
          if (!obj->activeInHierarchy()) break;
          checkedActive = true;
        }
        const int id = r.CachedMesh(mr->meshId, mr->model);
        if (mr->translucent) r.Push(id, obj->transform().localToWorldMatrix(), mr->tint, 0, mr->tintAll, false, true);
        else Submit(id, obj->transform().localToWorldMatrix(), mr->tint, obj->layer(), mr->tintAll);
      } else if (auto* pe = dynamic_cast<ParticleEffect*>(c)) {
        if (!pe->enabled() || pe->aliveCount() == 0 || pe->model.empty()) continue;
        if (!checkedActive) {
          if (!obj->activeInHierarchy()) break;
          checkedActive = true;
        }
        int id = r.CachedMesh(pe->meshId, pe->model);
        auto& batch = r.meshes[static_cast<std::size_t>(id)].instances;
        // An empty batch has room for 128, fewer than a full pool of 256, so the first effect
        // reserves 512. A second full one still fits; a third needs 768 and reserves 1024. The
        // capacity is kept between frames.
        if (batch.capacity() < batch.size() + ParticleEffect::kMaxParticles)
          batch.reserve(batch.size() + 2 * ParticleEffect::kMaxParticles);  // once per extra effect
        const Mat4 world = obj->transform().localToWorldMatrix();
        for (int i = 0; i < pe->aliveCount(); ++i) {
          const auto& p = pe->particle(i);
          Mat4 m = glm::translate(world, p.position);
          // The streak model is stretched along its local z, the axis the particles fly along.
          m = glm::scale(m, Vec3(1, 1, pe->StreakLength(p)));
          float fade = 1.0f - p.age / std::max(p.lifetime, 1e-3f);
          Color tint = pe->color;
          // Full alpha for the first two thirds of the life, then a fade to nothing. With lifetime
          // 0.6 and age 0.5, fade is about 0.17 and the alpha is halved.
          tint.a *= std::min(1.0f, fade * 3.0f);
          SubmitStreak(id, m, tint);
        }
      }
    }
  }
  EndScene();
}

// For callers that submit by id. A model that failed to load gives -1, which Submit accepts and
// drops.
int Renderer::MeshId(std::string_view modelPath) {
  if (!impl_->ok) return -1;
  int id = impl_->MeshFor(std::string(modelPath));
  return impl_->meshes[static_cast<std::size_t>(id)].loaded ? id : -1;
}

// Starts a frame: clears the target, derives the camera-relative matrices and culling planes, and
// empties the batches. With an empty size or a renderer that is not ok, inScene stays false and
// the rest of the frame does nothing.
void Renderer::BeginScene(const CameraView& cv, int width, int height) {
  Impl& r = *impl_;
  r.stats = {};
  r.inScene = false;
  if (!r.ok || width <= 0 || height <= 0) return;
  Clear(width, height, cv.clear);
  r.cv = cv;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  // Camera-relative: the GPU sees the world with the eye at the origin, so
  // what is near the camera keeps its millimetres however far down the road
  // it is. Each instance's translation has the eye taken off on the CPU.
  r.eye = Vec3(glm::inverse(cv.view)[3]);
  // Multiplying by the eye's translation cancels the one inside the view matrix and leaves its
  // rotation.
  Mat4 view = cv.view * glm::translate(Mat4(1.0f), r.eye);
  r.viewProj = Camera::Projection(cv.fieldOfView, aspect, cv.nearClip, cv.farClip) * view;
  glm::mat4 m = glm::transpose(r.viewProj);
  // Left, right, bottom, top, near and far planes, read from the rows of the combined matrix; the
  // transpose makes the rows reachable as columns. They are camera-relative, like the centres Push
  // tests against them.
  r.planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  // With unit normals, a plane's dot product is a distance in world units and can be compared with
  // a radius.
  for (auto& p : r.planes) p /= glm::length(Vec3(p));
  for (auto& mesh : r.meshes) {
    mesh.instances.clear();
    mesh.mirrored.clear();
    mesh.seeThrough.clear();
    mesh.mixedSchemes = false;
  }
  r.opaqueOrder.clear();
  r.mirroredOrder.clear();
  r.seeThroughOrder.clear();
  r.particleOrder.clear();
  r.inScene = true;
}

// The single way into a batch. Streaks skip culling, the far mesh and the mirror test. No mesh may
// be added while this runs, since gm and target refer into the vector.
void Renderer::Impl::Push(int id, const Mat4& world, const Color& tint, float scheme, bool tintAll, bool particle,
                          bool seeThrough) {
  if (!inScene || id < 0 || id >= static_cast<int>(meshes.size())) return;
  GpuMesh& gm = meshes[static_cast<std::size_t>(id)];
  if (!gm.loaded) return;
  Mat4 model = world;
  model[3] -= Vec4(eye, 0);
  const Vec3 centre = Vec3(model * Vec4(gm.centre, 1));
  const float distance = glm::length(centre);
  GpuMesh* target = &gm;
  if (!particle) {
    // The largest axis scale, so the sphere still encloses a mesh that is stretched unevenly.
    float s = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    for (auto& p : planes)
      if (glm::dot(Vec3(p), centre) + p.w < -gm.radius * s) {
        ++stats.culled;
        return;
      }
    // The switch distance grows with the object: a farDistance of 50 at scale 2 switches beyond
    // 100, where the object looks as large as an unscaled one at 50.
    if (gm.far >= 0 && distance > gm.farDistance * s) {
      id = gm.far;
      target = &meshes[static_cast<std::size_t>(id)];
    }
  }
  GpuMesh& tm = *target;
  // A negative determinant means an odd number of flipped axes, which reverses the winding of the
  // triangles. Those instances need their own pass with the front face turned round.
  const bool mirror = !particle && !seeThrough && glm::determinant(glm::mat3(model)) < 0;
  auto& batch = seeThrough ? tm.seeThrough : mirror ? tm.mirrored : tm.instances;
  // BeginScene does not reset nearest, so the frame's first instance of the mesh replaces last
  // frame's value instead of being compared with it.
  if (tm.instances.empty() && tm.mirrored.empty() && tm.seeThrough.empty()) tm.nearest = distance;
  else tm.nearest = std::min(tm.nearest, distance);
  // The id joins a pass's list when that batch gets its first instance, so it is listed once
  // however many follow. Comparing with the front alone is enough to notice a second slot.
  if (batch.empty())
    (particle ? particleOrder : seeThrough ? seeThroughOrder : mirror ? mirroredOrder : opaqueOrder).push_back(id);
  else if (batch.front().scheme != scheme) tm.mixedSchemes = true;
  InstanceData d;
  const float* mp = glm::value_ptr(model);
  std::copy(mp, mp + 16, d.model);
  d.tint[0] = tint.r;
  d.tint[1] = tint.g;
  d.tint[2] = tint.b;
  d.tint[3] = tint.a;
  d.scheme = scheme;
  d.tintAll = tintAll ? 1.0f : 0.0f;
  d.pad[0] = d.pad[1] = 0;
  batch.push_back(d);
  if (particle) ++stats.particles;
  else ++stats.instances;
}

void Renderer::Submit(int meshId, const Mat4& model, const Color& tint, int layer, bool tintAll) {
  Impl& r = *impl_;
  float scheme = (layer >= 0 && layer < kLayers) ? static_cast<float>(r.layerScheme[static_cast<std::size_t>(layer)]) : 0.0f;
  r.Push(meshId, model, tint, scheme, tintAll, false);
}

// Streaks use slot 0 and are tinted as a whole, whatever the model's paint mask says.
void Renderer::SubmitStreak(int meshId, const Mat4& model, const Color& tint) { impl_->Push(meshId, model, tint, 0, true, true); }

// Draws everything submitted since BeginScene and closes the scene; a second call returns at once.
void Renderer::EndScene() {
  Impl& r = *impl_;
  if (!r.inScene) return;
  r.inScene = false;
  const CameraView& cam = r.cv;

  // Near meshes first, so the depth test turns away the road and scenery
  // behind the bike, its dash and the traffic before they are shaded.
  const auto nearer = [&r](int a, int b) {
    return r.meshes[static_cast<std::size_t>(a)].nearest < r.meshes[static_cast<std::size_t>(b)].nearest;
  };
  std::sort(r.opaqueOrder.begin(), r.opaqueOrder.end(), nearer);
  std::sort(r.mirroredOrder.begin(), r.mirroredOrder.end(), nearer);
  // See-through meshes blend over what is behind them: farthest first.
  std::sort(r.seeThroughOrder.begin(), r.seeThroughOrder.end(), [&nearer](int a, int b) { return nearer(b, a); });

  // A mesh seen on layers of different schemes draws once per slot.
  const auto bySlot = [](const InstanceData& a, const InstanceData& b) { return a.scheme < b.scheme; };
  for (auto& gm : r.meshes)
    if (gm.mixedSchemes) {
      // Draw relies on equal slots lying side by side, and this must come before the upload so
      // that the buffer has the same order.
      std::sort(gm.instances.begin(), gm.instances.end(), bySlot);
      std::sort(gm.mirrored.begin(), gm.mirrored.end(), bySlot);
      std::sort(gm.seeThrough.begin(), gm.seeThrough.end(), bySlot);
    }

  // One upload for the frame, buckets back to back.
  std::size_t total = 0;
  for (int id : r.opaqueOrder) total += r.meshes[static_cast<std::size_t>(id)].instances.size();
  for (int id : r.mirroredOrder) total += r.meshes[static_cast<std::size_t>(id)].mirrored.size();
  for (int id : r.seeThroughOrder) total += r.meshes[static_cast<std::size_t>(id)].seeThrough.size();
  for (int id : r.particleOrder) total += r.meshes[static_cast<std::size_t>(id)].instances.size();
  glBindBuffer(GL_ARRAY_BUFFER, r.instanceBuffer);
  // Grows with half as much again to spare: 3000 instances give 4096, and 5000 give 7500. It does
  // not shrink.
  if (total > r.instanceCapacity) r.instanceCapacity = std::max<std::size_t>(total + total / 2, 4096);
  // New storage with no data each frame lets the driver keep the old block for draws still in
  // flight instead of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.instanceCapacity * sizeof(InstanceData)), nullptr,
               GL_STREAM_DRAW);
  std::size_t offset = 0;
  auto upload = [&](const std::vector<InstanceData>& inst) {
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset * sizeof(InstanceData)),
                    static_cast<GLsizeiptr>(inst.size() * sizeof(InstanceData)), inst.data());
    std::size_t at = offset;
    offset += inst.size();
    return at;
  };

  // Opaque meshes. The world is left-handed and the view mirrors z, so
  // outward faces arrive clockwise on screen.
  glEnable(GL_DEPTH_TEST);
  // The sky is placed exactly at depth 1, the cleared value, so a plain less-than test would
  // reject it everywhere.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glUseProgram(r.meshProgram);
  glUniformMatrix4fv(r.mu.viewProj, 1, GL_FALSE, glm::value_ptr(r.viewProj));
  const LightSettings& L = r.light;
  Vec3 toLight = -L.direction;
  // The shader wants a unit vector towards the light. A zero direction cannot be normalised and
  // falls back to light from straight above.
  toLight = glm::length(toLight) > 0 ? glm::normalize(toLight) : Vec3(0, 1, 0);
  glUniform3f(r.mu.toLight, toLight.x, toLight.y, toLight.z);
  Uniform3(r.mu.lightColor, L.color);
  Uniform3(r.mu.ambientSky, L.ambientSky);
  Uniform3(r.mu.ambientGround, L.ambientGround);
  Uniform3(r.mu.fogColor, cam.skyHorizon);
  glUniform1f(r.mu.fogStart, L.fogStart);
  glUniform1f(r.mu.fogDensity, L.fogDensity);
  glUniform1f(r.mu.specular, L.specular);
  glUniform1f(r.mu.rim, L.rim);
  glUniform1f(r.mu.unlit, 0);
  glUniform1f(r.mu.blended, 0);
  // One pass: each mesh of `order` draws its `batch`.
  auto drawAll = [&](const std::vector<int>& order, std::vector<InstanceData> GpuMesh::*batch) {
    for (int id : order) {
      GpuMesh& gm = r.meshes[static_cast<std::size_t>(id)];
      // The upload is an argument, so it has finished and returned the batch's first instance
      // before Draw starts.
      r.Draw(gm, gm.*batch, upload(gm.*batch));
    }
  };
  drawAll(r.opaqueOrder, &GpuMesh::instances);
  if (!r.mirroredOrder.empty()) {
    glFrontFace(GL_CCW);
    drawAll(r.mirroredOrder, &GpuMesh::mirrored);
    glFrontFace(GL_CW);
  }

  // Sky where nothing was drawn (depth still at the far plane).
  if (cam.drawSky) {
    // The dome is seen from inside, so face culling is off for it, and it leaves the depth buffer
    // as the meshes made it.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(r.skyProgram);
    glUniformMatrix4fv(r.su.viewProj, 1, GL_FALSE, glm::value_ptr(r.viewProj));
    Uniform3(r.su.top, cam.skyTop);
    Uniform3(r.su.horizon, cam.skyHorizon);
    glUniform3f(r.su.toSun, toLight.x, toLight.y, toLight.z);
    Uniform3(r.su.sunColor, L.color);
    glBindVertexArray(r.skyVao);
    glDrawElements(GL_TRIANGLES, r.skyIndexCount, GL_UNSIGNED_SHORT, nullptr);
    ++r.stats.drawCalls;
    r.stats.triangles += r.skyIndexCount / 3;
    // Turned back on because the see-through pass writes depth.
    glDepthMask(GL_TRUE);
  }

  // See-through meshes: lit like the rest and blended over the finished
  // scene, one draw per mesh. They write depth, so a mesh's own far side
  // stays hidden behind its near side instead of showing through it.
  if (!r.seeThroughOrder.empty()) {
    glUseProgram(r.meshProgram);
    // Stops the vertex shader from turning a lit mesh's low alpha into fog, since here alpha is
    // used for blending.
    glUniform1f(r.mu.blended, 1);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawAll(r.seeThroughOrder, &GpuMesh::seeThrough);
    glUniform1f(r.mu.blended, 0);
    glDisable(GL_BLEND);
  }

  // Streaks: blended over everything, not writing depth.
  if (!r.particleOrder.empty()) {
    // The sky may have been drawn last, so the mesh program is selected again.
    glUseProgram(r.meshProgram);
    glUniform1f(r.mu.unlit, 1);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Overlapping streaks must not hide one another. They are still depth tested, so solid things
    // in front cover them.
    glDepthMask(GL_FALSE);
    drawAll(r.particleOrder, &GpuMesh::instances);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  LeaveState();
}

// What the overlay and the next frame can count on.
void Renderer::LeaveState() {
  // With no vertex array bound, a later index buffer binding cannot alter the last mesh's array.
  glBindVertexArray(0);
  glUseProgram(0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

// Reads back the framebuffer currently bound for reading, so call it while the finished image is
// still there. Returns false on an empty size, a failed surface or a failed write.
bool Renderer::SaveScreenshot(const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  static const bool imageReady = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  (void)imageReady;  // PNG writing works without the loader, but start it once
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    log::Error(std::string("screenshot: ") + SDL_GetError());
    return false;
  }
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  auto* dst = static_cast<unsigned char*>(surface->pixels);
  for (int y = 0; y < height; ++y) {
    // GL rows run bottom up; PNG rows top down. Alpha forced opaque.
    const unsigned char* src = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
    // SDL may pad its rows, so the destination steps by pitch and the source by the tight row
    // size. At height 3, output row 0 comes from GL row 2.
    unsigned char* out = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch);
    for (std::size_t i = 0; i < row; i += 4) {
      out[i] = src[i];
      out[i + 1] = src[i + 1];
      out[i + 2] = src[i + 2];
      out[i + 3] = 255;
    }
  }
  bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) log::Error("screenshot: cannot write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace kestrio
