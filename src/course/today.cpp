/*
 * Formats the current date as YYYY-MM-DD, in UTC rather than local time, so the day changes at
 * midnight UTC.
 */
#include <chrono>
#include <cstdio>

#include "course/course.hpp"

namespace ardel {

std::string today_string() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // A clock set before 1970 gives 1970-01-01.
  const sys_days day = now < system_clock::time_point{} ? sys_days{} : floor<days>(now);
  const year_month_day date{day};
  char text[16];
  // Always fits: a year has at most six characters.
  static_cast<void>(std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day())));
  return text;
}

}  // namespace ardel
