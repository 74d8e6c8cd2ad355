#pragma once
// Names of the crash dumps and which of them are kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// At most this many dumps lie in the crashes folder.
constexpr std::size_t kCrashDumpsKept = 5;

struct DumpTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// "Padlume-YYYYMMDD-HHMMSS-mmm-<pid>.dmp": names of one program sort by time.
std::wstring CrashDumpName(const DumpTime& time, uint32_t pid);
// True for a name CrashDumpName makes (any other file of the folder is never removed).
bool IsCrashDumpName(const std::wstring& name);
// The dumps to remove so that the newest `keep` stay; other names are ignored.
std::vector<std::wstring> DumpsToRemove(std::vector<std::wstring> names, std::size_t keep = kCrashDumpsKept);
