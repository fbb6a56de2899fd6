/*
 * Formats numbers into fixed stack buffers. Int, Float and Printf hand their result to Put, which
 * copes with a missing widget and a cut-off string; the other functions write into the caller's
 * buffer and return a length.
 */
#include "menu/MenuText.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "platform/Text.h"
#include "platform/ui/UiText.h"

namespace kestrio::MenuText {

namespace {
// n is the length the formatter wanted, which can exceed what fitted: 200 characters into a
// 160-byte buffer gives 159 here. A negative n, a formatting error, leaves the old text standing.
void Put(UiText* text, const char* buf, int n, std::size_t size) {
  if (!text || n < 0) return;
  text->SetText(std::string_view(buf, std::min(static_cast<std::size_t>(n), size - 1)));
}
}  // namespace

void Int(UiText* text, int value) {
  char buf[24];
  Put(text, buf, std::snprintf(buf, sizeof buf, "%d", value), sizeof buf);
}

void Float(UiText* text, float value) {
  char buf[48];
  Put(text, buf, FormatFloatTo(buf, sizeof buf, value), sizeof buf);
}

void Printf(UiText* text, const char* format, ...) {
  if (!text) return;
  char buf[160];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  Put(text, buf, n, sizeof buf);
}

int PlayTime(char* out, std::size_t size, float seconds) {
  // A broken save cannot make the clock read backwards.
  const double t = std::isfinite(seconds) && seconds > 0 ? static_cast<double>(seconds) : 0.0;
  // For example, 3725 seconds gives 1 hour, 2 minutes and 5 seconds, written 01:02:05.
  const long long hours = static_cast<long long>(std::floor(t / 3600));
  const int minutes = static_cast<int>(std::floor(std::fmod(t, 3600) / 60));
  const int secs = static_cast<int>(std::floor(std::fmod(t, 60)));
  return std::snprintf(out, size, "%02lld:%02d:%02d", hours, minutes, secs);
}

int Distance(char* out, std::size_t size, float km) {
  const int n = FormatFloatTo(out, size, Round2(km));
  // With no room left the unit is skipped, as the subtraction below would wrap around.
  if (n < 0 || static_cast<std::size_t>(n) >= size) return n;
  return n + std::snprintf(out + n, size - static_cast<std::size_t>(n), " km");
}

int Speed(char* out, std::size_t size, float kmh) {
  return std::snprintf(out, size, "%d km/h", RoundToInt(kmh));
}

}  // namespace kestrio::MenuText
