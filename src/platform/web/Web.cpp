#include "platform/web/Web.h"

#include <emscripten.h>
#include <emscripten/stack.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace kestrio::web {

namespace {

struct Loop {
  std::function<bool()> frame;
  std::function<int()> finish;
};
Loop& TheLoop() {
  static Loop loop;
  return loop;
}

// The frames run on the stack of the call that started the loop: its locals
// are the game. The exception that ends that call passes through the
// exception wrappers, and each puts the stack pointer back where it was; so
// from the first frame on, everything runs below the deepest point instead.
uintptr_t stackFloor = 0;

EM_JS(void, kestrio_web_move_stack, (uintptr_t to), { stackRestore(to); });

__attribute__((noinline)) void FrameBody() {
  Loop& loop = TheLoop();
  try {
    if (loop.frame()) return;
  } catch (const std::exception& e) {
    // Where the desktop would stop with this, the page says it and stops.
    std::fprintf(stderr, "kestrio: uncaught exception: %s\n", e.what());
    emscripten_cancel_main_loop();
    std::abort();
  }
  emscripten_cancel_main_loop();
  const int status = loop.finish();
  std::printf("kestrio: exit %d\n", status);
  std::fflush(stdout);
  EM_ASM({ if (Module.kestrioExit) Module.kestrioExit($0); }, status);
}

// No locals here (nothing on the stack) before the move.
void OneFrame() {
  if (stackFloor) {
    kestrio_web_move_stack(stackFloor);
    stackFloor = 0;
  }
  FrameBody();
}

struct MotionSample {
  bool seen = false;
  float v[3] = {0, 0, 0};
  int angle = 0;
};
MotionSample& TheMotion() {
  static MotionSample m;
  return m;
}

}  // namespace

void RunMainLoop(std::function<bool()> frame, std::function<int()> finish) {
  TheLoop() = {std::move(frame), std::move(finish)};
  stackFloor = (emscripten_stack_get_current() - 1024) & ~uintptr_t{15};
  // 0: the browser's animation frames set the pace. Simulating the infinite
  // loop leaves the caller's stack as it is.
  emscripten_set_main_loop(OneFrame, 0, 1);
  std::abort();  // not reached
}

bool Motion(float v[3], int& screenAngle) {
  const MotionSample& m = TheMotion();
  if (!m.seen) return false;
  for (int i = 0; i < 3; ++i) v[i] = m.v[i];
  screenAngle = m.angle;
  return true;
}

void PersistProfile() {
  EM_ASM({ if (Module.kestrioPersist) Module.kestrioPersist(); });
}

std::string StorageProblem(const std::string& path) {
  // wasm32: a pointer fits the int EM_ASM returns.
  char* why = reinterpret_cast<char*>(EM_ASM_INT({
    const problem = Module.kestrioStorageProblem ? Module.kestrioStorageProblem(UTF8ToString($0)) : "";
    if (!problem) return 0;
    const size = lengthBytesUTF8(problem) + 1;
    const out = _malloc(size);
    stringToUTF8(problem, out, size);
    return out;
  }, path.c_str()));
  if (!why) return {};
  std::string text = why;
  std::free(why);
  return text;
}

}  // namespace kestrio::web

// The page's devicemotion handler.
extern "C" EMSCRIPTEN_KEEPALIVE void kestrio_web_motion(float x, float y, float z, int screenAngle) {
  auto& m = kestrio::web::TheMotion();
  m.seen = true;
  m.v[0] = x;
  m.v[1] = y;
  m.v[2] = z;
  m.angle = screenAngle;
}
