// The shipped interface sprites: drawn for every SVG, loadable, sized as drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/Log.h"
#include "platform/ui/UiSprite.h"

namespace kestrio {
namespace {

// The tests look sprites up by name, mostly through the one atlas from UiSpriteAtlas::Shared(),
// and compare them with the source SVGs, a fixed list of names and the atlas page bytes. Because
// that atlas is shared, the tests that switch log capture or the pixels-wanted setting put it back
// before they end. A sprite pointer is expected to stay the same from one Get to the next, so a
// test can hold it and watch its fields change.
TEST(UiSprites, EverySvgLoadsAtItsDrawnSize) {
  namespace fs = std::filesystem;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(KESTRIO_SOURCE_ASSETS) / "ui")) {
    if (entry.path().extension() != ".svg") continue;
    std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    std::string s = text.str();
    // The pattern needs whole-number width and height side by side in that order, so an SVG
    // written otherwise fails here. The matches point into s, which must therefore stay alive
    // until both sizes are read.
    ASSERT_TRUE(std::regex_search(s, m, std::regex("<svg[^>]*width=\"(\\d+)\" height=\"(\\d+)\"")));
    const UiSprite* sprite = UiSpriteAtlas::Shared().Get(name);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, std::stoi(m[1]));
    EXPECT_EQ(sprite->height, std::stoi(m[2]));
    ++count;
  }
  // With no SVG in the folder the loop would check nothing and still pass.
  EXPECT_GT(count, 0);
}

TEST(UiSprites, TheHudAndMenuSetIsComplete) {
  const char* names[] = {
      "clock_normal", "clock_warning", "clock_danger", "distance_normal", "distance_warning", "distance_danger",
      "checkpoint_pending", "checkpoint_reached", "finish_pending", "finish_reached", "badge_round",
      "badge_shield", "badge_ribbon", "button_normal", "button_pressed", "button_disabled", "pedal_accelerator",
      "pedal_brake", "steer_left", "steer_right", "pause", "coin", "coin_pile", "lock", "ring", "panel", "star",
      "warning", "close", "home", "retry", "next", "bike_1", "bike_2", "bike_3", "bike_4", "bike_5", "bike_6",
      "bike_7", "bike_8"};
  for (const char* n : names) EXPECT_NE(UiSpriteNamed(n), nullptr) << n;
  // Stretchable ones carry their nine-slice margins.
  EXPECT_GT(UiSpriteNamed("button_normal")->border.x, 0);
  EXPECT_GT(UiSpriteNamed("panel")->border.w, 0);
}

TEST(UiSprites, SharedAtlasHoldsPremultipliedPixelsAndMissingNamesFailOnce) {
  UiSpriteAtlas& atlas = UiSpriteAtlas::Shared();
  const UiSprite* ring = atlas.Get("ring");
  ASSERT_NE(ring, nullptr);
  const UiAtlasPage& page = *atlas.pages()[ring->page];
  // Every pixel's colour is at most its alpha once premultiplied.
  int x0 = static_cast<int>(ring->uvMin.x * page.width), y0 = static_cast<int>(ring->uvMax.y * page.height);
  // y0 comes from uvMax.y, so the larger v is the sprite's first row in page memory. Every seventh
  // pixel is sampled: a 64-pixel side gives offsets 0, 7, up to 63, ten in all.
  for (int y = y0; y < y0 + ring->height; y += 7)
    for (int x = x0; x < x0 + ring->width; x += 7) {
      const uint8_t* p = page.rgba.data() + (static_cast<std::size_t>(y) * page.width + x) * 4;
      ASSERT_LE(p[0], p[3]);
    }
  log::CaptureForTests(true);
  EXPECT_EQ(atlas.Get("no_such_sprite"), nullptr);
  EXPECT_EQ(atlas.Get("no_such_sprite"), nullptr);
  std::string logged = log::TakeCaptured();
  log::CaptureForTests(false);
  // A second mention of the name would put rfind's position after find's.
  EXPECT_EQ(logged.find("no_such_sprite"), logged.rfind("no_such_sprite"));  // logged once
  EXPECT_EQ(atlas.Get("../../etc/passwd"), nullptr);  // outside the assets: refused
}

// A process that draws nothing reads only the images' sizes; asked for again
// once pixels are wanted, the same sprite gets them.
TEST(UiSprites, SizesOnlyUntilPixelsAreWanted) {
  UiSpriteAtlas& atlas = UiSpriteAtlas::Shared();
  atlas.SetPixelsWanted(false);
  const std::size_t pages = atlas.pages().size();
  const uint32_t version = pages ? atlas.pages()[0]->version : 0;
  const UiSprite* panel = atlas.Get("panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->placed);
  EXPECT_EQ(atlas.Get("panel"), panel);
  EXPECT_EQ(atlas.pages().size(), pages);
  // There may be no page yet, and then there is no version to compare.
  if (pages) {
    EXPECT_EQ(atlas.pages()[0]->version, version);
  }
  EXPECT_EQ(panel->border, Vec4(56, 56, 56, 56));
  const int w = panel->width, h = panel->height;
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  EXPECT_EQ(atlas.Get("no_such_sprite_either"), nullptr);

  atlas.SetPixelsWanted(true);
  // The pixels must arrive in the same sprite object, since the checks below read them through the
  // pointer taken earlier.
  ASSERT_EQ(atlas.Get("panel"), panel);
  EXPECT_TRUE(panel->placed);
  EXPECT_EQ(panel->width, w);
  EXPECT_EQ(panel->height, h);
  const UiAtlasPage& page = *atlas.pages()[panel->page];
  // Averaging both uv corners gives the centre whichever way v runs. The + 3 below picks the alpha
  // byte of that pixel.
  const int cx = static_cast<int>((panel->uvMin.x + panel->uvMax.x) * 0.5f * page.width);
  const int cy = static_cast<int>((panel->uvMin.y + panel->uvMax.y) * 0.5f * page.height);
  EXPECT_GT(page.rgba[(static_cast<std::size_t>(cy) * page.width + cx) * 4 + 3], 0);  // the middle is not empty
}

}  // namespace
}  // namespace kestrio
