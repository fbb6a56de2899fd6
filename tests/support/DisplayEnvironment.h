#pragma once
// One off-screen X server for all the tests of a binary that needs a display:
// started before the first test, stopped after the last. Register it once per
// binary, at namespace scope:
//   [[maybe_unused]] auto* const gDisplayEnv = test::AddDisplayEnvironment();
// Where Xvfb is not installed nothing starts and SharedDisplay() stays null;
// where it is installed but does not start, that is a failure.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Log.h"
#include "platform/VirtualDisplay.h"

namespace kestrio::test {

namespace display_detail {
inline VirtualDisplay* shared = nullptr;

class DisplayEnvironment : public ::testing::Environment {
 public:
  DisplayEnvironment(int width, int height) : width_(width), height_(height) {}
  void SetUp() override {
    log::SetStderr(false);
    if (!VirtualDisplay::Available()) return;
    display_ = std::make_unique<VirtualDisplay>();
    if (display_->Start(width_, height_)) shared = display_.get();
    else ADD_FAILURE() << "Xvfb is installed but did not start: " << display_->error();
  }
  void TearDown() override {
    shared = nullptr;
    display_.reset();
  }

 private:
  int width_, height_;
  std::unique_ptr<VirtualDisplay> display_;
};
}  // namespace display_detail

// The running server, or null (not installed, did not start, or outside the tests).
inline VirtualDisplay* SharedDisplay() { return display_detail::shared; }

inline ::testing::Environment* AddDisplayEnvironment(int width = 1280, int height = 720) {
  return ::testing::AddGlobalTestEnvironment(new display_detail::DisplayEnvironment(width, height));
}

}  // namespace kestrio::test
