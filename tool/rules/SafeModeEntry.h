#pragma once
// The entry the maintenance tool adds to, or removes from, the Winlogon
// Userinit value so that Windows starts the program locked at log-on.
//
// Userinit is a comma-separated list of commands that every account runs at
// log-on, and the tool runs with administrator rights: the program the entry
// names is the Padlume.exe beside the tool itself, never a folder taken from
// a value the user can write. The path is quoted (the installer's folder has
// blanks); a path that holds a comma or a quote cannot be one entry and is
// refused. An earlier version wrote the unquoted form ",<path> /StartupLock";
// removal still recognises it.
#include <cstddef>
#include <string>

// The longest Userinit the tool writes, in characters: what the uninstaller's
// registry read (1024 characters with the terminator) returns whole.
constexpr std::size_t kUserinitMaxLength = 1023;

// The Padlume.exe in the folder of `toolPath` (a full path of the tool's own
// file); "" when the path has no folder.
std::wstring ProgramBesideTool(const std::wstring& toolPath);

// True when `programPath` can be named by an entry: not empty, no comma, no
// quote, no NUL, no control character.
bool UsableEntryProgram(const std::wstring& programPath);

// ",\"<programPath>\" /StartupLock"; "" when the path is not usable.
std::wstring SafeModeEntry(const std::wstring& programPath);

// ",<programPath> /StartupLock", the form an earlier version wrote; "" when
// the path is not usable.
std::wstring LegacySafeModeEntry(const std::wstring& programPath);

// True when `current` holds the entry for the program in either form
// (case-sensitive). Never true for an unusable path.
bool HasSafeModeEntry(const std::wstring& current, const std::wstring& programPath);

// True when `current` holds the quoted entry and no unquoted one.
bool HasOnlyQuotedSafeModeEntry(const std::wstring& current, const std::wstring& programPath);

// `current` with every entry for the program removed (see
// RemoveSafeModeEntry), then the quoted entry appended directly after it.
// "" when the path is not usable.
std::wstring AddSafeModeEntry(const std::wstring& current, const std::wstring& programPath);

// `current` with the entries for the program removed, in either form, until
// none is left: text around a removed entry that joins into a new entry is
// removed too. Nothing else changes (no trimming); a value without an entry
// comes back as it is.
std::wstring RemoveSafeModeEntry(const std::wstring& current, const std::wstring& programPath);
