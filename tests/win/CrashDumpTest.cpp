// Crash reports: a dump of the process for the exception, the newest five
// kept, and a real unhandled exception in a process of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CrashDump.h"
#include "core/rules/CrashDumpRules.h"

namespace {

// Everything after this switch, to the end of the command line, is taken as the dump folder, so
// the switch must come last.
const wchar_t* const kCrashSwitch = L"--crash-into=";

// This test program started again with --crash-into=<folder> installs the
// handler and dies of an access violation (a static object runs it before main).
struct CrashIfAsked {
  CrashIfAsked() {
    const std::wstring commandLine = GetCommandLineW();
    const std::size_t at = commandLine.find(kCrashSwitch);
    if (at == std::wstring::npos) return;
    InstallCrashHandler(commandLine.substr(at + wcslen(kCrashSwitch)));
    // The volatile pointer keeps the write through null from being dropped, so a real access
    // violation is raised.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    // Exit code 0 here would fail the parent's check for EXCEPTION_ACCESS_VIOLATION.
    ExitProcess(0);  // not reached when the handler works
  }
} crashIfAsked;

// Lists only plain files, sorted so that comparisons ignore the find order. The folder must end in
// a backslash since "*" is appended, and a missing folder gives an empty list.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

// Reads up to count bytes. A shorter file gives fewer, and a file that cannot be opened gives an
// empty string.
std::string FileStart(const std::wstring& path, std::size_t count) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "";
  std::string bytes(count, '\0');
  DWORD got = 0;
  ReadFile(f, bytes.data(), static_cast<DWORD>(count), &got, nullptr);
  CloseHandle(f);
  bytes.resize(got);
  return bytes;
}

void Touch(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
}

class CrashDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"padlume_crash_test\\crashes\\";
    RemoveAll();
  }
  void TearDown() override { RemoveAll(); }
  // Deletes only the files in the crashes folder. Its parent is then removed only if empty.
  // Cutting 9 characters strips "\crashes\" and leaves the parent without its trailing backslash.
  void RemoveAll() {
    for (const std::wstring& name : FilesIn(folder_)) DeleteFileW((folder_ + name).c_str());
    RemoveDirectoryW(folder_.c_str());
    RemoveDirectoryW(folder_.substr(0, folder_.size() - 9).c_str());
  }
  std::wstring folder_;
};

TEST_F(CrashDumpTest, ADumpIsWrittenAndOnlyTheNewestFiveDumpsStay) {
  // CreateDirectoryW makes one level at a time, so the parent is created first.
  CreateDirectoryW(folder_.substr(0, folder_.size() - 9).c_str(), nullptr);
  CreateDirectoryW(folder_.c_str(), nullptr);
  // Six older dumps and a file of the user's.
  for (int day = 1; day <= 6; ++day) Touch(folder_ + CrashDumpName({2020, 1, day, 12, 0, 0, 0}, 100 + day));
  Touch(folder_ + L"notes.txt");

  CONTEXT context{};
  context.ContextFlags = CONTEXT_FULL;
  // The captured context gives the dump a real thread state. Eip names the x86 instruction
  // pointer.
  RtlCaptureContext(&context);
  EXCEPTION_RECORD record{};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  record.ExceptionAddress = reinterpret_cast<void*>(context.Eip);
  EXCEPTION_POINTERS pointers{&record, &context};
  const std::wstring written = WriteCrashDump(folder_, &pointers);
  ASSERT_FALSE(written.empty()) << "no dump written";
  // "MDMP" is the minidump signature.
  EXPECT_EQ(FileStart(written, 4), "MDMP");

  const std::wstring newName = written.substr(folder_.size());
  // Of the six old dumps plus the new one, the two oldest go. notes.txt stays because only dump
  // names are pruned.
  const std::vector<std::wstring> expected = {
      CrashDumpName({2020, 1, 3, 12, 0, 0, 0}, 103),
      CrashDumpName({2020, 1, 4, 12, 0, 0, 0}, 104),
      CrashDumpName({2020, 1, 5, 12, 0, 0, 0}, 105),
      CrashDumpName({2020, 1, 6, 12, 0, 0, 0}, 106),
      L"notes.txt",
      newName,
  };
  std::vector<std::wstring> sortedExpected = expected;
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(FilesIn(folder_), sortedExpected);
}

TEST_F(CrashDumpTest, AnUnhandledExceptionWritesADumpAndEndsTheProcess) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The folder does not exist yet (nor its parent's crashes folder): the handler makes it.
  CreateDirectoryW(folder_.substr(0, folder_.size() - 9).c_str(), nullptr);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + kCrashSwitch + folder_;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  // CreateProcessW needs a writable command line, hence data().
  ASSERT_TRUE(CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  // After 30 s the child is terminated so it does not outlive the test. Its exit code is read
  // first and is only meaningful when the wait succeeded.
  const DWORD waited = WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the crashing process did not end";
  EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));

  const auto files = FilesIn(folder_);
  // Exactly one file means the handler created the missing crashes folder and wrote a single dump.
  ASSERT_EQ(files.size(), 1u) << "expected one dump";
  EXPECT_TRUE(IsCrashDumpName(files[0]));
  EXPECT_EQ(FileStart(folder_ + files[0], 4), "MDMP");
}

}  // namespace
