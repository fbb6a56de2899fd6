// Temporary stand-in so the executable links until the app shell lands.
#include "shell/App.h"

namespace kestrio {
int RunApp(int, char**) { return 0; }
}  // namespace kestrio
