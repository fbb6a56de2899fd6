#pragma once
// The menu's text formats, written through stack buffers so that refreshing
// a page allocates nothing once a text's storage has grown.
#include <cstddef>

namespace kestrio {

class UiText;

namespace MenuText {

void Int(UiText* text, int value);      // "{0}" of an integer
void Float(UiText* text, float value);  // "{0}" of a float: shortest general form
void Printf(UiText* text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The stats popup's figures; each returns the length written into `out`.
// Seconds as hh:mm:ss, the hours not limited to two digits.
int PlayTime(char* out, std::size_t size, float seconds);
// Kilometres to two decimals (halves to even, no trailing zeros) and " km".
int Distance(char* out, std::size_t size, float km);
// km/h to the nearest integer (halves to even) and " kmph".
int Speed(char* out, std::size_t size, float kmh);

}  // namespace MenuText
}  // namespace kestrio
