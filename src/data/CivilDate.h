#pragma once
// A calendar date (proleptic Gregorian), for the daily road and the records.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kestrio {

struct CivilDate {
  int year = 0;   // 0: no date
  int month = 0;  // 1..12
  int day = 0;    // 1..31

  bool valid() const;
  // Days since 1970-01-01 (negative before it).
  int64_t DayNumber() const;
  static CivilDate FromDayNumber(int64_t days);
  std::string ToString() const;  // "2027-01-03"

  bool operator==(const CivilDate&) const = default;
  auto operator<=>(const CivilDate&) const = default;
};

// "YYYY-MM-DD" with a real day of that month (leap years counted), years 1..9999.
std::optional<CivilDate> ParseCivilDate(std::string_view text);

// The date on the player's own calendar at `when` (the local time zone).
CivilDate LocalDate(std::time_t when);

}  // namespace kestrio
