/*
 * Checks the four clock texts built from a ClockReading: a 24-hour time line whose designator
 * follows the hour, a date line in Chinese year, month and day form with the weekday translated,
 * and the 12-hour time line and full-name date line. The English helper fills a reading with
 * English names and AM/PM, and each case then overrides only what it varies.
 */
#include "lockscreen/rules/ClockText.h"

#include <gtest/gtest.h>

namespace {

ClockReading English(int year, int month, int day, int hour, int minute, const wchar_t* weekday,
                     const wchar_t* monthName) {
  ClockReading r;
  r.Year = year;
  r.Month = month;
  r.Day = day;
  r.Hour = hour;
  r.Minute = minute;
  r.WeekdayName = weekday;
  r.MonthName = monthName;
  r.AmDesignator = L"AM";
  r.PmDesignator = L"PM";
  return r;
}

}  // namespace

// In these cases hours 0 to 11 take the AM designator and 12 to 23 the PM one. A designator is
// shown as 上午 or 下午 only when it is exactly AM or PM; any other text, such as am, is kept as
// given.
TEST(ClockText, TimeLineKeepsTheTwentyFourHourClockAndTranslatesTheDesignator) {
  const struct {
    int hour, minute;
    const wchar_t *am, *pm, *expected;
  } cases[] = {
      {9, 7, L"AM", L"PM", L"9:07  上午"},
      {0, 30, L"AM", L"PM", L"0:30  上午"},
      {15, 5, L"AM", L"PM", L"15:05  下午"},
      {12, 0, L"AM", L"PM", L"12:00  下午"},
      {11, 59, L"AM", L"PM", L"11:59  上午"},
      {9, 7, L"", L"", L"9:07  "},              // empty designators: two blanks stay
      {9, 7, L"上午", L"下午", L"9:07  上午"},  // a Chinese system's own designators
      {21, 40, L"上午", L"下午", L"21:40  下午"},
      {9, 7, L"am", L"pm", L"9:07  am"},  // the comparison is case-sensitive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ClockReading r = English(2024, 5, 6, c.hour, c.minute, L"Monday", L"May");
    r.AmDesignator = c.am;
    r.PmDesignator = c.pm;
    EXPECT_EQ(ClockTimeLine(r), c.expected);
  }
}

TEST(ClockText, DateLineTranslatesEnglishWeekdaysAndKeepsOthersInLowerCase) {
  const struct {
    const wchar_t *weekday, *expected;
  } cases[] = {
      {L"Monday", L"2024年, 5月 6日, 星期一"},
      {L"tuesday", L"2024年, 5月 6日, 星期二"},
      {L"WEDNESDAY", L"2024年, 5月 6日, 星期三"},
      {L"Thursday", L"2024年, 5月 6日, 星期四"},
      {L"Friday", L"2024年, 5月 6日, 星期五"},
      {L"Saturday", L"2024年, 5月 6日, 星期六"},
      {L"Sunday", L"2024年, 5月 6日, 星期日"},
      {L"星期一", L"2024年, 5月 6日, 星期一"},  // already Chinese: same text
      {L"Montag", L"2024年, 5月 6日, montag"},
      {L"", L"2024年, 5月 6日, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weekday);
    EXPECT_EQ(ClockDateLine(English(2024, 5, 6, 9, 7, c.weekday, L"May")), c.expected);
  }
  // A two-digit month and day need no padding, so 12 and 31 appear as they are.
  EXPECT_EQ(ClockDateLine(English(2031, 12, 31, 9, 7, L"Wednesday", L"December")), L"2031年, 12月 31日, 星期三");
}

TEST(ClockText, InitialLinesUseTheTwelveHourClockAndTheFullNames) {
  const struct {
    int hour, minute;
    const wchar_t* expected;
  } times[] = {
      {9, 7, L"9:07 AM"}, {0, 30, L"12:30 AM"}, {12, 5, L"12:05 PM"}, {15, 5, L"3:05 PM"}, {23, 59, L"11:59 PM"},
  };
  for (const auto& t : times) {
    SCOPED_TRACE(t.expected);
    EXPECT_EQ(InitialTimeLine(English(2024, 5, 6, t.hour, t.minute, L"Monday", L"May")), t.expected);
  }
  EXPECT_EQ(InitialDateLine(English(2024, 5, 6, 9, 7, L"Monday", L"May")), L"Monday, May 06, 2024");
  // The year is padded to four digits, so 987 becomes 0987, and names that are not English pass
  // through unchanged.
  EXPECT_EQ(InitialDateLine(English(987, 11, 23, 9, 7, L"星期一", L"十一月")), L"星期一, 十一月 23, 0987");
}
