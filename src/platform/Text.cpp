#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kestrio {

namespace {

// Rounds the decimal number written in `sci` (shortest scientific form,
// "d.dddde±x") to `decimals` places, half to even, on its written digits.
// Returns the result as text for strtod/strtof.
void RoundWritten(const char* sci, int decimals, char* out, std::size_t outSize) {
  bool negative = false;
  const char* p = sci;
  if (*p == '-') { negative = true; ++p; }
  char digits[64];
  int n = 0;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && n < 63) digits[n++] = *p;
  int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
  // digits[i] has weight 10^(exponent - i); keep those at or above 10^-decimals.
  int keep = exponent + decimals + 1;
  unsigned long long kept = 0;
  bool up = false;
  if (keep >= 0) {
    for (int i = 0; i < keep && i < n; ++i) kept = kept * 10 + static_cast<unsigned>(digits[i] - '0');
    for (int i = n; i < keep; ++i) kept *= 10;  // cannot happen for callers (they return early)
    if (keep < n) {
      int first = digits[keep] - '0';
      bool restNonZero = false;
      for (int i = keep + 1; i < n; ++i)
        if (digits[i] != '0') restNonZero = true;
      up = first > 5 || (first == 5 && (restNonZero || (kept & 1ULL)));
    }
  }
  if (up) ++kept;
  std::snprintf(out, outSize, "%s%llue%d", (negative && kept) ? "-" : "", kept, -decimals);
}

int DigitsAfterPoint(const char* sci) {
  // significant digits - 1 - exponent
  int n = 0;
  const char* p = sci;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') ++n;
  int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
  return n - 1 - exponent;
}

}  // namespace

int RoundToInt(double v) {
  if (std::isnan(v)) return 0;
  double r = std::nearbyint(v);  // default rounding mode: half to even
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

int AddSaturating(int a, long long b) {
  if (b > 0 && a > INT_MAX - b) return INT_MAX;
  if (b < 0 && a < INT_MIN - b) return INT_MIN;
  return static_cast<int>(a + b);
}

double RoundHalfEven(double v, int decimals) {
  if (!std::isfinite(v) || v == 0) return v;
  char sci[64];
  // A value that is exactly a float was most likely computed as one: round
  // the digits the float prints as (2.675f reads "2.675", not 2.67499995...).
  float f = static_cast<float>(v);
  std::to_chars_result r;
  if (static_cast<double>(f) == v)
    r = std::to_chars(sci, sci + sizeof sci - 1, f, std::chars_format::scientific);
  else
    r = std::to_chars(sci, sci + sizeof sci - 1, v, std::chars_format::scientific);
  *r.ptr = '\0';
  if (DigitsAfterPoint(sci) <= decimals) return v;
  char out[64];
  RoundWritten(sci, decimals, out, sizeof out);
  return std::strtod(out, nullptr);
}

float Round2(float v) {
  if (!std::isfinite(v) || v == 0) return v;
  // Called every frame, so the digits are written out only near a tie.
  // v * 100 is exact in a double and the shortest digits of v lie within half
  // a float step of v, so well away from a tie both round to the same k; and
  // no k / 100 this small lies on or next to a float midpoint, so going
  // through the double gives the float strtof would.
  const float a = std::fabs(v);
  if (a < 65536.0f) {
    const double x = static_cast<double>(v) * 100.0;
    const double lo = std::floor(x);
    const double step = static_cast<double>(std::nextafter(a, INFINITY) - a);
    if (std::fabs(x - (lo + 0.5)) > 100.0 * step) {
      const double k = std::nearbyint(x);
      return k == 0 ? 0.0f : static_cast<float>(k / 100.0);
    }
  }
  char sci[64];
  auto r = std::to_chars(sci, sci + sizeof sci - 1, v, std::chars_format::scientific);
  *r.ptr = '\0';
  if (DigitsAfterPoint(sci) <= 2) return v;
  char out[64];
  RoundWritten(sci, 2, out, sizeof out);
  return std::strtof(out, nullptr);
}

int FormatFloatTo(char* buffer, std::size_t size, float v) {
  if (v == 0) v = 0;  // no "-0"
  if (std::isnan(v)) return std::snprintf(buffer, size, "NaN");
  if (std::isinf(v)) return std::snprintf(buffer, size, v > 0 ? "Infinity" : "-Infinity");
  int n = std::snprintf(buffer, size, "%.7g", static_cast<double>(v));
  for (int i = 0; i < n && static_cast<std::size_t>(i) < size; ++i)
    if (buffer[i] == 'e') buffer[i] = 'E';
  return n;
}

int FormatIntTo(char* buffer, std::size_t size, int v, int width) {
  char out[48];
  char digits[12];
  int nd = 0;
  unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  do {
    digits[nd++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  int len = 0;
  if (v < 0) out[len++] = '-';
  for (int pad = std::min(width, 32) - len - nd; pad > 0; --pad) out[len++] = '0';
  while (nd) out[len++] = digits[--nd];
  if (size > 0) {
    const std::size_t copy = std::min(static_cast<std::size_t>(len), size - 1);
    std::memcpy(buffer, out, copy);
    buffer[copy] = '\0';
  }
  return len;
}

std::string FormatFloat(float v) {
  char buf[32];
  int n = FormatFloatTo(buf, sizeof buf, v);
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string FormatPad3(float v) {
  long long n = RoundToInt(v);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%03lld", n < 0 ? "-" : "", n < 0 ? -n : n);
  return buf;
}

const char* FormatBool(bool b) { return b ? "True" : "False"; }

std::string FormatArgs(const std::string& pattern, std::initializer_list<std::string> args) {
  std::vector<const std::string*> list;
  for (const auto& a : args) list.push_back(&a);
  std::string out;
  out.reserve(pattern.size() + 16);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') { out += '{'; ++i; continue; }
    if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') { out += '}'; ++i; continue; }
    if (c == '{') {
      std::size_t close = pattern.find('}', i);
      std::size_t j = i + 1;
      std::size_t index = 0;
      bool digits = false;
      while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
        index = index * 10 + static_cast<std::size_t>(pattern[j] - '0');
        ++j;
        digits = true;
      }
      if (close != std::string::npos && digits && (j == close || pattern[j] == ':' || pattern[j] == ',') &&
          index < list.size()) {
        out += *list[index];
        i = close;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace kestrio
