#pragma once
// The settings dialog: four pages of options under a tab strip, the pattern
// reset and backup, the background picture and the maintenance commands.
// Every control writes its field of Config the moment it changes; the whole
// record is saved when the dialog unloads.
#include <windows.h>
#include <gdiplus.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DialogLayout.h"
#include "core/Win32Util.h"
#include "lockscreen/rules/GridModel.h"
#include "core/PictureBox.h"
#include "lockscreen/rules/PatternKeys.h"
#include "settings/rules/OptionTables.h"

class FrmConfig : public BaseWindow {
 public:
  // Loads the dialog (controls set from Config, pictures drawn); not shown yet.
  static std::unique_ptr<FrmConfig> Create();
  ~FrmConfig() override;

  // Unload: saves the configuration, frees the drawing objects, rebuilds the
  // effect strips when effects are on, and destroys the window. Safe to call twice.
  void Unload();
  bool Loaded() const { return hwnd_ != nullptr; }

  // Runs a local message loop until the dialog of `form` is gone, with the
  // thread's other windows disabled meanwhile.
  static void RunModal(FrmConfig& form);

  // ---- methods ----
  void IniConfigData();
  void BackupPattern();
  int32_t ExchangeConfigData(int32_t value, bool secondsToIndex) const;
  void CreateGDI();
  void ReleaseGDI();
  // The pattern the first page shows and the backup picture saves: the
  // stored Pattern while it is in the plain form (the default, a new one
  // drawn here), else the one drawn in the verification dialog.
  void ShowDrawnPattern(const std::vector<int32_t>& drawnPattern);
  std::vector<int32_t> ShownPattern() const;
  void ResetPatternNormal();  // the grid with the shown pattern
  void ResetPatternAction();  // the grid with NewPattern
  void ResetPattern();        // the empty grid

  // ---- event handlers ----
  void CmdConfig_Click();
  void CmdReset_Click(int index);
  void Comb_Click(OptionList list);
  void TxtAlertWord_Change();
  void TabSConfig_Click();
  // Points in the 320-pixel design panel (the picture shows it at the dialog's DPI).
  void PicReset_MouseDown(float x, float y);
  void PicReset_MouseMove(float x, float y);
  void PicReset_MouseUp(float x, float y);
  // The new pattern from the keyboard while the picture has the focus.
  void PicReset_KeyDown(UINT vk, bool repeat);
  void PicReset_Focus(bool focused);

  // ---- controls ----
  static constexpr int kTabCount = 4;
  static constexpr int kCmdResetCount = 8;
  static constexpr int kPatternSize = 320;
  static constexpr int kPreviewWidth = 320, kPreviewHeight = 240;
  HWND TabSConfig() const { return tab_; }
  HWND PicConfig(int index) const { return index >= 1 && index <= kTabCount ? pages_[index - 1] : nullptr; }
  HWND CmdConfig() const { return cmdConfig_; }
  HWND CmdReset(int index) const { return index >= 0 && index < kCmdResetCount ? cmdReset_[index] : nullptr; }
  HWND Comb(OptionList list) const { return combos_[static_cast<int>(list)]; }
  HWND TxtAlertWord() const { return txtAlertWord_; }
  PictureBox* PicReset() const { return picReset_.get(); }
  PictureBox* PicBakImage() const { return picBakImage_.get(); }
  // The page in front (1..4).
  int FrontPage() const;
  // The DPI the dialog is laid out at.
  uint32_t Dpi() const { return layout_.Dpi(); }

  // ---- pattern-entry state ----
  bool ResetMode() const { return resetMode_; }
  bool IsDrawing() const { return isDrawing_; }
  int32_t HitDot() const { return hitDot_; }
  const std::vector<int32_t>& NewPattern() const { return newPattern_.Dots(); }
  // The dot under the keyboard's focus ring, 0 while it is hidden.
  int32_t FocusDot() const { return keys_.Focus(); }

  // Starting other programs goes through here (tests record instead).
  using ShellRunner = std::function<void(const std::wstring& file, const std::wstring& parameters)>;
  static ShellRunner SetShellRunner(ShellRunner runner);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  FrmConfig() = default;
  bool BuildControls();
  // Places the controls at the layout's DPI.
  void Layout();
  // Laid out, the pictures made and drawn again at a new DPI.
  void FollowDpi(uint32_t dpi);
  float DrawingScale() const;
  void Form_Load();
  void Form_Unload();
  void DrawPreview();
  void DrawGrid(const int32_t* pattern, std::size_t length, bool withPattern);
  void StartTool(const wchar_t* argument);
  void ClearNewPattern();
  void OnCommand(int id, int code, HWND control);

  DialogLayout layout_;
  HWND tab_ = nullptr;
  std::array<HWND, kTabCount> frames_{};
  std::array<HWND, 9> optionLabels_{};  // page 2: the eight lists' labels and the warning text's
  std::array<HWND, 3> notes_{};         // page 4: the explanations
  HWND switchUserNote_ = nullptr;       // page 4: "Switch user" stays offered (no administrator rights); may be null
  std::array<HWND, kTabCount> pages_{};
  HWND cmdConfig_ = nullptr;
  std::array<HWND, kCmdResetCount> cmdReset_{};
  std::array<HWND, 10> combos_{};
  HWND txtAlertWord_ = nullptr;
  std::unique_ptr<PictureBox> picReset_;
  std::unique_ptr<PictureBox> picBakImage_;

  // Drawing objects (CreateGDI / ReleaseGDI).
  std::unique_ptr<Gdiplus::Graphics> ConfigPatternGraphics;
  std::unique_ptr<Gdiplus::Graphics> ConfigPreviewGraphics;
  std::unique_ptr<Gdiplus::Pen> ConfigPatternPen;

  bool resetMode_ = false;
  bool isDrawing_ = false;
  int32_t hitDot_ = -1;
  PatternDraft newPattern_;  // NewPattern and LastDot
  std::vector<int32_t> drawnPattern_;  // drawn in the verification dialog
  PatternKeys keys_;             // the keyboard's focus ring on the picture (in reset mode)
  bool drawingByKeys_ = false;   // the new pattern comes from the keys

  bool unloading_ = false;
  std::vector<HWND> disabledByModal_;
};
