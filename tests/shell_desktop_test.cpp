// What the desktop game keeps of the player's machine: the quality a first
// start picks for the renderer, the window it reopens, where F12 pictures go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/SettingsManager.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "app/CommandLine.h"
#include "app/PicturesFolder.h"
#include "app/WindowedGame.h"
#include "support/GameStart.h"

namespace kestrio {
namespace {

TEST(Desktop, TheFirstStartPicksTheQualityForTheRendererAndKeepsItAsThePlayersChoice) {
  log::SetStderr(false);
  struct Case {
    const char* renderer;
    int quality;
  };
  // Software renderers get quality 0 and graphics cards 1. The last name contains "LLVM" without
  // being llvmpipe, so a match on that word alone would wrongly put a real card at 0.
  for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", 0}, Case{"softpipe", 0},
                        Case{"Google SwiftShader", 0}, Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 1},
                        Case{"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", 1}}) {
    SCOPED_TRACE(c.renderer);
    auto store = KeyValueStore::Open(":memory:");
    {
      // The first start ends with this scope while the store lives on, so the second start below
      // can know the quality only from what was saved.
      test::GameStart game(*store);
      SettingsManager& s = *SettingsManager::Instance();
      ASSERT_EQ(s.prefs.quality, SettingsManager::kQualityUnset);
      EXPECT_TRUE(s.ChooseQualityFor(c.renderer));
      EXPECT_EQ(s.prefs.quality, c.quality);
      // A later start on another renderer keeps what was stored.
      EXPECT_FALSE(s.ChooseQualityFor(c.quality == 0 ? "AMD Radeon" : "llvmpipe"));
    }
    test::GameStart again(*store);
    EXPECT_EQ(SettingsManager::Instance()->prefs.quality, c.quality) << "saved";
    EXPECT_FALSE(SettingsManager::Instance()->ChooseQualityFor("llvmpipe"));
  }
}

TEST(Desktop, TheWindowReopensAsItWasLeftUnlessTheCommandLineOrARepeatableRunSaysOtherwise) {
  SettingPrefs saved;
  saved.fullscreen = true;
  saved.windowWidth = 1600;
  saved.windowHeight = 900;
  Options plain;
  Options sized;
  sized.width = 800;
  sized.height = 600;
  // Marks the size as asked for on the command line; the options in plain leave it unset.
  sized.sizeGiven = true;
  struct Case {
    const Options* opts;
    SettingPrefs prefs;
    bool repeatable;
    int w, h;
    bool full;
  };
  const Case cases[] = {
      {&plain, SettingPrefs{}, false, 1280, 720, false},  // nothing saved yet
      {&plain, saved, false, 1600, 900, true},
      {&sized, saved, false, 800, 600, true},
      {&plain, saved, true, 1280, 720, false},  // scripts and screenshots look the same everywhere
  };
  // Size and fullscreen are decided separately: with 800 by 600 given, the saved 1600 by 900 gives
  // way but the saved fullscreen stays. A repeatable run ignores both and opens a 1280 by 720
  // window.
  for (const Case& c : cases) {
    const WindowPlacement p = ChooseWindowPlacement(*c.opts, c.prefs, c.repeatable);
    EXPECT_EQ(p.width, c.w);
    EXPECT_EQ(p.height, c.h);
    EXPECT_EQ(p.fullscreen, c.full);
  }
}

TEST(Desktop, ScreenshotsGoToThePicturesFolderTheUserDirsFileNames) {
  struct Case {
    const char* text;
    const char* folder;
  };
  // The cases fix the reading rules: $HOME is replaced, a trailing slash is cut, commented lines
  // are skipped, the last assignment wins, and a relative or missing entry gives an empty result.
  const Case cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ana/Bilder"},
      {"# XDG_PICTURES_DIR=\"$HOME/old\"\n  XDG_PICTURES_DIR=\"/srv/pics/\"  \n", "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},  // the home folder: the file's "none"
      {"XDG_PICTURES_DIR=relative\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ana/b"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PicturesDirFromUserDirs(c.text, "/home/ana"), c.folder) << c.text;

  // A second picture in the same second does not overwrite the first.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrio-shots-test";
  // Pictures left by an interrupted run would already occupy names, so the folder starts empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // One fixed time for both calls puts the two pictures in the same second.
  const std::time_t when = 1767225600;
  const std::string first = FreeScreenshotPath(dir.string(), when);
  EXPECT_EQ(std::filesystem::path(first).extension(), ".png");
  // The function only proposes a name. The file must exist for that name to count as taken, and
  // the temporary stream closes it at the end of this statement.
  std::ofstream(first) << "x";
  const std::string second = FreeScreenshotPath(dir.string(), when);
  EXPECT_NE(second, first);
  EXPECT_FALSE(std::filesystem::exists(second));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kestrio
