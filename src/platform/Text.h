#pragma once
// Rounding and the game's text formats.
#include <cstddef>
#include <initializer_list>
#include <string>

namespace kestrio {

// Half to even, as every rounding in the game unless a rule names ceiling or floor.
int RoundToInt(double v);
// a + b held at the int range instead of wrapping (coin balances, counters).
int AddSaturating(int a, long long b);
double RoundHalfEven(double v, int decimals);  // e.g. RoundHalfEven(1.005, 2)
float Round2(float v);                         // to 2 decimals, half to even

// "{0}" of a float: shortest general form, up to seven significant digits,
// no trailing zeros, no group separator, '.' as decimal point (15, 1.25, 0.5).
std::string FormatFloat(float v);
// The same into a caller's buffer (no allocation); returns the length written.
int FormatFloatTo(char* buffer, std::size_t size, float v);
// printf's "%0*d" of a whole number into a caller's buffer (width up to 32),
// without printf's cost: the race's counters are written every step.
int FormatIntTo(char* buffer, std::size_t size, int v, int width = 1);
// "{0:000}": rounded to a whole number (half to even), padded to three digits.
std::string FormatPad3(float v);
// Booleans read True or False.
const char* FormatBool(bool b);
// "{0} {1}"-style positional fill: Format("{0} {1}", {"a", "b"}).
std::string FormatArgs(const std::string& pattern, std::initializer_list<std::string> args);

}  // namespace kestrio
