// The bike pictures rendered at build time: every picture the catalogue names
// is there for the interface, shows a bike on a transparent background, each
// bike's pictures differ from every other bike's, and rendering again gives
// the same bytes. Runs the generator as a child process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "data/Catalogue.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/ui/UiSprite.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

struct Named {
  std::string bike, field, sprite;
};

// Every picture name of the catalogue's display entries.
std::vector<Named> CataloguePictures() {
  std::vector<Named> out;
  const Catalogue c = LoadCatalogue().value();
  for (const BikesUI& ui : c.bikeUI) {
    out.push_back({ui.dispName, "icon", ui.icon});
    out.push_back({ui.dispName, "sprite", ui.sprite});
    out.push_back({ui.dispName, "curSprite", ui.curSprite});
    out.push_back({ui.dispName, "unlockSprite", ui.unlockSprite});
  }
  return out;
}

std::string PathOf(const std::string& sprite) { return assets::Resolve("ui/" + sprite + ".png").value_or(""); }

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BikePictures, EveryCataloguePictureLoadsAndShowsABike) {
  log::SetStderr(false);
  const std::vector<Named> pictures = CataloguePictures();
  ASSERT_EQ(pictures.size(), 40u);
  for (const Named& n : pictures) {
    SCOPED_TRACE(n.bike + " " + n.field + " " + n.sprite);
    const UiSprite* sprite = UiSpriteNamed(n.sprite);
    ASSERT_NE(sprite, nullptr);
    EXPECT_GT(sprite->width, 0);
    EXPECT_GT(sprite->height, 0);

    test::Screenshot pic(PathOf(n.sprite));
    ASSERT_TRUE(pic.ok()) << pic.error();
    EXPECT_EQ(pic.width(), sprite->width);
    long opaque = 0, clear = 0, coloured = 0;
    for (int y = 0; y < pic.height(); ++y)
      for (int x = 0; x < pic.width(); ++x) {
        const unsigned char* p = pic.Pixel(x, y);
        if (p[3] == 255) ++opaque;
        if (p[3] == 0) ++clear;
        if (p[3] == 255 && std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60) ++coloured;
      }
    const double area = static_cast<double>(pic.width()) * pic.height();
    // A bike filling a good part of the frame, on a background that lets the screen show through.
    EXPECT_GT(opaque / area, 0.2) << opaque;
    EXPECT_GT(clear / area, 0.25) << clear;
    EXPECT_GT(coloured, 0) << "the paint shows";
    for (auto [x, y] : {std::pair{0, 0}, {pic.width() - 1, 0}, {0, pic.height() - 1}, {pic.width() - 1, pic.height() - 1}})
      EXPECT_EQ(pic.Pixel(x, y)[3], 0) << "corner " << x << "," << y;
  }
}

// Mean colour difference over the pixels both pictures cover (0..255).
double Difference(const test::Screenshot& a, const test::Screenshot& b) {
  double sum = 0;
  long n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const unsigned char *p = a.Pixel(x, y), *q = b.Pixel(x, y);
      if (p[3] < 128 && q[3] < 128) continue;
      sum += (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2])) / 3.0;
      ++n;
    }
  return n ? sum / static_cast<double>(n) : 0;
}

TEST(BikePictures, EveryBikeLooksLikeItself) {
  const Catalogue c = LoadCatalogue().value();
  for (const char* field : {"icon", "unlockSprite"}) {
    std::vector<std::unique_ptr<test::Screenshot>> pics;
    for (const BikesUI& ui : c.bikeUI)
      pics.push_back(std::make_unique<test::Screenshot>(PathOf(std::string(field) == "icon" ? ui.icon : ui.unlockSprite)));
    for (std::size_t i = 0; i < pics.size(); ++i)
      for (std::size_t j = i + 1; j < pics.size(); ++j) {
        SCOPED_TRACE(std::string(field) + ": " + c.bikeUI[i].dispName + " / " + c.bikeUI[j].dispName);
        ASSERT_TRUE(pics[i]->ok() && pics[j]->ok());
        ASSERT_EQ(pics[i]->width(), pics[j]->width());
        EXPECT_GT(Difference(*pics[i], *pics[j]), 8.0);
      }
  }
  // Each place has its own size: a small thumbnail, wide popup pictures.
  const BikesUI& first = c.bikeUI.front();
  test::Screenshot icon(PathOf(first.icon)), sprite(PathOf(first.sprite)), popup(PathOf(first.unlockSprite));
  ASSERT_TRUE(icon.ok() && sprite.ok() && popup.ok());
  EXPECT_LT(icon.width(), sprite.width());
  EXPECT_GT(static_cast<double>(popup.width()) / popup.height(), 1.7) << "the popups' wide boxes";
}

TEST(BikePictures, RenderingAgainGivesTheSameBytes) {
  test::TempDir dir;
  std::string output;
  ASSERT_EQ(test::RunCommand(std::string("'") + KESTRIO_BIKEPICS + "' '" + dir.path() + "' 2>&1", &output), 0) << output;
  for (const Named& n : CataloguePictures()) {
    SCOPED_TRACE(n.sprite);
    const std::string again = Bytes(dir.File(n.sprite + ".png"));
    ASSERT_FALSE(again.empty());
    EXPECT_TRUE(again == Bytes(PathOf(n.sprite))) << "differs from the build's picture";
  }
  // Nothing else is written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 40);
}

}  // namespace
}  // namespace kestrio
