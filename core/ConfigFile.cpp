// Placeholder: replaced by the real implementation.
#include "core/ConfigFile.h"

std::wstring AppPath, TempPath, ConfigFolder, ConfigFilePath, AlarmWavePath;
void InitPaths() {}
std::wstring GetSpecialFolder(int) { return std::wstring(); }
bool FileExists(const std::wstring&) { return false; }
int32_t LoadConfig(const std::wstring&) { return 1; }
int32_t SaveConfig(const std::wstring&) { return 1; }
