// The pattern page of the settings dialog: drawing the grid, entering a new
// pattern with the mouse, and saving the picture as a bitmap file.
#include <vector>

#include "core/ConfigFile.h"
#include "core/ModType.h"
#include "core/PatternHash.h"
#include "core/rules/PatternVerifier.h"
#include "settings/FrmConfig.h"
#include "settings/rules/PatternReset.h"

void FrmConfig::ClearNewPattern() { newPattern_.Reset(PatternGrid::Grid.DotCount()); }

void FrmConfig::ShowDrawnPattern(const std::vector<int32_t>& drawnPattern) {
  WipePattern(drawnPattern_);
  drawnPattern_ = drawnPattern;
  if (!resetMode_) ResetPatternNormal();
}

std::vector<int32_t> FrmConfig::ShownPattern() const {
  if (StoredFormOf(Config.Pattern) == StoredPatternForm::Plain) {
    return std::vector<int32_t>(Config.Pattern.begin(), Config.Pattern.end());
  }
  return drawnPattern_;
}

void FrmConfig::ResetPatternNormal() {
  std::vector<int32_t> shown = ShownPattern();
  DrawGrid(shown.data(), shown.size(), true);
  WipePattern(shown);
}

void FrmConfig::ResetPatternAction() { DrawGrid(NewPattern().data(), NewPattern().size(), true); }

void FrmConfig::ResetPattern() { DrawGrid(nullptr, 0, false); }

void FrmConfig::PicReset_MouseDown(float x, float y) {
  if (!resetMode_) return;
  // A press ends a pattern from the keys and hides the ring.
  if (drawingByKeys_ || keys_.Focus() != 0) {
    if (drawingByKeys_) isDrawing_ = false;
    drawingByKeys_ = false;
    ClearNewPattern();
    keys_.Hide();
    ResetPatternAction();
  }
  if (HitTestDot(PatternGrid::Grid.DialogDots.data(), PatternGrid::Grid.DotCount(), x, y) == -1) return;
  isDrawing_ = true;
  newPattern_.SetLastDot(-1);
  PicReset_MouseMove(x, y);
}

void FrmConfig::PicReset_MouseMove(float x, float y) {
  if (!resetMode_ || !isDrawing_ || drawingByKeys_) return;
  hitDot_ = HitTestDot(PatternGrid::Grid.DialogDots.data(), PatternGrid::Grid.DotCount(), x, y);
  if (newPattern_.Enter(hitDot_)) ResetPatternAction();
}

void FrmConfig::PicReset_MouseUp(float, float) {
  if (!resetMode_ || !isDrawing_) return;
  const int dotCount = PatternGrid::Grid.DotCount();
  if (!NewPatternAccepted(NewPattern(), dotCount)) {
    ShowMessage(hwnd_, L"重设解锁模式失败，请重新设置！", kAppTitle, MB_OK | MB_ICONWARNING);
    resetMode_ = false;
    isDrawing_ = false;
    ClearNewPattern();
    ResetPatternNormal();
    return;
  }
  StoreNewPattern(Config, NewPattern(), dotCount);
  ShowMessage(hwnd_, L"重设解锁模式成功，请务必记住该解锁模式！", kAppTitle, MB_OK | MB_ICONINFORMATION);
  resetMode_ = false;
  isDrawing_ = false;
  ClearNewPattern();
  if (ShowMessage(hwnd_, L"是否需要备份该解锁模式，以防忘记解锁模式？", L"备份解锁模式", MB_YESNO | MB_ICONQUESTION) ==
      IDYES) {
    BackupPattern();
  }
}

// The keys of lockscreen/rules/PatternKeys; Enter ends the new pattern as a release does.
void FrmConfig::PicReset_KeyDown(UINT vk, bool repeat) {
  if (!resetMode_) return;
  if (isDrawing_ && !drawingByKeys_) {
    // A key ends a drag unchecked; Esc does only that.
    isDrawing_ = false;
    ClearNewPattern();
    ResetPatternAction();
    if (vk == VK_ESCAPE) return;
  }
  if (!isDrawing_) ClearNewPattern();
  switch (keys_.Press(vk, repeat, PatternGrid::Grid.GridDim, newPattern_)) {
    case PatternKeyResult::Ignored:
      return;
    case PatternKeyResult::Finished:
      drawingByKeys_ = false;
      isDrawing_ = true;
      PicReset_MouseUp(0.0f, 0.0f);
      return;
    case PatternKeyResult::Changed:
      break;
  }
  drawingByKeys_ = isDrawing_ = newPattern_.Count() > 0;
  ResetPatternAction();
}

// Reached from the keyboard (Tab) in reset mode, the picture shows its ring at
// once; a click shows none. Leaving it drops a pattern from the keys.
void FrmConfig::PicReset_Focus(bool focused) {
  if (focused) {
    if (resetMode_ && GetKeyState(VK_LBUTTON) >= 0 && GetKeyState(VK_RBUTTON) >= 0 &&
        keys_.Show(PatternGrid::Grid.GridDim))
      ResetPatternAction();
    return;
  }
  const bool shown = keys_.Focus() != 0 || drawingByKeys_;
  if (drawingByKeys_) {
    drawingByKeys_ = isDrawing_ = false;
    ClearNewPattern();
  }
  keys_.Hide();
  if (shown && resetMode_) ResetPatternAction();
}

void FrmConfig::BackupPattern() {
  const std::wstring path =
      ShowFileDialog(hwnd_, true, L"Ovix电脑锁 - 备份解锁模式", L"*.bmp|*.bmp", L"PadlumePattern.bmp");
  if (path.empty()) return;
  if (FileExists(path)) {
    if (ShowMessage(hwnd_, L"文件已存在，是否替换该文件？", L"备份解锁模式", MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return;
    }
    // A file that cannot be deleted is not replaced.
    if (!DeleteFileW(path.c_str())) return;
  }
  if (!picReset_ || !picReset_->Pixels()) return;
  const std::vector<uint8_t> bytes = EncodeBmp24(picReset_->Width(), picReset_->Height(), picReset_->Pixels());
  UniqueKernelHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || file.get() == INVALID_HANDLE_VALUE) {
    file.release();
    return;
  }
  DWORD written = 0;
  const bool ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  file.reset();
  // No half-written picture is left behind.
  if (!ok) DeleteFileW(path.c_str());
}
