#pragma once
// The clock and date lines of the lock screen, built from a reading of the
// local time and the names the system's regional settings give for it.
#include <string>

struct ClockReading {
  int Year = 0, Month = 0, Day = 0;  // Month 1..12
  int Hour = 0, Minute = 0;          // Hour 0..23
  std::wstring WeekdayName;          // full name as the system writes it ("Monday", "星期一")
  std::wstring MonthName;            // full name ("May", "五月")
  std::wstring AmDesignator;         // the system's designators, possibly empty
  std::wstring PmDesignator;
};

// The system's designator for the half of the day: AM before noon, PM from noon on.
std::wstring AmPmText(const ClockReading& now);

// The weekday name in lower case (the form the date line compares).
std::wstring LowerWeekdayName(const std::wstring& name);

// "h:mm" on the 24-hour clock, two blanks, then 上午 for the designator "AM",
// 下午 for "PM" (both exact), otherwise the designator itself.
std::wstring ClockTimeLine(const ClockReading& now);

// "yyyy年, M月 d日, " and the Chinese weekday for an English weekday name,
// otherwise the lower-case name itself.
std::wstring ClockDateLine(const ClockReading& now);

// The first lines, shown until the first clock tick: "h:mm AM/PM" (12-hour
// clock, "AM" or "PM" in capitals) and "dddd, mmmm dd, yyyy".
std::wstring InitialTimeLine(const ClockReading& now);
std::wstring InitialDateLine(const ClockReading& now);
