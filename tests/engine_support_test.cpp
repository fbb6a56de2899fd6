// Text assets by path and the log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Assets.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Assets, LooksUpWithAndWithoutExtension) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.File("Missions"));
  Write(dir.File("Missions/m01.json"), "{\"a\":1}");
  Write(dir.File("notes.txt"), "hello");
  Write(dir.File("plain"), "as is");
  assets::SetRootForTests(dir.path());
  EXPECT_EQ(assets::LoadText("Missions/m01"), "{\"a\":1}");
  EXPECT_EQ(assets::LoadText("Missions/m01.json"), "{\"a\":1}");
  EXPECT_EQ(assets::LoadText("notes"), "hello");
  EXPECT_EQ(assets::LoadText("plain"), "as is");
  EXPECT_FALSE(assets::LoadText("Missions/m02").has_value());
  // Paths stay inside the asset roots.
  log::SetStderr(false);
  EXPECT_FALSE(assets::LoadText("../" + std::filesystem::path(dir.path()).filename().string() + "/plain"));
  EXPECT_FALSE(assets::LoadText(dir.File("plain")).has_value());
  EXPECT_EQ(assets::SearchRoots(), std::vector<std::string>{dir.path()});
  assets::SetRootForTests("");
  auto roots = assets::SearchRoots();
  ASSERT_GE(roots.size(), 2u);
  EXPECT_EQ(roots.back(), KESTRIO_SOURCE_ASSETS);
}

TEST(Log, WritesFileKeepsPreviousRunAndFiltersLevels) {
  test::TempDir dir;
  std::string path = dir.File("kestrio.log");
  log::SetStderr(false);
  log::OpenFile(path);
  log::Info("first run");
  log::OpenFile(path);  // a new run
  log::SetMinLevel(log::Level::Warning);
  log::Info("hidden");
  log::Warn("shown");
  log::CloseFile();
  log::SetMinLevel(log::Level::Info);
  EXPECT_EQ(Read(path + ".1"), "[info] first run\n");
  EXPECT_EQ(Read(path), "[warning] shown\n");

  log::CaptureForTests(true);
  log::Error("captured");
  EXPECT_EQ(log::TakeCaptured(), "[error] captured\n");
  EXPECT_EQ(log::TakeCaptured(), "");
  log::CaptureForTests(false);
}

}  // namespace
}  // namespace kestrio
