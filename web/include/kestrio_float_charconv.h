// The browser build's C++ library has integer <charconv> only. The floating
// point forms the game uses, shortest round-trip digits, made with printf and
// strtod: slower, same digits.
#pragma once
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace kestrio_charconv {

// Tries one significant digit, then two, and so on, until the text reads back as the same T.
// Comparing as T rather than double keeps floats short: 0.1f stops at "0.1", though its double
// value has many more digits. Seventeen digits are enough for any finite double; NaN never equals
// itself, so it runs the loop to the end and keeps the last text.
template <class T>
std::to_chars_result Shortest(char* first, char* last, T value, bool scientific) {
  char buf[64];
  int n = 0;
  for (int digits = 1; digits <= 17; ++digits) {
    // %e counts digits after the point and %g counts significant ones, hence the minus one: 1.5
    // needs digits == 2 either way, giving "%.1e" or "%.2g".
    n = std::snprintf(buf, sizeof buf, scientific ? "%.*e" : "%.*g", scientific ? digits - 1 : digits,
                      static_cast<double>(value));
    if (static_cast<T>(std::strtod(buf, nullptr)) == value) break;
  }
  // An exact fit is accepted because no terminating null is copied; on failure the caller's buffer
  // is untouched.
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buf, static_cast<std::size_t>(n));
  return {first + n, std::errc()};
}

// On any error, value keeps what it held before.
template <class T>
std::from_chars_result Parse(const char* first, const char* last, T& value) {
  // What from_chars refuses and strtod takes: leading space or sign, hex.
  if (first == last || *first == ' ' || *first == '\t' || *first == '+' ||
      std::string_view(first, static_cast<std::size_t>(last - first)).find_first_of("xX") != std::string_view::npos)
    return {first, std::errc::invalid_argument};
  // strtod needs a terminating null, which the caller's range may lack.
  const std::string text(first, last);
  char* end = nullptr;
  // strtod doesn't reset errno on success, so a stale ERANGE would look like a failure here.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  // Carries the stopping offset from the copy back to the caller's buffer, so trailing text such
  // as the "f" in "1.5f" is left unread.
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  value = static_cast<T>(v);
  return {stop, std::errc()};
}

}  // namespace kestrio_charconv

namespace std {
inline to_chars_result to_chars(char* first, char* last, float v) { return kestrio_charconv::Shortest(first, last, v, false); }
inline to_chars_result to_chars(char* first, char* last, double v) { return kestrio_charconv::Shortest(first, last, v, false); }
inline to_chars_result to_chars(char* first, char* last, float v, chars_format f) {
  return kestrio_charconv::Shortest(first, last, v, f == chars_format::scientific);
}
inline to_chars_result to_chars(char* first, char* last, double v, chars_format f) {
  return kestrio_charconv::Shortest(first, last, v, f == chars_format::scientific);
}
inline from_chars_result from_chars(const char* first, const char* last, float& v) { return kestrio_charconv::Parse(first, last, v); }
inline from_chars_result from_chars(const char* first, const char* last, double& v) { return kestrio_charconv::Parse(first, last, v); }
}  // namespace std
