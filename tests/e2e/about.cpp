// The About box end to end, opened from the tray menu: size and texts, the
// underline of the links under the pointer, what each link opens, and OK.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/TextRules.h"
#include "tests/e2e/driver/Dialog.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

using namespace e2e;

namespace {

const wchar_t* const kAboutTitle = L"关于Ovix电脑锁";

// Reads at most 511 characters. The timeout and SMTO_ABORTIFHUNG stop a hung box from stalling the
// test for more than two seconds; on failure the buffer stays zeroed, so the result is an empty
// string.
std::wstring TextOf(HWND h) {
  wchar_t buf[512] = {};
  SendMessageTimeoutW(h, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000, nullptr);
  return buf;
}

// Blue pixels on the bottom rows of a link: its underline.
int UnderlinePixels(HWND link) {
  RECT r{};
  GetWindowRect(link, &r);
  WindowDc screen(nullptr);
  int blue = 0;
  // Scans the five pixel rows just above the link's bottom edge (bottom is exclusive) across its
  // full width. It reads the screen DC, so it counts what is actually painted there, including
  // anything lying over the link.
  for (int y = r.bottom - 5; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(screen.get(), x, y);
      // A pixel counts as blue when blue is over 180 and red and green are both under 90. For
      // example, RGB(0,0,255) counts, while grey RGB(128,128,128) or black text does not.
      if (GetBValue(c) > 180 && GetRValue(c) < 90 && GetGValue(c) < 90) ++blue;
    }
  }
  return blue;
}

// Replaces the protocol's "open" command for the test, to see what a link
// opens without a browser, and puts the old one back. (Wine's class root is
// the machine's; on Windows the user's own classes would come first.)
class ProtocolRecorder {
 public:
  ProtocolRecorder(const std::wstring& protocol, const std::wstring& outputFile)
      : key_(L"Software\\Classes\\" + protocol + L"\\shell\\open\\command") {
    wchar_t old[1024] = {};
    // RegGetValueW takes the buffer size in bytes, not characters. When the value is absent,
    // hadOld_ is false and old_ stays empty.
    DWORD size = sizeof(old);
    hadOld_ =
        RegGetValueW(HKEY_LOCAL_MACHINE, key_.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, old, &size) == ERROR_SUCCESS;
    old_ = old;
    // cmd echoes %1, the opened link, into outputFile. The file then ends with a line break that
    // ReadTrimmed strips.
    Write(L"C:\\windows\\system32\\cmd.exe /c echo %1> \"" + outputFile + L"\"");
  }
  ~ProtocolRecorder() {
    if (hadOld_) Write(old_);
  }

 private:
  void Write(const std::wstring& command) {
    HKEY created = nullptr;
    // If the key can neither be opened nor created, nothing is written. The link test then only
    // notices through its WaitFor timeout.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) !=
        ERROR_SUCCESS) {
      return;
    }
    UniqueRegKey key(created);
    // The byte count includes the terminating null. For example, a 10-character command writes (10
    // + 1) * 2 = 22 bytes.
    RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  }
  std::wstring key_;
  std::wstring old_;
  bool hadOld_ = false;
};

std::wstring ReadTrimmed(const std::wstring& path) {
  // A missing file gives an empty string, so the WaitFor polling in the link test keeps waiting
  // until cmd has written it.
  const auto bytes = ReadFileBytes(path);
  if (!bytes) return L"";
  // The bytes come from cmd's echo, so they are decoded with FromAnsi rather than as UTF-16.
  std::wstring text = FromAnsi(std::string(bytes->begin(), bytes->end()));
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  return text;
}

class AboutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PrepareMachine());
    padlume_ = StartPadlume();
    ASSERT_NE(SingleTrayIcon(), nullptr);
    ASSERT_TRUE(ChooseTrayItem(padlume_.Pid(), TrayItem::About));
    // The box is found by the program's id and its title, for up to five seconds after the tray
    // item is chosen.
    about_ = WaitTopWindow(padlume_.Pid(), nullptr, kAboutTitle, 5000);
    ASSERT_NE(about_, nullptr);
    for (HWND h = FindWindowExW(about_, nullptr, L"PadlumeLinkLabel", nullptr); h;
         h = FindWindowExW(about_, h, L"PadlumeLinkLabel", nullptr)) {
      links_.push_back(h);
    }
    // Each test indexes links_[0] as the web link and links_[1] as the mail link, in the order
    // FindWindowExW returns them.
    ASSERT_EQ(links_.size(), 2u);
    // This gives the box time to paint before the pixel counts take their baselines.
    Settle(300);
  }
  void TearDown() override { CleanUpMachine(); }

  // A point of the form's own background, below the links.
  POINT Background() const {
    // This client point lies inside the 443x267 client area checked in SizeAndTexts, below both
    // links.
    POINT p{300, 215};
    ClientToScreen(about_, &p);
    return p;
  }

  Program padlume_;
  HWND about_ = nullptr;
  std::vector<HWND> links_;
};

TEST_F(AboutTest, SizeAndTexts) {
  RECT client{};
  GetClientRect(about_, &client);
  EXPECT_EQ(client.right, 443);
  EXPECT_EQ(client.bottom, 267);
  HWND label = FindWindowExW(about_, nullptr, L"Static", nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(TextOf(label), L"Ovix电脑锁 1.0.0  (旗舰版)\r\n\r\n一款功能强大的电脑挂机，锁屏软件！");
  EXPECT_EQ(TextOf(links_[0]), L"官方网站: https://padlume.example.org");
  EXPECT_EQ(TextOf(links_[1]), L"技术支持: support@padlume.example.org");
  EXPECT_NE(FindWindowExW(about_, nullptr, L"Button", L"&OK"), nullptr);
  SaveScreenshot(L"about.png");
}

TEST_F(AboutTest, LinksUnderlineUnderThePointerUntilItReachesTheBackground) {
  const int plain0 = UnderlinePixels(links_[0]), plain1 = UnderlinePixels(links_[1]);
  // A link counts as underlined only when it shows more than 20 blue pixels beyond its baseline
  // taken before the pointer moved.
  auto underlined = [](HWND link, int plain) { return UnderlinePixels(link) > plain + 20; };

  const POINT a = CenterOf(links_[0]), b = CenterOf(links_[1]);
  MouseMoveTo(a.x, a.y);
  EXPECT_TRUE(WaitFor([&] { return underlined(links_[0], plain0); }, 2000));
  EXPECT_FALSE(underlined(links_[1], plain1));
  // Straight onto the other link: both underlined.
  MouseMoveTo(b.x, b.y);
  EXPECT_TRUE(WaitFor([&] { return underlined(links_[1], plain1); }, 2000));
  EXPECT_TRUE(underlined(links_[0], plain0));
  SaveScreenshot(L"about-links-underlined.png");
  // Onto the form's background: both plain again.
  const POINT bg = Background();
  MouseMoveTo(bg.x, bg.y);
  EXPECT_TRUE(WaitFor([&] { return !underlined(links_[0], plain0) && !underlined(links_[1], plain1); }, 2000));
}

TEST_F(AboutTest, LinksOpenTheWebPageAndAMailWithSubjectHelp) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring webFile = std::wstring(temp) + L"padlume-link-https.txt";
  const std::wstring mailFile = std::wstring(temp) + L"padlume-link-mailto.txt";
  DeleteFileW(webFile.c_str());
  DeleteFileW(mailFile.c_str());
  // Both recorders live until the end of the test, so the clicks below run under the replaced
  // commands. Destruction puts any earlier commands back, mail first, then web.
  ProtocolRecorder web(L"https", webFile), mail(L"mailto", mailFile);

  const POINT a = CenterOf(links_[0]);
  Click(a.x, a.y);
  // The wait is longer here because the link goes through the shell and then starts cmd before the
  // file appears.
  EXPECT_TRUE(WaitFor([&] { return !ReadTrimmed(webFile).empty(); }, 10000));
  EXPECT_EQ(ReadTrimmed(webFile), L"https://padlume.example.org");

  const POINT b = CenterOf(links_[1]);
  Click(b.x, b.y);
  EXPECT_TRUE(WaitFor([&] { return !ReadTrimmed(mailFile).empty(); }, 10000));
  EXPECT_EQ(ReadTrimmed(mailFile), L"mailto:support@padlume.example.org?subject=Help");
  // The link clicks must not close the About box.
  EXPECT_TRUE(IsWindowVisible(about_)) << "the box stays open";
}

TEST_F(AboutTest, OkClosesTheBox) {
  HWND ok = FindWindowExW(about_, nullptr, L"Button", L"&OK");
  ASSERT_NE(ok, nullptr);
  ClickWindow(ok);
  // IsWindow turns false once the box is destroyed. The next line checks that closing the box
  // leaves the program running.
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(about_); }, 3000));
  EXPECT_TRUE(padlume_.Running());
}

}  // namespace
