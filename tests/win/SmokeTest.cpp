#include <windows.h>

#include <gtest/gtest.h>

#include "core/Win32Util.h"

TEST(Win32Util, AnsiCodePageRoundTripsChinese) {
  // The test environment runs Wine with the Chinese code page.
  EXPECT_EQ(GetACP(), 936u);
  const std::wstring text = L"请别碰我的电脑！";
  const std::string bytes = ToAnsi(text);
  EXPECT_EQ(bytes.size(), 16u);
  EXPECT_EQ(FromAnsi(bytes), text);
}
