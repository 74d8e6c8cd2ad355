/*
 * Checks the program's fixed texts: the one startup switch that locks, the version string, the
 * tray tooltip and its 64-character limit, the about text and the support mail target, each
 * compared to an exact string.
 */
#include "core/rules/ProgramText.h"

#include <gtest/gtest.h>

// Only the exact switch, in its own case, alone after spaces are trimmed from both ends, locks;
// text after an embedded NUL is ignored.
TEST(IsStartupLockArgument, OnlyTheExactSwitchAloneLocks) {
  const struct {
    std::wstring arguments;
    bool locks;
  } cases[] = {
      {L"/StartupLock", true},
      {L"  /StartupLock  ", true},
      {std::wstring(L"/StartupLock\0junk", 17), true},  // cut at the first NUL
      {L"/startuplock", false},
      {L"/STARTUPLOCK", false},
      {L"/StartupLock /x", false},
      {L"/x /StartupLock", false},
      {L"\"/StartupLock\"", false},
      {L"/StartupLock\t", false},  // only blanks are trimmed
      {L"", false},
  };
  for (const auto& c : cases) {
    // The arguments are narrowed by casting each character, for the failure message only.
    SCOPED_TRACE(testing::Message() << "arguments [" << std::string(c.arguments.begin(), c.arguments.end()) << "]");
    EXPECT_EQ(IsStartupLockArgument(c.arguments), c.locks);
  }
}

TEST(VersionText, PlainDecimalJoinedByPoints) {
  EXPECT_EQ(VersionText(2, 0, 15), L"2.0.15");
  EXPECT_EQ(VersionText(1, 10, 0), L"1.10.0");
  EXPECT_EQ(VersionText(0, 0, 0), L"0.0.0");
}

TEST(TrayTipText, NameVersionThenAddressOnTheSecondLine) {
  EXPECT_EQ(TrayTipText(1, 2, L"https://a.example"), L"Ovix PC Lock 1.2\r\nhttps://a.example");
  // The revision is not part of the tooltip.
  EXPECT_EQ(TrayTipText(3, 14, L"x"), L"Ovix PC Lock 3.14\r\nx");
  // The built-in address fits without cutting.
  const std::wstring tip = TrayTipText(1, 0);
  EXPECT_LE(tip.size(), kTrayTipLength);
  EXPECT_EQ(tip.substr(tip.size() - std::wstring(kMakerWebAddress).size()), kMakerWebAddress);
}

TEST(TrayTipText, LongTextIsCutToSixtyFourCharacters) {
  const std::wstring address(100, L'w');
  const std::wstring tip = TrayTipText(1, 0, address);
  // The first line and its CRLF take 18 characters, so the cut keeps 46 address characters.
  ASSERT_EQ(tip.size(), 64u);
  EXPECT_EQ(tip, (L"Ovix PC Lock 1.0\r\n" + address).substr(0, 64));
  // Exactly 64 stays whole.
  const std::wstring exact(64 - 18, L'e');
  EXPECT_EQ(TrayTipText(1, 0, exact), L"Ovix PC Lock 1.0\r\n" + exact);
}

TEST(AboutText, FirstLineSecondBlankThirdDescription) {
  EXPECT_EQ(AboutText(2, 0, 15), L"Ovix电脑锁 2.0.15  (旗舰版)\r\n\r\n一款功能强大的电脑挂机，锁屏软件！");
}

TEST(AboutLinks, SupportLinkOpensAMailWithSubjectHelp) {
  EXPECT_EQ(SupportMailTarget(), L"mailto:support@padlume.example.org?subject=Help");
}
