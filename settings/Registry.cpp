// Placeholder: replaced by the real implementation.
#include "settings/Registry.h"

// Full registry paths whose first component names the root key, in the form GetRootKey splits into
// a root handle, a subkey and a last name; kWinlogonKey lies under the machine root, the other two
// under the current user.
const wchar_t* const kAppRegistryKey = L"HKEY_CURRENT_USER\\SOFTWARE\\Ovix PC Lock\\System";
const wchar_t* const kRunKey = L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const kWinlogonKey = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
std::wstring RegValue::Trimmed() const { return std::wstring(); }
RegValue GetRegValue(const std::wstring&, const std::wstring&) { return RegValue(); }
LONG SetRegValue(const std::wstring&, const std::wstring&, const std::wstring&, uint32_t) { return 0; }
LONG DeleteRegValue(const std::wstring&, const std::wstring&) { return 0; }
