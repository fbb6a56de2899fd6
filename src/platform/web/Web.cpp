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

}  // namespace

void RunMainLoop(std::function<bool()> frame, std::function<int()> finish) {
  TheLoop() = {std::move(frame), std::move(finish)};
  stackFloor = (emscripten_stack_get_current() - 1024) & ~uintptr_t{15};
  // The page moves it there as soon as main is left, so that an event
  // handled before the first frame does not run over the game's locals either.
  EM_ASM({ Module.kestrioStackFloor = $0; }, stackFloor);
  // 0: the browser's animation frames set the pace. Simulating the infinite
  // loop leaves the caller's stack as it is.
  emscripten_set_main_loop(OneFrame, 0, 1);
  std::abort();  // not reached
}

// The page keeps the latest sample and the game reads it once a frame.
bool Motion(float v[3], int& screenAngle) {
  float m[4];
  if (!EM_ASM_INT({
        const s = Module.kestrioMotion;
        if (!s) return 0;
        for (let i = 0; i < 4; ++i) HEAPF32[($0 >> 2) + i] = s[i];
        return 1;
      }, m))
    return false;
  for (int i = 0; i < 3; ++i) v[i] = m[i];
  screenAngle = static_cast<int>(m[3]);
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

std::string TakeStorageFailure() {
  // Raised by the page's storage callback.
  if (!EM_ASM_INT({
        const failed = Module.kestrioStorageFailed;
        Module.kestrioStorageFailed = false;
        return failed ? 1 : 0;
      }))
    return {};
  std::string why = StorageProblem("/profile/");
  return why.empty() ? "the browser stopped keeping the save" : why;
}

}  // namespace kestrio::web
