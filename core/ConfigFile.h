#pragma once
// Working paths, file helpers and the configuration file of the running program.
#include <cstdint>
#include <string>

// Each folder ends in exactly one backslash.
namespace Paths {
extern std::wstring AppPath;         // folder of the program file
extern std::wstring TempPath;        // the user's temporary folder
extern std::wstring ConfigFolder;    // application data + "Brevane\"
extern std::wstring ConfigFilePath;  // ConfigFolder + "OvixPLS.cfg"
}  // namespace Paths

// Fills the paths above; creates ConfigFolder (one level) when missing.
void InitPaths();

// Path of a shell special folder (CSIDL), with a trailing backslash.
std::wstring GetSpecialFolder(int csidl);

// True when the path (after TrimNull) names an existing file or folder.
bool FileExists(const std::wstring& path);

// 0: a good record was read into Config. 1: missing (no message), unreadable
// or wrong signature ("Reading configuration file failed! ").
int32_t LoadConfig(const std::wstring& path);

// 0: written. 1: failed ("Saving configuration file failed! "). The record
// is written beside the file and swapped in whole, so a crash leaves either
// the old or the new record; bytes after offset 566 of a longer file stay.
int32_t SaveConfig(const std::wstring& path);

// Beside the file: the last good copy, written after each successful save.
std::wstring ConfigCopyPath(const std::wstring& path);

// LoadConfig of the file and, when it is missing or damaged, of its last good
// copy (which then puts the file back). Shows no message. 0 when either was
// good; 1 when neither was.
int32_t LoadConfigOrCopy(const std::wstring& path);
