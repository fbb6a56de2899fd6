// Text assets by path, the log file, and buffers that start out zero.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/ZeroedAllocator.h"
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

// Where the game data is looked for: the installed folder relative to the
// executable, in the build tree only for a binary inside it, KESTRIO_ASSETS
// first when set.
TEST(Assets, FindsTheFoldersForEachKindOfCopy) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  for (const char* sub : {"usr/games", "usr/share/games/kestrio", "opt/k/data", "opt/bin", "b/assets", "b/tests", "b2",
                          "src/assets", "mine"})
    fs::create_directories(dir.File(sub));
  const std::string share = dir.File("usr/share/games/kestrio"), gen = dir.File("b/assets"),
                    src = dir.File("src/assets"), mine = dir.File("mine"), gone = dir.File("gone");
  const std::string games = "../share/games/kestrio";
  struct Case {
    const char* name;
    std::string env, exeDir, sourceAssets, installedData;
    std::vector<std::string> roots, tried;
  };
  const Case cases[] = {
      {"installed", "", dir.File("usr/games/"), src, games, {share}, {share}},
      {"installed, the variable first", mine, dir.File("usr/games"), src, games, {mine, share}, {mine, share}},
      {"installed with its data below the executable", "", dir.File("opt/k"), src, "data", {dir.File("opt/k/data")},
       {dir.File("opt/k/data")}},
      {"variable naming a missing folder", gone, dir.File("usr/games"), src, games, {}, {gone}},
      {"build tree", "", dir.File("b"), src, games, {gen, src}, {dir.File("share/games/kestrio"), gen, src}},
      {"test binary in the build tree", "", dir.File("b/tests/"), src, games, {gen, src},
       {dir.File("b/share/games/kestrio"), gen, src}},
      {"build tree without its sources", "", dir.File("b"), gone, games, {}, {dir.File("share/games/kestrio"), gen, gone}},
      {"built without an install layout", "", dir.File("b"), src, "", {gen, src}, {gen, src}},
      // A copy outside the build tree never reads it, even when it is still there.
      {"copied elsewhere", "", dir.File("opt/bin"), src, games, {}, {dir.File("opt/share/games/kestrio")}},
      {"beside the build tree", "", dir.File("b2"), src, games, {}, {dir.File("share/games/kestrio")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    assets::RootSearch found = assets::FindRoots({c.env, c.exeDir, dir.File("b"), gen, c.sourceAssets, c.installedData});
    EXPECT_EQ(found.roots, c.roots);
    EXPECT_EQ(found.tried, c.tried);
  }
  // A build-time tool knows no build folder and reads the sources it was given.
  assets::RootSearch tool = assets::FindRoots({"", dir.File("b/tools"), "", "", src, games});
  EXPECT_EQ(tool.roots, std::vector<std::string>{src});
}

// Atlas pages are sized without writing zeros over them: they must read zero
// all the same, when made, grown, copied or filled with a value.
TEST(ZeroedBytes, ReadZeroUntilWritten) {
  ZeroedBytes page(1 << 22);
  page[12345] = 7;
  for (std::size_t i = 0; i < page.size(); i += 4093) ASSERT_EQ(page[i], 0) << i;
  EXPECT_EQ(page[12345], 7);
  page.resize(page.size() * 2);  // regrown into new memory
  EXPECT_EQ(page[12345], 7);
  for (std::size_t i = 1 << 22; i < page.size(); i += 4093) ASSERT_EQ(page[i], 0) << i;
  ZeroedBytes copy = page;
  EXPECT_EQ(copy[12345], 7);
  ZeroedBytes filled(100, 255);
  EXPECT_EQ(filled[99], 255);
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
