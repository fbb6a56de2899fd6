#pragma once
// A screenshot PNG read back as RGBA bytes, for the tests that check what a
// window drew. Reading the file checks the writing and the row order too.
#include <SDL.h>
#include <SDL_image.h>

#include <string>

namespace kestrio::test {

class Screenshot {
 public:
  explicit Screenshot(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
      error_ = IMG_GetError();
      return;
    }
    surface_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    if (!surface_) error_ = SDL_GetError();
    SDL_FreeSurface(raw);
  }
  ~Screenshot() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  Screenshot(const Screenshot&) = delete;
  Screenshot& operator=(const Screenshot&) = delete;

  bool ok() const { return surface_ != nullptr; }
  const std::string& error() const { return error_; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  // The RGBA bytes of a pixel (origin top left).
  const unsigned char* Pixel(int x, int y) const {
    return static_cast<const unsigned char*>(surface_->pixels) + y * surface_->pitch + x * 4;
  }
  // A pixel as 0xRRGGBB.
  int Rgb(int x, int y) const {
    const unsigned char* p = Pixel(x, y);
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }

 private:
  SDL_Surface* surface_ = nullptr;
  std::string error_;
};

}  // namespace kestrio::test
