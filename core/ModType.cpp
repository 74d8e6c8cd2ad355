// ShowFileDialog: the system's open and save dialogs. The wide form of the
// dialog is used so that Chinese titles and paths show whatever the code page.
#include "core/ModType.h"

#include <commdlg.h>

#include <vector>

#include "core/Win32Util.h"

namespace {
constexpr std::size_t kFileBufferLength = 260;
}

std::wstring ShowFileDialog(HWND owner, bool save, const std::wstring& title, const std::wstring& filter,
                            const std::wstring& defaultName, const std::wstring& defaultExt,
                            const std::wstring& initialDir) {
  if (defaultName.size() > kFileBufferLength) {
    ShowMessage(owner, L"Filename Length Overflow", std::wstring(kAppTitle) + L" - FileDialog Function",
                MB_ICONWARNING);
    return std::wstring();
  }
  // "name|pattern|name|pattern" -> pairs separated by NULs, ended by two NULs.
  std::wstring filterPairs = filter;
  for (wchar_t& ch : filterPairs) {
    if (ch == L'|') ch = L'\0';
  }
  filterPairs.append(2, L'\0');
  // The default name, NUL-filled to 260 characters (one more for the terminator of a full-length name).
  std::vector<wchar_t> file(kFileBufferLength + 1, L'\0');
  defaultName.copy(file.data(), defaultName.size());
  std::vector<wchar_t> fileTitle(kFileBufferLength, L' ');
  fileTitle.back() = L'\0';

  OPENFILENAMEW ofn{};
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;  // 76 bytes, the record without the Windows 2000 fields
  ofn.hwndOwner = owner;
  ofn.hInstance = GetModuleHandleW(nullptr);
  ofn.lpstrFilter = filterPairs.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(kFileBufferLength);
  ofn.lpstrFileTitle = fileTitle.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(kFileBufferLength);
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;  // 0x1804
  ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();

  const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  std::wstring result;
  if (chosen == TRUE) result = std::wstring(file.data());
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
  return result;
}
