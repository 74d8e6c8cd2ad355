#pragma once
// Texts of the running program that are built from its version, its
// addresses or its command line: the version text, the tray tooltip, the
// About box lines and the log-on lock argument.
#include <cstddef>
#include <string>

// The maker's web page and the support mailbox shown in the tray tooltip and the About box.
extern const wchar_t* const kMakerWebAddress;
extern const wchar_t* const kSupportEmail;

// The tray tooltip holds at most this many characters.
constexpr std::size_t kTrayTipLength = 64;

// "major.minor.revision" in plain decimal ("2.0.15").
std::wstring VersionText(int major, int minor, int revision);

// "Ovix PC Lock " + major + "." + minor, CR LF, the web address; cut to kTrayTipLength.
std::wstring TrayTipText(int major, int minor, const std::wstring& webAddress = kMakerWebAddress);
// The tooltip while the automatic lock waits for a program that keeps the display on.
std::wstring AutoLockWaitingTipText(int major, int minor);

// The product text of the About box: name, version, edition, a blank line, the one-line description.
std::wstring AboutText(int major, int minor, int revision);
// The captions of the two links and the mail target of the support link.
std::wstring HomeLinkCaption();
std::wstring SupportLinkCaption();
std::wstring SupportMailTarget();

// True when the argument text, cut at its first NUL and trimmed, is exactly "/StartupLock".
bool IsStartupLockArgument(const std::wstring& arguments);
