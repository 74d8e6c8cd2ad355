/*
 * Builds user-visible strings from version numbers and fixed address constants, and checks the
 * command line for the log-on lock argument. Every number goes through DecimalText.
 */
#include "core/rules/ProgramText.h"

#include "core/rules/TextRules.h"

// Documentation domain: the product has no public site of its own.
const wchar_t* const kMakerWebAddress = L"https://padlume.example.org";
const wchar_t* const kSupportEmail = L"support@padlume.example.org";

std::wstring VersionText(int major, int minor, int revision) {
  return DecimalText(major) + L"." + DecimalText(minor) + L"." + DecimalText(revision);
}

std::wstring TrayTipText(int major, int minor, const std::wstring& webAddress) {
  std::wstring tip = L"Ovix PC Lock " + DecimalText(major) + L"." + DecimalText(minor) + L"\r\n" + webAddress;
  // A long address can make the tip longer than the tray allows, so it is cut to kTrayTipLength
  // characters, possibly in the middle of the address.
  if (tip.size() > kTrayTipLength) tip.resize(kTrayTipLength);
  return tip;
}

std::wstring AutoLockWaitingTipText(int major, int minor) {
  // The notice takes the address's place on the tip's second line.
  return TrayTipText(major, minor, L"有程序要求屏幕保持开启，自动锁定暂缓");
}

std::wstring AboutText(int major, int minor, int revision) {
  return L"Ovix电脑锁 " + VersionText(major, minor, revision) + L"  (旗舰版)" + L"\r\n\r\n" +
         L"一款功能强大的电脑挂机，锁屏软件！";
}

std::wstring HomeLinkCaption() { return std::wstring(L"官方网站: ") + kMakerWebAddress; }
std::wstring SupportLinkCaption() { return std::wstring(L"技术支持: ") + kSupportEmail; }
std::wstring SupportMailTarget() { return std::wstring(L"mailto:") + kSupportEmail + L"?subject=Help"; }

// After trimming, the match is exact and case-sensitive: " /StartupLock " passes, "/startuplock"
// does not.
bool IsStartupLockArgument(const std::wstring& arguments) { return TrimNull(arguments) == L"/StartupLock"; }
