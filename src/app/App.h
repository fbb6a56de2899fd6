#pragma once
namespace kestrio {
// Parses the command line, opens the data directory and store, and runs the
// requested mode. Returns the process exit status.
int RunApp(int argc, char** argv);
}  // namespace kestrio
