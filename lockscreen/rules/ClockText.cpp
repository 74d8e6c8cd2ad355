/*
 * Turns one ClockReading into the lock screen's text lines. ClockTimeLine and ClockDateLine give
 * the 24-hour clock and a date written with 年, 月 and 日; they turn an exact "AM" or "PM" designator
 * and an English weekday name into Chinese words. InitialTimeLine and InitialDateLine give the
 * 12-hour form with the system's own names. The functions keep no state, and each builds its
 * string from the reading alone.
 */
#include "lockscreen/rules/ClockText.h"

#include <cwchar>

namespace {

// Pads to at least two digits: 5 gives "05" and 123 stays "123". The 16-character buffer holds any
// int.
std::wstring TwoDigits(int value) {
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"%02d", value);
  return buffer;
}

struct WeekdayWord {
  const wchar_t* English;
  const wchar_t* Chinese;
};
constexpr WeekdayWord kWeekdays[] = {
    {L"monday", L"星期一"}, {L"tuesday", L"星期二"},  {L"wednesday", L"星期三"}, {L"thursday", L"星期四"},
    {L"friday", L"星期五"}, {L"saturday", L"星期六"}, {L"sunday", L"星期日"},
};

}  // namespace

// Hour 11 gives AmDesignator and hour 12 gives PmDesignator; an empty designator comes back empty.
std::wstring AmPmText(const ClockReading& now) { return now.Hour < 12 ? now.AmDesignator : now.PmDesignator; }

std::wstring LowerWeekdayName(const std::wstring& name) {
  std::wstring lower = name;
  for (wchar_t& c : lower) {
    // Only ASCII capitals are lowered, so "Monday" becomes "monday" and a Chinese name passes
    // unchanged.
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return lower;
}

std::wstring ClockTimeLine(const ClockReading& now) {
  const std::wstring clock = std::to_wstring(now.Hour) + L":" + TwoDigits(now.Minute);
  const std::wstring designator = AmPmText(now);
  if (designator == L"AM") return clock + L"  上午";
  if (designator == L"PM") return clock + L"  下午";
  // A designator that is already Chinese is kept as it is; an empty one leaves the line ending in
  // two blanks.
  return clock + L"  " + designator;
}

std::wstring ClockDateLine(const ClockReading& now) {
  const std::wstring date =
      std::to_wstring(now.Year) + L"年, " + std::to_wstring(now.Month) + L"月 " + std::to_wstring(now.Day) + L"日";
  const std::wstring weekday = LowerWeekdayName(now.WeekdayName);
  for (const auto& w : kWeekdays) {
    // "Monday" matches and gives 星期一; "星期一" matches no English entry and falls through to be
    // appended unchanged.
    if (weekday == w.English) return date + L", " + w.Chinese;
  }
  return date + L", " + weekday;
}

std::wstring InitialTimeLine(const ClockReading& now) {
  // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM.
  const int hour12 = now.Hour % 12 == 0 ? 12 : now.Hour % 12;
  return std::to_wstring(hour12) + L":" + TwoDigits(now.Minute) + (now.Hour < 12 ? L" AM" : L" PM");
}

std::wstring InitialDateLine(const ClockReading& now) {
  wchar_t year[16];
  // The year is padded to four digits, so 987 prints as "0987".
  std::swprintf(year, 16, L"%04d", now.Year);
  return now.WeekdayName + L", " + now.MonthName + L" " + TwoDigits(now.Day) + L", " + year;
}
