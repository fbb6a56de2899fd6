#pragma once
// An off-screen X server (Xvfb) for window tests, benchmarks and screenshots
// on machines without a display. Start() picks a free display number, waits
// until the server accepts clients and points DISPLAY at it; the destructor
// stops the server and restores DISPLAY.
#include <string>

namespace kestrio {

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  static bool Available();  // the Xvfb program is installed
  bool Start(int width = 1280, int height = 720);
  void Stop();

  bool running() const { return pid_ > 0; }
  const std::string& display() const { return display_; }  // ":N"
  const std::string& error() const { return error_; }

 private:
  int pid_ = -1;
  std::string display_;
  std::string previousDisplay_;
  bool hadPreviousDisplay_ = false;
  std::string error_;
};

}  // namespace kestrio
