// The maintenance tool runs with administrator rights. The loader resolves
// its imports before its first line runs, searching the tool's own folder
// first for any DLL that is not one of the system's known DLLs (which always
// come from the system folder): every other DLL must be delay-loaded, after
// the tool has limited the search to the system folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "tests/e2e/driver/Driver.h"

namespace {

// The DLL names in a program file's import directory, in lower case; empty
// when the file cannot be read as a 32-bit program.
std::vector<std::string> ImportedDlls(const std::wstring& path) {
  std::vector<char> file;
  {
    UniqueKernelHandle handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    if (handle.get() == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle.get(), &size) || size.QuadPart > (64 << 20)) return {};
    file.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(handle.get(), file.data(), static_cast<DWORD>(file.size()), &read, nullptr) || read != file.size())
      return {};
  }
  auto at = [&](std::size_t offset, std::size_t size) { return offset + size <= file.size(); };
  if (!at(0, sizeof(IMAGE_DOS_HEADER))) return {};
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(file.data());
  if (!at(static_cast<std::size_t>(dos->e_lfanew), sizeof(IMAGE_NT_HEADERS32))) return {};
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(file.data() + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) return {};
  const auto* sections = IMAGE_FIRST_SECTION(nt);
  auto fileOffset = [&](DWORD rva) -> std::size_t {
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
      const auto& s = sections[i];
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData)) {
        return s.PointerToRawData + (rva - s.VirtualAddress);
      }
    }
    return file.size();
  };
  std::vector<std::string> dlls;
  const DWORD importRva = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (std::size_t d = fileOffset(importRva); at(d, sizeof(IMAGE_IMPORT_DESCRIPTOR));
       d += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(file.data() + d);
    if (descriptor->Name == 0) break;
    std::string name;
    for (std::size_t c = fileOffset(descriptor->Name); c < file.size() && file[c] != '\0'; ++c) {
      name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(file[c]))));
    }
    dlls.push_back(name);
  }
  return dlls;
}

TEST(ToolImports, OnlyKnownDllsAreImportedDirectly) {
  // Known DLLs of every Windows the programs support (Windows 7 onwards).
  const std::set<std::string> known = {"kernel32.dll", "user32.dll",  "gdi32.dll",    "advapi32.dll", "msvcrt.dll",
                                       "shell32.dll",  "ole32.dll",   "oleaut32.dll", "comdlg32.dll", "shlwapi.dll"};
  const std::vector<std::string> dlls = ImportedDlls(e2e::BinDir() + L"PadlumeTool.exe");
  ASSERT_FALSE(dlls.empty()) << "the tool's imports could not be read";
  EXPECT_NE(std::find(dlls.begin(), dlls.end(), "kernel32.dll"), dlls.end()) << "the reading went wrong";
  for (const std::string& dll : dlls) EXPECT_TRUE(known.count(dll)) << dll << " is imported directly";
}

}  // namespace
