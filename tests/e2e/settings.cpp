// The settings dialog end to end: Padlume.exe opened at first run, every
// page looked at, options chosen with the mouse and the keyboard, the new
// pattern drawn on the picture, its backup file, the maintenance tool
// started from the advanced page, and the configuration file read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/ConfigRecord.h"
#include "core/rules/PatternVerifier.h"
#include "core/rules/TextRules.h"
#include "lockscreen/rules/GridModel.h"
#include "settings/rules/PatternReset.h"
#include "tests/e2e/driver/Dialog.h"
#include "tests/e2e/driver/Driver.h"
#include "tests/e2e/driver/PadlumeApp.h"

namespace {

using namespace e2e;

// A missing or unreadable file comes back as an empty vector, so the size checks against
// kConfigFileSize fail as assertions instead of dereferencing an empty optional.
std::vector<uint8_t> FileBytes(const std::wstring& path) {
  return ReadFileBytes(path).value_or(std::vector<uint8_t>());
}

// Reads a little-endian signed 32-bit value starting at byte at; the caller must make sure at + 3
// is inside the vector. The top byte is widened to uint32_t before the shift by 24, so a byte of
// 0x80 or more does not shift into the sign bit of an int. Example: bytes 21 4E 00 00 give 0x4E21
// = 20001.
int32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}
// Two little-endian bytes narrowed to int16_t, so FF FF reads as -1, the value the start-up lock
// list stores for its second item.
int16_t Le16(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

// Each test starts on a prepared machine with no configuration file, and padlume_ holds the
// process it drives. Because TearDown runs even after a failed ASSERT, the tool file and the
// temporary files are put back or removed however the test ended.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareMachine();
    // Removing the file makes the first start load no configuration. The tests that need one write
    // it themselves.
    DeleteConfig();
  }

  void TearDown() override {
    CleanUpMachine();
    // The maintenance tool test renames the tool to this name. Moving it back here restores it
    // even when that test stops between the rename and its end.
    const std::wstring away = ProgramFolderFile(L"PadlumeTool.away");
    if (FileExists(away)) MoveFileW(away.c_str(), ProgramFolderFile(kToolExe).c_str());
    // Tests register their files before creating them, so a file is removed even if the test
    // failed before using it.
    for (const std::wstring& f : filesToRemove_) DeleteFileW(f.c_str());
  }

  // Starts Padlume as on its first run and answers the first-run message:
  // the settings dialog opens, modal.
  SettingsDialog OpenAtFirstRun() {
    // The value "0" makes the next start a first run. The program then shows its first-run message
    // and, as the program tests check, sets the value to "1".
    SetAppValue(L"FirstRun", std::wstring(L"0"));
    // The start is not awaited here, because the modal message box is waited for next.
    padlume_ = StartPadlume(L"", Await::Nothing);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. The caller checks dialog.form and stops there.
    EXPECT_TRUE(padlume_.Started());
    const MessageBoxInfo box = WaitMessageBox(padlume_.Pid(), 20000);
    EXPECT_TRUE(box);
    EXPECT_TRUE(AnswerMessageBox(box, IDOK));
    SettingsDialog dialog = WaitSettings(padlume_.Pid());
    EXPECT_TRUE(dialog.form);
    // Lets the dialog finish painting before the screenshots and clicks that follow.
    Settle(300);
    return dialog;
  }

  // Starts Padlume on a good configuration and opens the settings with
  // Win+C and the stored (default) pattern drawn in the verification dialog.
  SettingsDialog OpenThroughVerification() {
    // A second call reuses the running process, so the configuration the previous dialog saved is
    // the one that gets loaded. Only the first call clears FirstRun, writes the quiet
    // configuration and starts the program.
    if (!padlume_.Running()) {
      // Removing the value gives an ordinary start, with no first-run message.
      SetAppValue(L"FirstRun", std::nullopt);
      EXPECT_TRUE(WriteConfig(QuietConfig()));
      padlume_ = StartPadlume();
    }
    FocusWindow focus;
    // Win+C brings up the verification window. PassVerification draws the stored pattern there and
    // returns the settings dialog that opens afterwards.
    PressWinKey('C');
    EXPECT_TRUE(WaitTopWindow(padlume_.Pid(), nullptr, kVerifyTitle, 10000));
    SettingsDialog dialog = PassVerification(padlume_.Pid());
    EXPECT_TRUE(dialog.form);
    return dialog;
  }

  // The box is returned even when its caption or text does not match, so the caller can still
  // answer it and the program is not left blocked on a modal message.
  MessageBoxInfo ExpectMessage(const wchar_t* caption, const std::wstring& text) {
    const MessageBoxInfo box = WaitMessageBox(padlume_.Pid(), 10000);
    EXPECT_TRUE(box) << "no message: " << ToAnsi(text);
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    return box;
  }

  void SaveBackupAs(const std::wstring& path) {
    // The caption picks out the program's save dialog among the process's windows, and the path is
    // typed into it.
    EXPECT_TRUE(AnswerFileDialog(padlume_.Pid(), L"Ovix电脑锁 - 备份解锁模式", path));
  }

  // The optional screenshot is taken while the message is still shown. After answering, the helper
  // waits until the settings form responds again, so the next click is not lost while the dialog
  // is still handling the answer.
  void Answer(const wchar_t* caption, const std::wstring& text, int button, const wchar_t* screenshot = nullptr) {
    const MessageBoxInfo box = ExpectMessage(caption, text);
    if (screenshot) {
      EXPECT_TRUE(SaveScreenshot(screenshot));
    }
    if (box) {
      EXPECT_TRUE(AnswerMessageBox(box, button));
    }
    // If the settings form has already closed, there is nothing to wait for.
    if (HWND form = FindTopWindow(padlume_.Pid(), L"PadlumeFrmConfig", nullptr)) WaitResponsive(form);
  }

  // CreateDirectoryW fails harmlessly when the folder already exists, so every call returns the
  // same folder.
  static std::wstring TempFolder() {
    const std::wstring folder = TempFile(L"padlume_settings_e2e\\");
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
  }

  // The log-on entry and the Winlogon value the tests change, put back afterwards.
  SavedRegValue savedRun_{HKEY_CURRENT_USER, kRunSubKey, L"Ovix PC Lock"};
  SavedRegValue savedUserinit_{HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit"};
  Program padlume_;
  // Paths deleted in TearDown.
  std::vector<std::wstring> filesToRemove_;
};

// ---------------------------------------------------------------------------

TEST_F(SettingsTest, EveryOptionChosenInItsListReachesTheFile) {
  SettingsDialog dialog = OpenAtFirstRun();
  ASSERT_TRUE(dialog.form);
  // Pages 1, 3 and 4 are shown only for screenshots. The test ends on page 2, where the options
  // are.
  ASSERT_TRUE(dialog.ShowPage(1));
  EXPECT_TRUE(SaveScreenshot(L"settings_page1_pattern.png"));
  ASSERT_TRUE(dialog.ShowPage(3));
  EXPECT_TRUE(SaveScreenshot(L"settings_page3_background.png"));
  ASSERT_TRUE(dialog.ShowPage(4));
  EXPECT_TRUE(SaveScreenshot(L"settings_page4_advanced.png"));
  ASSERT_TRUE(dialog.ShowPage(2));

  // Page 2 top to bottom.
  const std::vector<HWND> combos = dialog.Combos(L"开机自动锁定： ");
  // The eight drop-down lists of page 2, in screen order. The combo field of the table below
  // indexes into this vector.
  ASSERT_EQ(combos.size(), 8u);
  // For each list, the table gives the item to pick, the byte offset of its field, the field width
  // (2 or 4 bytes) and the value expected in the file. Example: item 15 of the auto-lock list is
  // stored as 18000 seconds, which is 5 × 3600.
  const struct {
    std::size_t combo;
    int index;
    std::size_t offset;
    int size;
    int32_t stored;
  } choices[] = {
      {0, 1, ConfigOffset::StartupLock, 2, -1},            // 启用(On)
      {1, 15, ConfigOffset::AutoLockSeconds, 4, 18000},    // 5小时
      {2, 14, ConfigOffset::MonitorOffSeconds, 4, 10800},  // 3小时
      {3, 13, ConfigOffset::AutoHideSeconds, 4, 7200},     // 2小时
      {4, 1, ConfigOffset::DisconnectNetwork, 2, 1},       // 启用(Yes)
      {5, 6, ConfigOffset::AlertThreshold, 4, 7},          // 7次
      {6, 4, ConfigOffset::AlertMode, 4, 5},               // 关闭计算机
      {7, 1, ConfigOffset::LockKeyboard, 2, 1},            // 启用
  };
  for (const auto& c : choices) {
    // The trace names the list index, so a failed pick or a wrong value can be traced back to its
    // row.
    SCOPED_TRACE(c.combo);
    EXPECT_TRUE(ChooseComboItem(combos[c.combo], c.index));
  }
  // More than 128 characters: the first 128 are kept.
  const std::wstring typed = std::wstring(120, L'w') + L"0123456789";
  ReplaceText(dialog.AlertWordBox(), typed);
  // The edit box itself keeps all 130 characters. The cut to 128 happens only when the file is
  // written, as checked below.
  EXPECT_TRUE(WaitFor([&] { return ControlText(dialog.AlertWordBox()) == typed; }, 5000));
  EXPECT_TRUE(SaveScreenshot(L"settings_page2_options.png"));

  ASSERT_TRUE(dialog.ShowPage(3));
  // On page 3, item 0 of the first list turns the effects off. The file check below expects
  // Effects to be 0.
  EXPECT_TRUE(ChooseComboItem(dialog.Combos(L"默认图片").at(0), 0));  // 关闭特技效果
  // Closing with OK writes the file, so it can be read back at once.
  EXPECT_TRUE(dialog.CloseWithOk());

  const std::vector<uint8_t> file = FileBytes(PadlumeConfigPath());
  // The size must match before any offset is read, or Le32 and Le16 would index past the end.
  ASSERT_EQ(file.size(), kConfigFileSize);
  for (const auto& c : choices) {
    SCOPED_TRACE(c.combo);
    // The width picks the reader. Both results are compared as int32_t, so a 16-bit -1 matches the
    // stored -1.
    EXPECT_EQ(c.size == 4 ? Le32(file, c.offset) : Le16(file, c.offset), c.stored);
  }
  EXPECT_EQ(Le16(file, ConfigOffset::Effects), 0);
  // GridSize 0 is the 3 × 3 grid, which this test leaves unchanged.
  EXPECT_EQ(file[ConfigOffset::GridSize], 0);
  // The 128-byte field holds the 120 w's and the first 8 digits. The last two typed characters,
  // "89", are dropped.
  EXPECT_EQ(std::string(file.begin() + ConfigOffset::AlertWord, file.begin() + ConfigOffset::AlertWord + 128),
            std::string(120, 'w') + "01234567");
  // 20001 is the signature of a usable file. In the program tests, a file with 20002 in that place
  // is refused.
  EXPECT_EQ(Le32(file, ConfigOffset::Signature), 20001);
  // The log-on entry is in place for the program as it lies.
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kRunSubKey, L"Ovix PC Lock"),
            L"\"" + ProgramFolderFile(kPadlumeExe) + L"\" /StartupLock");
}

TEST_F(SettingsTest, MaintenanceToolStartedFromTheAdvancedPage) {
  // Userinit starts from the plain system value, so every expected string below is exact.
  SetRegText(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit", std::wstring(L"C:\\Windows\\system32\\userinit.exe,"));
  SettingsDialog dialog = OpenAtFirstRun();
  ASSERT_TRUE(dialog.form);
  ASSERT_TRUE(dialog.ShowPage(4));
  // The tool appends a comma, the quoted program path from BinDir and the log-on argument.
  const std::wstring entry = L",\"" + BinDir() + L"Padlume.exe\" /StartupLock";

  // The cases depend on their order. Enable appends the entry, disable removes it again, and fix
  // leaves Userinit as disable left it; each case checks the state the previous one produced.
  const struct {
    const wchar_t* button;
    const wchar_t* message;
    std::wstring userinit;
  } cases[] = {
      {L"启用在安全模式下开机自动锁定", L"Enable autolock at Windows startup in Safe Mode successfully",
       L"C:\\Windows\\system32\\userinit.exe," + entry},
      {L"禁用在安全模式下开机自动锁定", L"Disable autolock at Windows startup in Safe Mode successfully",
       L"C:\\Windows\\system32\\userinit.exe,"},
      {L"修复程序非正常关闭故障", L"Fix troubles of abnormal program termination successfully",
       L"C:\\Windows\\system32\\userinit.exe,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.button));
    ClickWindow(dialog.Button(c.button));
    // The message box belongs to the tool's process, not the program's, so it is looked up by the
    // tool's file name.
    const MessageBoxInfo box = WaitMessageBoxOf(kToolExe, 20000);
    ASSERT_TRUE(box);
    EXPECT_EQ(box.caption, L"Ovix PC Lock");
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kWinlogonSubKey, L"Userinit"), c.userinit);
    // This compares pointers. Because c refers to the array's own elements, only the first case
    // matches.
    if (c.button == cases[0].button) {
      EXPECT_TRUE(SaveScreenshot(L"settings_tool_enable.png"));
    }
    EXPECT_TRUE(AnswerMessageBox(box, IDOK));
    // Waiting for the tool to exit means the next message box can only come from the next click's
    // run.
    EXPECT_TRUE(WaitFor([] { return ProcessIds(kToolExe).empty(); }, 10000));
  }

  // With the tool gone, each button only says so.
  ASSERT_TRUE(MoveFileW(ProgramFolderFile(kToolExe).c_str(), ProgramFolderFile(L"PadlumeTool.away").c_str()));
  // The tool was renamed just above. Each click now makes the program itself report the missing
  // file and start no process.
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.button));
    ClickWindow(dialog.Button(c.button));
    const MessageBoxInfo box = ExpectMessage(
        L"Ovix PC Lock", L"文件丢失：'" + BinDir() + L"PadlumeTool.exe'。 请重新安装Ovix电脑锁来修复该文件");
    if (c.button == cases[0].button) {
      EXPECT_TRUE(SaveScreenshot(L"settings_tool_missing.png"));
    }
    EXPECT_TRUE(AnswerMessageBox(box, IDOK));
    EXPECT_TRUE(ProcessIds(kToolExe).empty());
  }
  EXPECT_TRUE(dialog.CloseWithOk());
}

TEST_F(SettingsTest, NewPatternDrawnBackedUpAndUsedToUnlock) {
  const std::wstring folder = TempFolder();
  const std::wstring backup = folder + L"pattern_backup.bmp";
  const std::wstring noExtension = folder + L"pattern_noext";
  // The path with ".bmp" added is listed too, so a leftover file cannot pass the no-extension
  // check by accident, and a wrongly created one gets removed.
  for (const std::wstring& f : {backup, noExtension, noExtension + L".bmp"}) {
    DeleteFileW(f.c_str());
    filesToRemove_.push_back(f);
  }
  SettingsDialog dialog = OpenAtFirstRun();
  ASSERT_TRUE(dialog.form);
  // Layout(0) is the 3 × 3 geometry. path maps dot numbers to screen points on the reset picture.
  const GridLayout grid = Layout(0);
  auto path = [&](const std::vector<int>& dots) { return DialogPath(dialog.PicReset(), grid, dots); };

  // One dot and three dots are too short on the 3 x 3 grid.
  ClickWindow(dialog.Button(L"重设解锁模式"));
  // A single dot is clicked rather than dragged, since a one-dot path has no line to drag.
  const POINT five = path({5}).centres[0];
  Click(five.x, five.y);
  // One dot and three dots both fail, and the four dots below succeed, so four is the shortest
  // pattern accepted on this grid.
  Answer(L"Ovix PC Lock", L"重设解锁模式失败，请重新设置！", IDOK);
  ClickWindow(dialog.Button(L"重设解锁模式"));
  DrawPattern(path({1, 2, 3}));
  Answer(L"Ovix PC Lock", L"重设解锁模式失败，请重新设置！", IDOK);

  // Four dots dragged with the mouse, then backed up from the question.
  ClickWindow(dialog.Button(L"重设解锁模式"));
  DrawPattern(path({1, 2, 3, 6}));
  Answer(L"Ovix PC Lock", L"重设解锁模式成功，请务必记住该解锁模式！", IDOK, L"settings_new_pattern.png");
  // After the pattern is accepted, the program asks whether to back it up. Yes opens the save
  // dialog answered next.
  Answer(L"备份解锁模式", L"是否需要备份该解锁模式，以防忘记解锁模式？", IDYES);
  SaveBackupAs(backup);
  ASSERT_TRUE(WaitFor([&] { return FileExists(backup); }, 5000));

  int width = 0, height = 0;
  const auto picture = ReadBitmapFile(backup, width, height);
  ASSERT_TRUE(picture) << "no bitmap file";
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 320);
  ASSERT_EQ(picture->size(), static_cast<std::size_t>(width) * height);
  // Pixels are read row-major, at y × width + x, and compared as 0xRRGGBB values.
  auto at = [&](int x, int y) { return (*picture)[static_cast<std::size_t>(y) * width + x]; };
  EXPECT_EQ(at(3, 3), 0xFFFFFFu);
  EXPECT_EQ(at(316, 316), 0xFFFFFFu);
  const DotLayout* d = grid.DialogDots.data();
  // Blue between the dots of the pattern, white where it does not run.
  EXPECT_EQ(at((d[1].CenterX + d[2].CenterX) / 2, d[1].CenterY), 0x003FFFu);
  EXPECT_EQ(at((d[2].CenterX + d[3].CenterX) / 2, d[2].CenterY), 0x003FFFu);
  EXPECT_EQ(at(d[3].CenterX, (d[3].CenterY + d[6].CenterY) / 2), 0x003FFFu);
  EXPECT_EQ(at((d[4].CenterX + d[5].CenterX) / 2, d[4].CenterY), 0xFFFFFFu);
  EXPECT_EQ(at(d[1].CenterX, (d[1].CenterY + d[4].CenterY) / 2), 0xFFFFFFu);

  // The name is taken exactly as typed, without an added extension.
  ClickWindow(dialog.Button(L"备份解锁模式"));
  SaveBackupAs(noExtension);
  EXPECT_TRUE(WaitFor([&] { return FileExists(noExtension); }, 5000));
  EXPECT_FALSE(FileExists(noExtension + L".bmp"));
  EXPECT_EQ(FileBytes(noExtension), FileBytes(backup));

  // An existing file: No leaves it alone, Yes replaces it.
  WriteFileText(backup, "not a picture");
  ClickWindow(dialog.Button(L"备份解锁模式"));
  SaveBackupAs(backup);
  Answer(L"备份解锁模式", L"文件已存在，是否替换该文件？", IDNO);
  const std::vector<uint8_t> kept = FileBytes(backup);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "not a picture");
  ClickWindow(dialog.Button(L"备份解锁模式"));
  SaveBackupAs(backup);
  Answer(L"备份解锁模式", L"文件已存在，是否替换该文件？", IDYES);
  // After Yes, the file holds the same bitmap as the backup saved without an extension.
  EXPECT_TRUE(WaitFor([&] { return FileBytes(backup) == FileBytes(noExtension); }, 5000));

  EXPECT_TRUE(dialog.CloseWithOk());
  const std::vector<uint8_t> file = FileBytes(PadlumeConfigPath());
  ASSERT_EQ(file.size(), kConfigFileSize);
  // A new pattern is stored in the verifier form, not as plain dot numbers.
  EXPECT_EQ(StoredFormOf(DecodeConfig(file, SystemAnsiCodec()).Pattern), StoredPatternForm::Verifier)
      << "the new pattern is saved as its verifier";

  // The new pattern opens the lock, the old one no longer does.
  FocusWindow focus;
  PressWinKey('A');
  ASSERT_TRUE(WaitLocked(padlume_.Pid(), 10000)) << LockSummary(padlume_.Pid());
  Settle(500);
  const GridLayout lock = Layout(0);
  DrawPattern(LockPath(lock, kDefaultPattern));
  // The test waits for the program to judge the old pattern before checking the lock, so the check
  // does not run before the program has reacted.
  EXPECT_TRUE(WaitPatternJudged(PatternWindow(padlume_.Pid())));
  EXPECT_TRUE(IsLocked(padlume_.Pid()));
  DrawPattern(LockPath(lock, {1, 2, 3, 6}));
  EXPECT_TRUE(WaitUnlocked(padlume_.Pid(), 10000)) << LockSummary(padlume_.Pid());
}

TEST_F(SettingsTest, FiveByFiveGridRefusesASingleDotAndTakesFour) {
  SettingsDialog dialog = OpenAtFirstRun();
  ASSERT_TRUE(dialog.form);
  HWND gridList = dialog.Combos(L"重设解锁模式").at(0);
  // Picked with the mouse from the opened list.
  ClickWindow(gridList);
  // The click opens the list. The test waits for the dropped state before looking for the list
  // window.
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(gridList, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 3000));
  // An opened drop-down list is its own top-level window of class ComboLBox.
  HWND list = FindTopWindow(padlume_.Pid(), L"ComboLBox", nullptr);
  ASSERT_TRUE(list);
  const int itemHeight = static_cast<int>(SendMessageW(gridList, CB_GETITEMHEIGHT, 0, 0));
  const Region lr = RegionOf(list);
  // This aims at the middle of the third item: top edge, plus 1 pixel of border, plus two item
  // heights, plus half an item. Example: with an item height of 16, the click lands at lr.y + 41.
  // Item 2 is the grid that Layout(2) describes.
  Click(lr.x + lr.w / 2, lr.y + 1 + itemHeight * 2 + itemHeight / 2);
  Answer(L"Ovix PC Lock", L"由于重设了解锁点阵，解锁模式将被设置为默认解", IDOK);
  EXPECT_TRUE(WaitFor([&] { return ComboSelection(gridList) == 2; }, 3000));
  Settle(200);
  EXPECT_TRUE(SaveScreenshot(L"settings_grid_5x5.png"));

  const GridLayout grid = Layout(2);
  ClickWindow(dialog.Button(L"重设解锁模式"));
  // On the 5 × 5 grid, with rows of five, dot 12 is in row 3, column 2.
  const POINT twelve = DialogPath(dialog.PicReset(), grid, {12}).centres[0];
  Click(twelve.x, twelve.y);
  Answer(L"Ovix PC Lock", L"重设解锁模式失败，请重新设置！", IDOK);
  ClickWindow(dialog.Button(L"重设解锁模式"));
  // Dots 12, 13 and 14 run along row 3, and 19 lies directly below 14. That makes four dots, which
  // is accepted.
  DrawPattern(DialogPath(dialog.PicReset(), grid, {12, 13, 14, 19}));
  Answer(L"Ovix PC Lock", L"重设解锁模式成功，请务必记住该解锁模式！", IDOK);
  Answer(L"备份解锁模式", L"是否需要备份该解锁模式，以防忘记解锁模式？", IDNO);
  EXPECT_TRUE(dialog.CloseWithOk());

  const std::vector<uint8_t> file = FileBytes(PadlumeConfigPath());
  ASSERT_EQ(file.size(), kConfigFileSize);
  EXPECT_EQ(file[ConfigOffset::GridSize], 2);
  // In the verifier form, the first 32-bit element of the pattern holds kPatternVerifierVersion.
  EXPECT_EQ(Le32(file, ConfigOffset::Pattern), kPatternVerifierVersion);
}

// A file an older version wrote holds the pattern in plain dots: the program
// takes it over when it starts (the file and its last good copy rewritten
// with the verifier, every other byte as it was), the pattern still opens the
// lock, and the settings, which know only the verifier, show the pattern just
// drawn in the verification dialog on their first page and in the backup.
TEST_F(SettingsTest, OlderFileTakenOverAndTheSettingsShowThePatternJustDrawn) {
  SetAppValue(L"FirstRun", std::nullopt);
  // The quiet configuration holds the pattern in plain dots, the older form the program takes
  // over.
  const ConfigRecord older = QuietConfig();
  ASSERT_TRUE(WriteConfig(older));
  const std::vector<uint8_t> olderBytes = FileBytes(PadlumeConfigPath());
  padlume_ = StartPadlume();
  ASSERT_TRUE(padlume_.Started());

  std::vector<uint8_t> file;
  // The program rewrites the file after it starts, so the test polls until the pattern's first
  // element shows the verifier version.
  EXPECT_TRUE(WaitFor(
      [&] {
        file = FileBytes(PadlumeConfigPath());
        return file.size() == kConfigFileSize && Le32(file, ConfigOffset::Pattern) == kPatternVerifierVersion;
      },
      20000));
  ASSERT_EQ(file.size(), kConfigFileSize);
  const ConfigRecord taken = DecodeConfig(file, SystemAnsiCodec());
  EXPECT_EQ(StoredFormOf(taken.Pattern), StoredPatternForm::Verifier);
  // Element 0 holds the version, so the checks start at element 1. Each element that held a plain
  // dot must have changed.
  for (std::size_t i = 1; i <= kDefaultPattern.size(); ++i) {
    EXPECT_NE(taken.Pattern[i], older.Pattern[i]) << "a plain dot left at element " << i;
  }
  // Every byte outside the kPatternLength 32-bit elements of the pattern must be unchanged.
  for (std::size_t i = 0; i < kConfigFileSize; ++i) {
    if (i >= ConfigOffset::Pattern && i < ConfigOffset::Pattern + 4 * kPatternLength) continue;
    EXPECT_EQ(file[i], olderBytes[i]) << "byte " << i;
  }
  EXPECT_EQ(FileBytes(PadlumeConfigPath() + L".good"), file);

  {
    FocusWindow focus;
    PressWinKey('A');
    ASSERT_TRUE(WaitLocked(padlume_.Pid(), 10000)) << LockSummary(padlume_.Pid());
    // The default pattern must still unlock once it is stored as a verifier.
    DrawPattern(LockPath(Layout(0), kDefaultPattern));
    ASSERT_TRUE(WaitUnlocked(padlume_.Pid(), 10000)) << LockSummary(padlume_.Pid());
  }

  SettingsDialog dialog = OpenThroughVerification();
  ASSERT_TRUE(dialog.form);
  Settle(200);
  EXPECT_TRUE(SaveScreenshot(L"settings_pattern_just_drawn.png"));
  const std::wstring backup = TempFolder() + L"pattern_drawn.bmp";
  DeleteFileW(backup.c_str());
  filesToRemove_.push_back(backup);
  ClickWindow(dialog.Button(L"备份解锁模式"));
  SaveBackupAs(backup);
  ASSERT_TRUE(WaitFor([&] { return FileExists(backup); }, 5000));
  int width = 0, height = 0;
  const auto picture = ReadBitmapFile(backup, width, height);
  ASSERT_TRUE(picture) << "no bitmap file";
  ASSERT_EQ(picture->size(), static_cast<std::size_t>(width) * height);
  auto at = [&](int x, int y) { return (*picture)[static_cast<std::size_t>(y) * width + x]; };
  const GridLayout grid = Layout(0);
  const DotLayout* d = grid.DialogDots.data();
  // 7 4 1 5 9 6 3: up the left column, down the diagonal, up the right column.
  EXPECT_EQ(at(d[7].CenterX, (d[7].CenterY + d[4].CenterY) / 2), 0x003FFFu);
  EXPECT_EQ(at((d[1].CenterX + d[5].CenterX) / 2, (d[1].CenterY + d[5].CenterY) / 2), 0x003FFFu);
  EXPECT_EQ(at(d[9].CenterX, (d[9].CenterY + d[6].CenterY) / 2), 0x003FFFu);
  EXPECT_EQ(at((d[1].CenterX + d[2].CenterX) / 2, d[1].CenterY), 0xFFFFFFu);
  EXPECT_EQ(at((d[7].CenterX + d[8].CenterX) / 2, d[7].CenterY), 0xFFFFFFu);
  EXPECT_TRUE(dialog.CloseWithOk());
  EXPECT_EQ(StoredFormOf(DecodeConfig(FileBytes(PadlumeConfigPath()), SystemAnsiCodec()).Pattern),
            StoredPatternForm::Verifier);
}

TEST_F(SettingsTest, WarningTextShowsOnTheLockScreenAtOnceAndAfterARestart) {
  SettingsDialog dialog = OpenAtFirstRun();
  ASSERT_TRUE(dialog.form);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  const GridLayout lock = Layout(0);
  // The line under the panel where the warning text is drawn.
  const int textTop = h / 2 + lock.PanelSize / 2 + 20;
  const Region textArea{w / 2 - 250, textTop, 500, 26};

  // Locks with Win+A, captures the text strip and unlocks with the default pattern, which is still
  // in place because this first run never draws a new one.
  auto lockAndCapture = [&](const wchar_t* screenshot) {
    PressWinKey('A');
    EXPECT_TRUE(WaitLocked(padlume_.Pid(), 10000)) << LockSummary(padlume_.Pid());
    Settle(800);
    EXPECT_TRUE(SaveScreenshot(screenshot));
    std::vector<uint32_t> pixels = Capture(textArea);
    DrawPattern(LockPath(lock, kDefaultPattern));
    EXPECT_TRUE(WaitUnlocked(padlume_.Pid(), 10000)) << LockSummary(padlume_.Pid());
    return pixels;
  };

  const std::vector<uint32_t> before = lockAndCapture(L"settings_alert_default.png");
  ASSERT_TRUE(dialog.ShowPage(2));
  const std::wstring typed = L"  此电脑已被锁定，请勿动手  ";
  ReplaceText(dialog.AlertWordBox(), typed);
  ASSERT_TRUE(WaitFor([&] { return ControlText(dialog.AlertWordBox()) == typed; }, 5000));
  // Still in the dialog: the lock screen already shows it.
  const std::vector<uint32_t> typedNow = lockAndCapture(L"settings_alert_typed.png");
  // The pixels change while the dialog is still open, so the lock screen uses the typed text
  // before OK is pressed.
  EXPECT_NE(typedNow, before);

  ASSERT_TRUE(IsWindow(dialog.form));
  EXPECT_TRUE(dialog.CloseWithOk());
  const std::vector<uint8_t> file = FileBytes(PadlumeConfigPath());
  ASSERT_EQ(file.size(), kConfigFileSize);
  const std::string stored(file.begin() + ConfigOffset::AlertWord, file.begin() + ConfigOffset::AlertWord + 128);
  // Both sides are decoded from ANSI and trimmed, so the blank padding of the fixed 128-byte field
  // and the typed outer spaces do not affect the comparison.
  EXPECT_EQ(TrimBlanks(FromAnsi(stored)), TrimBlanks(typed));

  // A new start reads it from the file.
  padlume_.Kill();
  padlume_ = StartPadlume(L"", Await::Nothing);
  ASSERT_TRUE(padlume_.Started());
  // Loaded once its tray form exists (the last form made before the pictures).
  ASSERT_TRUE(WaitFor([&] { return TrayForm(padlume_.Pid()) != nullptr; }, 20000));
  Settle(1000);
  FocusWindow focus;
  const std::vector<uint32_t> restarted = lockAndCapture(L"settings_alert_restart.png");
  // After the restart, the strip must show the same text as before.
  EXPECT_EQ(restarted, typedNow);
}

TEST_F(SettingsTest, BackgroundPictureChosenCancelledAndReset) {
  // A plain red picture to choose.
  const std::wstring red = TempFolder() + L"red.bmp";
  filesToRemove_.push_back(red);
  {
    // 0xFFFF0000 is opaque red in these 32-bit pixels, so the preview checks compare against
    // RGB(255, 0, 0).
    const std::vector<uint32_t> pixels(64 * 48, 0xFFFF0000u);
    const std::vector<uint8_t> bytes = EncodeBmp24(64, 48, pixels.data());
    WriteFileBytes(red, bytes);
  }
  SettingsDialog dialog = OpenThroughVerification();
  ASSERT_TRUE(dialog.form);
  ASSERT_TRUE(dialog.ShowPage(3));
  const POINT middle = CenterOf(dialog.PicBakImage());
  const COLORREF builtIn = ScreenPixel(middle.x, middle.y);
  // If the built-in picture were red at this point, the checks below could not tell the two
  // pictures apart.
  EXPECT_NE(builtIn, RGB(255, 0, 0));

  // Cancelled: nothing changes.
  ClickWindow(dialog.Button(L"指定图片"));
  HWND open = WaitTopWindow(padlume_.Pid(), L"#32770", L"Ovix PC Lock - Choose Background Image", 10000);
  ASSERT_TRUE(open);
  Settle(300);
  // Escape cancels the file dialog, which leaves the preview and the stored path unchanged.
  KeyPress(VK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(open) || !IsWindowVisible(open); }, 10000));
  WaitResponsive(dialog.form);
  // The screen under the closed file dialog is drawn again in its own time (a
  // busy machine showed the dialog's grey there for a moment).
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(middle.x, middle.y) == builtIn; }, 5000))
      << "the preview shows " << std::hex << ScreenPixel(middle.x, middle.y) << " after the cancel";

  ClickWindow(dialog.Button(L"指定图片"));
  ASSERT_TRUE(AnswerFileDialog(padlume_.Pid(), L"Ovix PC Lock - Choose Background Image", red));
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(middle.x, middle.y) == RGB(255, 0, 0); }, 5000));
  EXPECT_TRUE(SaveScreenshot(L"settings_background_chosen.png"));

  // Alt+F4 closes it as the close box does: saved.
  KeyChord({VK_MENU, VK_F4});
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog.form); }, 10000));
  std::vector<uint8_t> file = FileBytes(PadlumeConfigPath());
  ASSERT_EQ(file.size(), kConfigFileSize);
  // The path is stored in the file in ANSI. Only as many bytes as the path has are compared.
  const std::string path = ToAnsi(red);
  EXPECT_EQ(std::string(file.begin() + ConfigOffset::BackgroundImage,
                        file.begin() + ConfigOffset::BackgroundImage + static_cast<std::ptrdiff_t>(path.size())),
            path);

  // Opened again: a new dialog shows the chosen picture; the built-in one comes back.
  dialog = OpenThroughVerification();
  ASSERT_TRUE(dialog.form);
  ASSERT_TRUE(dialog.ShowPage(3));
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(middle.x, middle.y) == RGB(255, 0, 0); }, 5000));
  ClickWindow(dialog.Button(L"默认图片"));
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(middle.x, middle.y) == builtIn; }, 5000));
  EXPECT_TRUE(dialog.CloseWithOk());
  file = FileBytes(PadlumeConfigPath());
  ASSERT_EQ(file.size(), kConfigFileSize);
  // With the built-in picture chosen again, the whole field holds blanks instead of a path.
  EXPECT_EQ(std::string(file.begin() + ConfigOffset::BackgroundImage,
                        file.begin() + ConfigOffset::BackgroundImage + kBackgroundImageLength),
            std::string(kBackgroundImageLength, ' '));
}

}  // namespace
