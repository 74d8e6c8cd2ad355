/*
 * Decides whether someone other than a trusted SID can change a path, using plain ObjectSecurity
 * values. OthersCanChange refuses an unreadable descriptor, a missing DACL or an untrusted owner,
 * then checks each allow ACE that applies to the object itself against the rights RiskyRights
 * picks for the role. FoldersAbove lists the parent folders a caller checks in the Above role.
 */
#include "tool/rules/ProtectedProgram.h"

#include <algorithm>

namespace {

// Access rights as Windows numbers them.
constexpr uint32_t kWriteData = 0x0002;    // FILE_WRITE_DATA, FILE_ADD_FILE on a folder
constexpr uint32_t kAppendData = 0x0004;   // FILE_APPEND_DATA
constexpr uint32_t kDeleteChild = 0x0040;  // FILE_DELETE_CHILD
constexpr uint32_t kDelete = 0x00010000;
constexpr uint32_t kWriteDac = 0x00040000;
constexpr uint32_t kWriteOwner = 0x00080000;
constexpr uint32_t kGenericAll = 0x10000000;
constexpr uint32_t kGenericWrite = 0x40000000;

const wchar_t* const kAdministrators = L"S-1-5-32-544";
const wchar_t* const kSystem = L"S-1-5-18";
const wchar_t* const kTrustedInstaller = L"S-1-5-80-956008885-3425867321-3127358373-2578431416-3282155166-3281224339";
const wchar_t* const kCreatorOwner = L"S-1-3-0";
const wchar_t* const kOwnerRights = L"S-1-3-4";

}  // namespace

// Deleting, rewriting the DACL or owner, and full access matter in every role; each role adds the
// rights that change what its own path names.
uint32_t RiskyRights(ObjectRole role) {
  const uint32_t always = kDelete | kWriteDac | kWriteOwner | kGenericAll;
  switch (role) {
    case ObjectRole::Program:
      return always | kWriteData | kAppendData | kGenericWrite;
    case ObjectRole::Folder:
      return always | kWriteData | kDeleteChild | kGenericWrite;
    case ObjectRole::Above:
      return always | kDeleteChild;
  }
  return always;
}

bool IsTrustedSid(const std::wstring& sid, const std::vector<std::wstring>& alsoTrusted) {
  return sid == kAdministrators || sid == kSystem || sid == kTrustedInstaller ||
         std::find(alsoTrusted.begin(), alsoTrusted.end(), sid) != alsoTrusted.end();
}

bool OthersCanChange(const ObjectSecurity& security, ObjectRole role, const std::vector<std::wstring>& alsoTrusted) {
  if (!security.read || !security.hasDacl) return true;
  const bool ownerTrusted = IsTrustedSid(security.owner, alsoTrusted);
  if (!ownerTrusted) return true;
  const uint32_t risky = RiskyRights(role);
  for (const AceView& ace : security.aces) {
    // Example: Users granted only 0x0004 is skipped for a Folder, whose risky set lacks that bit,
    // but would be refused for the Program.
    if (!ace.allow || ace.inheritOnly || (ace.mask & risky) == 0) continue;
    const bool standsForOwner = ace.sid == kCreatorOwner || ace.sid == kOwnerRights;
    if (!(standsForOwner || IsTrustedSid(ace.sid, alsoTrusted))) return true;
  }
  return false;
}

// Example: "C:\A\B\" is trimmed to "C:\A\B", with root 2; cuts at 4 and 2 give "C:\A\" then "C:\",
// and then no backslash is left.
std::vector<std::wstring> FoldersAbove(const std::wstring& folder) {
  std::wstring path = folder;
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  // The root that is never cut: "C:" or "\\server\share".
  std::size_t root = 0;
  if (path.size() >= 2 && path[1] == L':') {
    root = 2;
  } else if (path.rfind(L"\\\\", 0) == 0) {
    const std::size_t server = path.find(L'\\', 2);
    const std::size_t share = server == std::wstring::npos ? std::wstring::npos : path.find(L'\\', server + 1);
    root = share == std::wstring::npos ? path.size() : share;
  }
  std::vector<std::wstring> above;
  for (;;) {
    const std::size_t cut = path.rfind(L'\\');
    if (cut == std::wstring::npos || cut < root) break;
    path.resize(cut);
    above.push_back(path + L"\\");
  }
  return above;
}
