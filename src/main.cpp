#include "app/App.h"

int main(int argc, char** argv) { return kestrio::RunApp(argc, argv); }

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only: a display driver unloaded at exit leaves its leaks
// without a module to name, so tests/lsan.supp could not match them.
extern "C" int dlclose(void*) { return 0; }
#endif
