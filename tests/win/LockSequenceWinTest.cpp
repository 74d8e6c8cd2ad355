// The lock sequence, the alarm and the idle watch on the real forms of this
// test program. The power actions go to a recording stand-in: nothing here
// locks the workstation, shuts down or switches a monitor off.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/Forms.h"
#include "core/ConfigFile.h"
#include "core/ImageCache.h"
#include "core/ModDraw.h"
#include "core/Win32Util.h"
#include "lockscreen/FrmPattern.h"
#include "lockscreen/rules/GridModel.h"
#include "session/FrmBackground.h"
#include "session/ModAdjustPrivilege.h"
#include "app/LockController.h"
#include "session/ModFunction.h"
#include "session/ModHookKeys.h"
#include "session/ShellControl.h"
#include "core/rules/LockState.h"
#include "core/rules/TextRules.h"
#include "core/rules/ConfigRecord.h"
#include "core/Registry.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/win/KnownState.h"
#include "tests/win/LockScreenWorld.h"

namespace {

class RecordingPower : public PowerSystem {
 public:
  std::vector<std::string> calls;
  LONG adjustResult = 0;
  LONG AdjustPrivilege(ULONG, bool, bool) override {
    calls.push_back("Adjust");
    return adjustResult;
  }
  LONG ShutdownSystem(int action) override {
    calls.push_back("Shutdown(" + std::to_string(action) + ")");
    return 0;
  }
  bool LockWorkStation() override {
    calls.push_back("LockWorkStation");
    return true;
  }
  void Sleep(DWORD) override { calls.push_back("Sleep"); }
  LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM) override {
    calls.push_back(msg == WM_SYSCOMMAND && w == SC_MONITORPOWER ? "MonitorPower" : "SendMessage");
    target = hwnd;
    return 0;
  }
  HWND target = nullptr;
};

int32_t Policy(const wchar_t* key, const wchar_t* name) {
  const RegValue v = GetRegValue(key, name);
  return v.kind == RegValue::Kind::Number ? v.number : -1;
}

class LockSequenceWin : public PlainLockTest {
 protected:
  void SetUp() override {
    PlainLockTest::SetUp();
    previousPower_ = SetPowerSystem(&power);
    previousSink_ = SetMessageSink([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    if (LockState.IsLocked) LockScreen(false, false);
    Pattern().EnableTimer(static_cast<int>(FrmPattern::kTimer3), false);
    Pattern().EnableTimer(static_cast<int>(FrmPattern::kTimer4), false);
    Pattern().AlarmActive = false;
    Pattern().AlarmElapsed = 0;
    Pattern().FailCount = 0;
    SetPowerSystem(previousPower_ == &DefaultPowerSystem() ? nullptr : previousPower_);
    SetMessageSink(previousSink_);
    PlainLockTest::TearDown();
  }

  void StorePattern(std::vector<int32_t> dots) {
    for (std::size_t i = 1; i < kPatternLength; ++i) Config.Pattern[i] = 0;
    for (std::size_t i = 0; i < dots.size(); ++i) Config.Pattern[i + 1] = dots[i];
  }
  void Draw(std::vector<int32_t> dots) {
    Pattern().DrawnPattern.Reset(PatternGrid::Grid.DotCount());
    for (int32_t d : dots) Pattern().DrawnPattern.Enter(d);
  }

  RecordingPower power;
  std::vector<std::wstring> messages;

 private:
  PowerSystem* previousPower_ = nullptr;
  MessageSink previousSink_;
};

}  // namespace

TEST_F(LockSequenceWin, LockAndUnlockDriveTheFormsTheHookAndThePolicies) {
  Config.Effects = 1;
  Config.LockKeyboard = -1;
  const int32_t taskmgr = Policy(kPolicySystemUserKey, L"DisableTaskmgr"),
                switching = Policy(kPolicySystemMachineKey, L"HideFastUserSwitching"),
                logoff = Policy(kPolicyExplorerUserKey, L"NoLogoff");
  LockScreen(true, false);
  EXPECT_TRUE(LockState.IsLocked);
  EXPECT_FALSE(LockState.LockTransition);
  EXPECT_TRUE(IsWindowVisible(Cover().hwnd()));
  EXPECT_TRUE(Cover().Timer1Enabled());
  EXPECT_TRUE(IsWindowVisible(Pattern().hwnd()));
  EXPECT_EQ(Pattern().WindowAlpha(), 255);
  // The panel layer shows above the pattern window and the cover, also after a keep-on-top check.
  for (int check = 0; check < 2; ++check) {
    SCOPED_TRACE(check);
    EXPECT_TRUE(IsWindowVisible(Pattern().PanelWindow()));
    int above = 0;
    for (HWND h = GetWindow(Cover().hwnd(), GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV)) {
      if (h == Pattern().PanelWindow() || h == Pattern().hwnd()) ++above;
    }
    EXPECT_EQ(above, 2) << "the pattern window and its panel layer lie above the cover";
    HWND panelBelow = GetWindow(Pattern().PanelWindow(), GW_HWNDNEXT);
    bool patternBelowPanel = false;
    for (HWND h = panelBelow; h; h = GetWindow(h, GW_HWNDNEXT)) patternBelowPanel |= h == Pattern().hwnd();
    EXPECT_TRUE(patternBelowPanel) << "the panel layer lies above the pattern window";
    App::Forms.Lock->KeepOnTopTick();
  }
  EXPECT_TRUE(KeyboardHookInstalled());
  EXPECT_EQ(Policy(kPolicySystemUserKey, L"DisableTaskmgr"), 1);
  EXPECT_EQ(Policy(kPolicySystemMachineKey, L"HideFastUserSwitching"), 1);
  EXPECT_EQ(Policy(kPolicyExplorerUserKey, L"NoLogoff"), 1);
  EXPECT_TRUE(e2e::WaitFor([&] { return GetForegroundWindow() == Pattern().hwnd(); }, 2000));

  LockState.MonitorIsOff = true;
  LockState.LockWindowHidden = true;
  LockScreen(false, false);
  EXPECT_FALSE(LockState.IsLocked);
  EXPECT_FALSE(LockState.LockTransition);
  EXPECT_FALSE(LockState.MonitorIsOff);
  EXPECT_FALSE(LockState.LockWindowHidden);
  EXPECT_FALSE(IsWindowVisible(Cover().hwnd()));
  EXPECT_FALSE(Cover().Timer1Enabled());
  EXPECT_FALSE(IsWindowVisible(Pattern().hwnd()));
  EXPECT_FALSE(KeyboardHookInstalled());
  // As they were before the lock.
  EXPECT_EQ(Policy(kPolicySystemUserKey, L"DisableTaskmgr"), taskmgr);
  EXPECT_EQ(Policy(kPolicySystemMachineKey, L"HideFastUserSwitching"), switching);
  EXPECT_EQ(Policy(kPolicyExplorerUserKey, L"NoLogoff"), logoff);
}

// Unlocked, nothing at screen size is kept; each lock makes it again: with
// the blinds (which wait for the background) and without (the cover shows
// black until the background is made, then the picture).
TEST_F(LockSequenceWin, UnlockedNoScreenSizePictureIsKeptAndEachLockMakesThemAgain) {
  // The picture the lock shows is made here too: once shown, the lock may let its own go.
  const std::unique_ptr<Gdiplus::Bitmap> reference =
      ImageCache.Images[kSlotBackground]
          ? std::unique_ptr<Gdiplus::Bitmap>(static_cast<Gdiplus::Bitmap*>(ImageCache.Images[kSlotBackground]->Clone()))
          : nullptr;
  ASSERT_TRUE(reference);
  auto coverShowsTheBackground = [&] {
    if (!Cover().Surface().Valid()) return false;
    Gdiplus::Color c;
    reference->GetPixel(2, 2, &c);
    return Cover().Surface().Pixel(2, 2) == (c.GetValue() | 0xFF000000u);
  };
  const struct {
    const char* name;
    int16_t effects;
  } locks[] = {{"blinds, background from start-up", 1}, {"blinds", 1}, {"no effect", 0}, {"no effect again", 0}};
  for (const auto& lock : locks) {
    SCOPED_TRACE(lock.name);
    Config.Effects = lock.effects;
    LockScreen(true, false);
    ASSERT_TRUE(LockState.IsLocked);
    EXPECT_TRUE(e2e::WaitFor(coverShowsTheBackground, 15000)) << "the cover shows the background";
    EXPECT_EQ(Cover().Surface().Width(), ScreenValues::ScreenWidthPx);
    EXPECT_EQ(Pattern().Canvas().Width(), ScreenValues::ScreenWidthPx);
    EXPECT_TRUE(Pattern().PanelCanvas().Valid());
    if (lock.effects) {
      EXPECT_TRUE(BlindStripsReady());
    }
    const DotLayout& panel = PatternGrid::Grid.LockDots[0];
    EXPECT_GE(Pattern().ShownPixel(panel.Left + PatternGrid::Grid.PanelSize / 2,
                                   panel.Top + PatternGrid::Grid.PanelSize / 2) >>
                  24,
              0xCCu)
        << "the resting picture's panel";

    LockScreen(false, false);
    ASSERT_FALSE(LockState.IsLocked);
    EXPECT_FALSE(ImageCache.Images[kSlotBackground]);
    EXPECT_FALSE(BlindStripsReady());
    EXPECT_FALSE(Cover().Surface().Valid());
    EXPECT_LE(Pattern().Canvas().ByteSize(), 4u);
    EXPECT_FALSE(Pattern().PanelCanvas().Valid());
    // The lock screen's small pictures go too; the dialogs' rings stay.
    EXPECT_FALSE(ImageCache.Cached[kSlotPanel]);
    EXPECT_FALSE(ImageCache.Cached[kSlotAlarmRed]);
    EXPECT_TRUE(ImageCache.Images[kSlotSmallBlueRing]);
  }
}

// A background that its kept copy can give back at once is let go once the
// cover shows it: the cover's surface holds the picture for the rest of the
// lock (a keep-on-top tick or the closing blinds start from it), and the
// next lock reads it back.
TEST_F(LockSequenceWin, AShownBackgroundWithAKeptCopyIsHeldOnlyByTheCover) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"padlume-let-go-background.png";
  {
    Gdiplus::Bitmap picture(64, 48, PixelFormat32bppARGB);
    Gdiplus::Graphics g(static_cast<Gdiplus::Image*>(&picture));
    g.Clear(Gdiplus::Color(0xFF2080C0));
    const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    ASSERT_EQ(picture.Save(path.c_str(), &png, nullptr), Gdiplus::Ok);
  }
  const std::wstring previous = Config.BackgroundImage;
  Config.BackgroundImage = FixedText(path, kBackgroundImageLength);
  ReleaseImageSlot(kSlotBackground);
  const int w = ScreenValues::ScreenWidthPx, h = ScreenValues::ScreenHeightPx;
  auto coverShowsThePicture = [&] {
    for (const POINT& p : {POINT{0, 0}, POINT{w / 2, h / 2}, POINT{w - 1, h - 1}})
      if (Cover().Surface().Pixel(p.x, p.y) != 0xFF2080C0u) return false;
    return true;
  };
  for (int16_t effects : {1, 0}) {
    SCOPED_TRACE(effects ? "with the blinds" : "without effects");
    Config.Effects = effects;
    LockScreen(true, false);
    ASSERT_TRUE(LockState.IsLocked);
    ASSERT_TRUE(e2e::WaitFor(
        [&] {
          App::Forms.Lock->KeepOnTopTick();
          return coverShowsThePicture() && !ImageCache.Images[kSlotBackground];
        },
        15000))
        << "the picture is let go once shown";
    App::Forms.Lock->KeepOnTopTick();
    EXPECT_TRUE(coverShowsThePicture()) << "a tick keeps the cover's picture";
    Cover().IniEffectShow();
    EXPECT_TRUE(coverShowsThePicture()) << "the closing blinds start from the picture";
    LockScreen(false, false);
    ASSERT_FALSE(LockState.IsLocked);
  }
  Config.BackgroundImage = previous;
  Config.Effects = 0;
  DeleteFileW(path.c_str());
}

TEST_F(LockSequenceWin, WithoutTheKeyboardLockTheHookStillGuardsTheShellsShortcuts) {
  LockScreen(true, true);
  EXPECT_TRUE(LockState.IsLocked);
  EXPECT_TRUE(KeyboardHookInstalled());
  LockScreen(false, false);
  EXPECT_FALSE(KeyboardHookInstalled());
}

namespace {

// The application commands that reach the shell: what the default handling of
// WM_APPCOMMAND tells a shell hook (the shell then starts the browser...).
std::vector<int> ShellAppCommands;
LRESULT CALLBACK ShellHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HSHELL_APPCOMMAND) ShellAppCommands.push_back(GET_APPCOMMAND_LPARAM(lParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// A launch key or a mouse's back button comes to the focused window as
// WM_APPCOMMAND; its default handling hands it to the shell, which starts a
// program behind the lock. While locked the lock windows answer it
// themselves, but for the volume and media commands; unlocked it goes on.
TEST_F(LockSequenceWin, ApplicationCommandsThatStartProgramsStopAtTheLockWindows) {
  const UniqueHook hook(SetWindowsHookExW(WH_SHELL, &ShellHook, nullptr, GetCurrentThreadId()));
  ASSERT_TRUE(hook);
  const struct {
    const char* label;
    int command;
    bool passesWhileLocked;
  } commands[] = {
      {"APPCOMMAND_LAUNCH_MAIL", APPCOMMAND_LAUNCH_MAIL, false},
      {"APPCOMMAND_BROWSER_HOME", APPCOMMAND_BROWSER_HOME, false},
      {"APPCOMMAND_BROWSER_BACKWARD", APPCOMMAND_BROWSER_BACKWARD, false},
      {"APPCOMMAND_VOLUME_UP", APPCOMMAND_VOLUME_UP, true},
      {"APPCOMMAND_MEDIA_PLAY_PAUSE", APPCOMMAND_MEDIA_PLAY_PAUSE, true},
  };
  auto deliver = [&](HWND window, int command) {
    ShellAppCommands.clear();
    const LRESULT answer = SendMessageW(window, WM_APPCOMMAND, reinterpret_cast<WPARAM>(window),
                                        MAKELPARAM(0, static_cast<WORD>(command) | FAPPCOMMAND_KEY));
    return std::make_pair(answer, ShellAppCommands);
  };
  LockScreen(true, true);
  ASSERT_TRUE(LockState.IsLocked);
  for (HWND window : {Pattern().hwnd(), Cover().hwnd()}) {
    for (const auto& c : commands) {
      SCOPED_TRACE(std::string(c.label) + (window == Cover().hwnd() ? " to the cover" : " to the pattern window"));
      const auto [answer, shell] = deliver(window, c.command);
      if (c.passesWhileLocked) {
        EXPECT_EQ(shell, std::vector<int>{c.command});
      } else {
        EXPECT_EQ(answer, TRUE);
        EXPECT_TRUE(shell.empty());
      }
    }
  }
  LockScreen(false, false);
  ASSERT_FALSE(LockState.IsLocked);
  EXPECT_EQ(deliver(Pattern().hwnd(), APPCOMMAND_LAUNCH_MAIL).second, std::vector<int>{APPCOMMAND_LAUNCH_MAIL})
      << "unlocked, the command goes on";
}

TEST_F(LockSequenceWin, AlertModesFourAndFiveGoThroughThePowerActions) {
  StorePattern({1, 2, 3});
  Config.AlertThreshold = 1;
  LockScreen(true, true);
  const struct {
    const char* label;
    int32_t mode;
    LONG privilege;
    std::vector<std::string> calls;
    int held;  // messages waiting for the unlock
  } cases[] = {
      {"lock the workstation", 4, 0, {"LockWorkStation"}, 0},
      {"shut down", 5, 0, {"Adjust", "Shutdown(0)"}, 0},
      {"shut down without the privilege", 5, static_cast<LONG>(0xC0000061), {"Adjust"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    power.calls.clear();
    power.adjustResult = c.privilege;
    Config.AlertMode = c.mode;
    EXPECT_FALSE(Pattern().CheckSecretPattern(false));  // a wrong pattern judged
    EXPECT_EQ(power.calls, c.calls);
    EXPECT_TRUE(messages.empty()) << "a message shown while locked";
    EXPECT_EQ(HeldMessageCount(), c.held);
    EXPECT_EQ(Pattern().FailCount, 0);
    EXPECT_FALSE(Pattern().AlarmActive);
    EXPECT_TRUE(LockState.IsLocked);  // the pattern lock stays under whatever the system does
  }
  EXPECT_TRUE(Pattern().CheckSecretPattern(true));  // the right one
  LockScreen(false, true);
  EXPECT_EQ(messages, std::vector<std::wstring>{L"Quick shutdown PC error"}) << "the held message after the unlock";
  EXPECT_EQ(HeldMessageCount(), 0);
}

TEST_F(LockSequenceWin, SirenFlashesTheIntrusionScreenAndEndsOnTheRestingPicture) {
  LockScreen(true, true);
  Pattern().ProcessAlertMode(1);
  ASSERT_TRUE(Pattern().AlarmActive);
  EXPECT_EQ(Pattern().AlarmSeconds, 60);
  const DotLayout& corner = PatternGrid::Grid.LockDots[kAlarmPictureEntry];
  const int x = corner.Left + 85, y = corner.Top + 110;  // on the dome of the alarm picture
  auto tint = [&] {
    const uint32_t p = Pattern().ShownPixel(x, y);
    const int r = (p >> 16) & 0xFF, b = p & 0xFF;
    return r > b + 60 ? 'R' : (b > r + 60 ? 'B' : '-');
  };
  std::string seen;
  for (int i = 0; i < 4; ++i) {
    Pattern().Timer4_Timer();
    seen += tint();
  }
  EXPECT_TRUE(seen == "BRBR" || seen == "RBRB") << seen;
  EXPECT_EQ(Pattern().WindowAlpha(), 255);

  for (int i = 0; i < 59; ++i) Pattern().Timer3_Timer();
  EXPECT_TRUE(Pattern().AlarmActive);
  LockState.LockIdleBase = -1;
  Pattern().Timer3_Timer();
  EXPECT_FALSE(Pattern().AlarmActive);
  EXPECT_EQ(Pattern().AlarmElapsed, 0);
  EXPECT_GE(LockState.LockIdleBase, 0);
  EXPECT_EQ(tint(), '-');
  // A flash already queued when the siren ended leaves the resting picture.
  Pattern().Timer4_Timer();
  EXPECT_EQ(tint(), '-');
}

TEST_F(LockSequenceWin, IdleWatchFadesTheWindowOutThenSwitchesTheMonitorOff) {
  LockScreen(true, true);
  Config.AutoHideSeconds = 1;
  Config.MonitorOffSeconds = 1;
  ASSERT_TRUE(e2e::WaitFor([] { return GetIdleSeconds() >= 1; }, 5000, 50)) << "someone keeps using the input";
  LockState.LockIdleBase = 0;
  Pattern().Timer1_Timer();
  EXPECT_TRUE(LockState.LockWindowHidden);
  EXPECT_EQ(Pattern().WindowAlpha(), 0);
  EXPECT_EQ(power.calls, (std::vector<std::string>{"Sleep", "MonitorPower"}));
  EXPECT_EQ(power.target, Pattern().hwnd());
  EXPECT_TRUE(LockState.MonitorIsOff);

  // Once off, not again until input clears the flag; a siren stops everything.
  power.calls.clear();
  Pattern().Timer1_Timer();
  EXPECT_TRUE(power.calls.empty());
  LockState.MonitorIsOff = false;
  Pattern().AlarmActive = true;
  Pattern().Timer1_Timer();
  EXPECT_TRUE(power.calls.empty());
}

// Hiding the cover at the unlock hands the activation to another program,
// and the cover posts itself a keep-on-top check when it loses it. That
// check, and any tick already queued, arrives after the unlock: it must not
// take the keyboard for the hidden pattern window nor push a picture into
// the hidden cover.
TEST_F(LockSequenceWin, AKeepOnTopTickAfterTheUnlockDoesNothing) {
  HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(other);
  const struct {
    const char* label;
    bool posted;  // the check posted on WM_ACTIVATEAPP, else a tick sent directly
  } cases[] = {{"posted on losing the activation", true}, {"a queued timer tick", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LockScreen(true, true);
    ASSERT_TRUE(LockState.IsLocked);
    LockScreen(false, false);
    ASSERT_FALSE(LockState.IsLocked);
    SetForegroundWindow(other);
    ASSERT_TRUE(e2e::WaitFor([&] { return GetForegroundWindow() == other; }, 2000));
    // Unlocked, the cover holds no surface: one is made, transparent, so that a push of the picture would show in it.
    Cover().MakeSurface();
    Cover().RestoreGDIPlus();
    if (c.posted) {
      PostMessageW(Cover().hwnd(), WM_TIMER, FrmBackground::kTimer1, 0);
      PumpPendingMessages();
    } else {
      SendMessageW(Cover().hwnd(), WM_TIMER, FrmBackground::kTimer1, 0);
    }
    // (The system may move the activation on by itself; the lock's windows must not take it.)
    EXPECT_NE(GetForegroundWindow(), Pattern().hwnd());
    EXPECT_NE(GetForegroundWindow(), Cover().hwnd());
    EXPECT_NE(GetFocus(), Pattern().hwnd());
    EXPECT_FALSE(IsWindowVisible(Pattern().hwnd()));
    EXPECT_FALSE(IsWindowVisible(Cover().hwnd()));
    EXPECT_EQ(Cover().Surface().Pixel(0, 0) >> 24, 0u) << "the hidden cover got the resting picture";
  }
  DestroyWindow(other);
}

namespace {

LPARAM DotPoint(int dot) {
  return MAKELPARAM(PatternGrid::Grid.LockDots[dot].CenterX, PatternGrid::Grid.LockDots[dot].CenterY);
}

}  // namespace

// A message the program gives while locked ("Quick shutdown PC error" inside
// the release of a wrong pattern, "Saving configuration file failed! " from a
// save to a read-only file) shows nothing: no box comes above the lock, the
// keep-on-top check goes on, a wrong pattern raises one alert. The messages
// come after the unlock, in their order, as real boxes.
TEST_F(LockSequenceWin, AMessageWhileLockedWaitsForTheUnlock) {
  StorePattern({1, 2, 3});
  Config.AlertThreshold = 1;
  Config.AlertMode = 5;
  power.adjustResult = static_cast<LONG>(0xC0000061);  // no privilege: the shutdown fails with a message
  LockScreen(true, true);
  ASSERT_TRUE(Cover().Timer1Enabled());
  const HWND pattern = Pattern().hwnd();
  MessageSink recording = SetMessageSink({});  // real message boxes

  // The mouse button held down (off the dots, in a corner no box covers): the
  // window takes a press only while the input system has the button down.
  e2e::MouseMoveTo(2, 2);
  e2e::MouseDown(2, 2);
  struct ButtonUp {
    ~ButtonUp() { e2e::MouseUp(2, 2); }
  } buttonUp;
  // Its press read and handled now (a press on no dot), not in the box's loop, where it would take the foreground.
  ASSERT_TRUE(e2e::WaitFor([] { return GetKeyState(VK_LBUTTON) < 0; }, 3000));
  e2e::Settle(100);

  // The release of a wrong pattern 3-2-1, as the window receives it.
  SendMessageW(pattern, WM_LBUTTONDOWN, MK_LBUTTON, DotPoint(3));
  SendMessageW(pattern, WM_MOUSEMOVE, MK_LBUTTON, DotPoint(2));
  SendMessageW(pattern, WM_MOUSEMOVE, MK_LBUTTON, DotPoint(1));
  SendMessageW(pattern, WM_LBUTTONUP, 0, DotPoint(1));
  ASSERT_TRUE(e2e::WaitFor([&] { return !Pattern().Checking(); }, 20000)) << "the pattern was not judged";
  EXPECT_EQ(std::count(power.calls.begin(), power.calls.end(), "Adjust"), 1) << "alerts raised by one wrong pattern";

  // A save that fails while locked.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring readOnly = std::wstring(temp) + L"padlume_readonly.cfg";
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  {
    UniqueKernelHandle file(CreateFileW(readOnly.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
  }
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(SaveConfig(readOnly), 1);
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(readOnly.c_str());

  EXPECT_EQ(HeldMessageCount(), 2);
  // Several keep-on-top ticks pass: no box of the program comes up, the lock keeps the foreground.
  EXPECT_FALSE(e2e::WaitFor([] { return static_cast<bool>(e2e::FindMessageBox(GetCurrentProcessId())); }, 500))
      << "a message box came up while locked";
  EXPECT_EQ(GetForegroundWindow(), pattern);
  EXPECT_TRUE(LockState.IsLocked);

  // The unlock shows them; a thread of the test reads and closes each box.
  std::vector<std::wstring> shown;
  std::thread reader([&] {
    for (int i = 0; i < 2; ++i) {
      e2e::MessageBoxInfo box = e2e::WaitMessageBox(GetCurrentProcessId(), 8000);
      if (!box) return;
      shown.push_back(box.text);
      const HWND was = box.hwnd;
      e2e::AnswerMessageBox(box, IDOK);
      e2e::WaitFor([&] { return !IsWindow(was); }, 3000);
    }
  });
  LockScreen(false, true);
  reader.join();
  SetMessageSink(recording);
  EXPECT_FALSE(LockState.IsLocked);
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"Quick shutdown PC error", L"Saving configuration file failed! "}));
  EXPECT_EQ(HeldMessageCount(), 0);
}
