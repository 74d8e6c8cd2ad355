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

// How one read of a configuration file went. Unreadable: it is there but
// cannot be opened or read now (a sharing or lock violation, access denied,
// a network error, no memory), which says nothing about its record.
enum class ConfigRead { Good, Missing, Damaged, Unreadable };

// Reads the file into Config (what was read stays there even when refused);
// options out of range are brought back (ClampConfigValues). Shows nothing.
ConfigRead ReadConfigFile(const std::wstring& path);

// 0: a good record was read into Config. 1: missing (no message), unreadable
// or damaged ("Reading configuration file failed! ").
int32_t LoadConfig(const std::wstring& path);

// Who saves: the user (the settings dialog) or the program on its own.
enum class ConfigSave { Automatic, ByUser };

// 0: written. 1: failed ("Saving configuration file failed! "). The record
// is written beside the file and swapped in whole, so a crash leaves either
// the old or the new record; of a longer file's bytes after offset 566 the
// first 64 KB stay. The old file is never read whole. An automatic save is
// refused without a message while the file is held back (LoadConfigOrCopy
// found it but could not read it); the user's save writes it. A pattern held
// in the plain form is turned into its verifier first (ProtectStoredPattern,
// the full cost of the derivation on the calling thread); when that fails
// nothing is written.
int32_t SaveConfig(const std::wstring& path, ConfigSave who = ConfigSave::Automatic);

// Beside the file: the last good copy, written after each successful save.
std::wstring ConfigCopyPath(const std::wstring& path);

// How long a start tries again a configuration file that cannot be opened now.
constexpr uint32_t kConfigBusyWaitMs = 5000;

// LoadConfig of the file and, when it is missing or damaged, of its last good
// copy (which then puts the file back). A good file with the pattern in
// plain dots (an older version's) is saved again at once, with its verifier. Shows no message. A file (or the
// copy that would stand in) that cannot be opened now is tried again for up
// to `waitMs`. 0 when either was good; 1 when neither was (missing or
// damaged); 2 when one of them still could not be read: nothing usable was
// loaded, and a file that was only unreadable is held back from automatic
// saves (SaveConfig) until it is read or the user saves.
int32_t LoadConfigOrCopy(const std::wstring& path, uint32_t waitMs = kConfigBusyWaitMs);
