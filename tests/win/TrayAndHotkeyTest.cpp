// The tray form and the cover's hotkey hook, in-process: the menu as built,
// the auto-lock switch, the hotkey registration and what the hook does with
// each message.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/Forms.h"
#include "app/FrmTray.h"
#include "app/ModHook.h"
#include "core/rules/ConfigRecord.h"
#include "lockscreen/rules/GridModel.h"
#include "session/FrmVerify.h"
#include "core/rules/LockState.h"

namespace {

// Zero-filled buffer, so a missing item reads as an empty string; captions over 127 characters
// come back cut short.
std::wstring MenuText(HMENU menu, int position) {
  wchar_t buf[128] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), buf, 128, MF_BYPOSITION);
  return buf;
}

bool IsSeparator(HMENU menu, int position) {
  return (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

class TrayFormTest : public ::testing::Test {
 protected:
  // The lock flags are reset before the form is made, so the menu is built from default flags.
  void SetUp() override {
    LockState = LockStateFlags{};
    App::Forms.Tray = FrmTray::Create();
    ASSERT_TRUE(App::Forms.Tray);
  }
  void TearDown() override {
    // The form goes before the flags are reset, so it is never left running on flags the next test
    // set.
    App::Forms.Tray.reset();
    LockState = LockStateFlags{};
  }
};

TEST_F(TrayFormTest, HiddenFormWithTheMenuInItsOrder) {
  HWND form = App::Forms.Tray->hwnd();
  EXPECT_FALSE(IsWindowVisible(form));
  wchar_t caption[64] = {};
  InternalGetWindowText(form, caption, 64);
  EXPECT_STREQ(caption, L"Ovix PC Lock");

  HMENU menu = App::Forms.Tray->TrayMenu();
  // Exactly seven items: five captions and two separators, checked one by one below.
  ASSERT_EQ(GetMenuItemCount(menu), 7);
  const struct {
    int position;
    const wchar_t* caption;  // null: separator
  } items[] = {
      {0, L"快速锁定电脑              Win + A"},
      {1, L"设置                      Win + C"},
      {2, L"关于Ovix电脑锁"},
      {3, nullptr},
      {4, L"禁用自动锁定"},
      {5, nullptr},
      {6, L"退出"},
  };
  for (const auto& item : items) {
    SCOPED_TRACE(item.position);
    if (item.caption) {
      EXPECT_FALSE(IsSeparator(menu, item.position));
      EXPECT_EQ(MenuText(menu, item.position), item.caption);
    } else {
      EXPECT_TRUE(IsSeparator(menu, item.position));
    }
  }
  // The two icons must be distinct handles, since the tray switches between them when auto-lock is
  // turned off.
  EXPECT_NE(App::Forms.Tray->NormalIcon(), App::Forms.Tray->OffIcon());
}

TEST_F(TrayFormTest, TrayIconsHaveTheSmallIconSizeOfTheSystem) {
  const int expected = GetSystemMetrics(SM_CXSMICON);
  // tests/dpi/dpi-test.sh names the size the DPI it set calls for.
  if (const char* size = std::getenv("PADLUME_EXPECT_SMALL_ICON")) {
    ASSERT_EQ(expected, std::atoi(size)) << "the DPI set for the test did not take";
  }
  for (HICON icon : {App::Forms.Tray->NormalIcon(), App::Forms.Tray->OffIcon()}) {
    ICONINFO info{};
    // GetIconInfo hands back copies of the icon's bitmaps, which the caller must delete, as done
    // just below.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    // An icon without a color bitmap is measured by its mask instead.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    EXPECT_EQ(bm.bmWidth, expected);
    EXPECT_EQ(bm.bmHeight, expected);
  }
}

TEST_F(TrayFormTest, AutoLockItemTogglesFlagAndCaption) {
  HMENU menu = App::Forms.Tray->TrayMenu();
  // Each click flips AutoLockDisabled and rewrites the caption of item 4 in place; the count
  // staying at 7 shows that no item was added.
  FrmTray::SubMenu_Click(FrmTray::kAutoLock);
  EXPECT_TRUE(LockState.AutoLockDisabled);
  EXPECT_EQ(MenuText(menu, 4), L"启用自动锁定");
  FrmTray::SubMenu_Click(FrmTray::kAutoLock);
  EXPECT_FALSE(LockState.AutoLockDisabled);
  EXPECT_EQ(MenuText(menu, 4), L"禁用自动锁定");
  EXPECT_EQ(GetMenuItemCount(menu), 7);
}

// A plain window standing in for the cover.
class HotkeyHookTest : public ::testing::Test {
 protected:
  static LRESULT CALLBACK CoverProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // A message only this procedure answers, so a return of 4711 shows that the hook passed it on
    // to the window's own procedure.
    if (msg == WM_USER + 7) return 4711;  // proves the message reached the original procedure
    return DefWindowProcW(h, msg, wp, lp);
  }
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    // GDI+ is started before the cover exists and shut down last in TearDown, after the
    // verification form has been unloaded.
    Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
    ComputeGridLayout(PatternGrid::Grid, 0, 1366, 768);
    LockState = LockStateFlags{};
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CoverProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HotkeyHookTestCover";
    RegisterClassW(&wc);
    cover_ =
        CreateWindowExW(0, wc.lpszClassName, L"cover", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    other_ =
        CreateWindowExW(0, wc.lpszClassName, L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(cover_ && other_);
    // Installing replaces the cover's window procedure and registers both hotkeys, as the first
    // test checks.
    InstallHotkeys(cover_);
  }
  void TearDown() override {
    // Removed before the windows are destroyed, so the cover gets back its own procedure and the
    // hotkeys are freed for other tests.
    RemoveHotkeys();
    UnloadFrmVerify();
    DestroyWindow(cover_);
    DestroyWindow(other_);
    LockState = LockStateFlags{};
    Gdiplus::GdiplusShutdown(gdiplus_);
  }
  HWND cover_ = nullptr, other_ = nullptr;
  ULONG_PTR gdiplus_ = 0;
};

TEST_F(HotkeyHookTest, RegistersWinAAndWinCUnderSignWidenedAtomIds) {
  const wchar_t* names[2] = {L"NewMacroForActiveLock", L"NewMacroForConfigure"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ATOM atom = GlobalFindAtomW(names[i]);
    ASSERT_GE(atom, 0xC000);
    // Atoms from 0xC000 upward turn negative as a 16-bit value; for example, 0xC001 becomes
    // -16383, which is then widened to a 32-bit id.
    EXPECT_EQ(Hotkeys::HotkeyIds[i], static_cast<int32_t>(static_cast<int16_t>(atom)));
    EXPECT_LT(Hotkeys::HotkeyIds[i], 0);
  }
  // Both keys are taken while installed.
  EXPECT_FALSE(RegisterHotKey(other_, 1, MOD_WIN, 'A'));
  EXPECT_FALSE(RegisterHotKey(other_, 2, MOD_WIN, 'C'));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(cover_, GWLP_WNDPROC)), &HotkeyWindowProc);

  RemoveHotkeys();
  EXPECT_EQ(GlobalFindAtomW(names[0]), 0);
  EXPECT_EQ(GlobalFindAtomW(names[1]), 0);
  // Removal deletes both atoms and puts back the cover's own procedure, and the keys become free
  // to register again.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(cover_, GWLP_WNDPROC)), &CoverProc);
  EXPECT_TRUE(RegisterHotKey(other_, 1, MOD_WIN, 'A'));
  EXPECT_TRUE(RegisterHotKey(other_, 2, MOD_WIN, 'C'));
  UnregisterHotKey(other_, 1);
  UnregisterHotKey(other_, 2);
}

TEST_F(HotkeyHookTest, SwallowsItsFourMessagesAndPassesTheRestOn) {
  // WM_SETTEXT, WM_GETTEXT, WM_ACTIVATE and WM_NULL all return 0 without reaching the window: its
  // caption stays "cover", and the hook copies no text.
  EXPECT_EQ(SendMessageW(cover_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"changed")), 0);
  wchar_t text[32] = {};
  InternalGetWindowText(cover_, text, 32);
  EXPECT_STREQ(text, L"cover");
  wchar_t got[32] = {L'x'};
  EXPECT_EQ(SendMessageW(cover_, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(got)), 0);
  EXPECT_EQ(SendMessageW(cover_, WM_ACTIVATE, WA_ACTIVE, 0), 0);
  EXPECT_EQ(SendMessageW(cover_, WM_NULL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(cover_, WM_USER + 7, 0, 0), 4711);
}

TEST_F(HotkeyHookTest, SettingsHotkeyShowsOneVerificationDialogOnlyWhileUnlocked) {
  const struct {
    const char* name;
    bool locked, transition, opens;
  } cases[] = {
      {"unlocked", false, false, true},
      {"locked", true, false, false},
      {"lock or unlock running", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnloadFrmVerify();
    LockState.IsLocked = c.locked;
    LockState.LockTransition = c.transition;
    // The dialog opens only when the screen is neither locked nor in a lock or unlock; in the
    // other two cases no form exists afterward.
    EXPECT_EQ(SendMessageW(cover_, WM_HOTKEY, static_cast<WPARAM>(Hotkeys::HotkeyIds[1]), MAKELPARAM(MOD_WIN, 'C')), 0);
    EXPECT_EQ(App::Forms.Verify != nullptr, c.opens);
    if (!c.opens) continue;
    HWND first = App::Forms.Verify->hwnd();
    EXPECT_TRUE(IsWindowVisible(first));
    // Hiding the dialog and pressing again must show that same window, not make a second one.
    ShowWindow(first, SW_HIDE);
    SendMessageW(cover_, WM_HOTKEY, static_cast<WPARAM>(Hotkeys::HotkeyIds[1]), 0);
    ASSERT_TRUE(App::Forms.Verify);
    EXPECT_EQ(App::Forms.Verify->hwnd(), first) << "the same dialog comes back";
    EXPECT_TRUE(IsWindowVisible(first));
  }
}

}  // namespace
