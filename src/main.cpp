#include "app/App.h"

#ifdef __EMSCRIPTEN__
#include <cstdio>

// A run that ends before the browser's frames start says so as the loop's end does.
int main(int argc, char** argv) {
  const int status = kestrio::RunApp(argc, argv);
  std::printf("kestrio: exit %d\n", status);
  return status;
}
#else
int main(int argc, char** argv) { return kestrio::RunApp(argc, argv); }
#endif

#ifdef KESTRIO_INSTALLED_COPY
#include "platform/Assets.h"
// The installed game reads only its installed data and carries no path of the
// source or build tree: this replaces the game library's BuildTreeInputs().
kestrio::assets::RootInputs kestrio::assets::BuildTreeInputs() { return {}; }
#endif

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only: a display driver unloaded at exit leaves its leaks
// without a module to name, so tests/lsan.supp could not match them.
extern "C" int dlclose(void*) { return 0; }
#endif
