// The play-data ints that hold the calendar: the year, the month and the week of the month.
#pragma once

constexpr int kYearInt = 169;
constexpr int kMonthInt = 170;
constexpr int kWeekInt = 171;
