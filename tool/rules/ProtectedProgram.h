#pragma once
// Whether the Padlume.exe that "/Enable" would name in the Winlogon Userinit
// value is protected: Windows runs it at the log-on of every account, so a
// file that a user without administrator rights (or any program of theirs)
// can replace would run as the next administrator who logs on. Decided from
// the security descriptors of the program file, its folder and the folders
// above it, read into plain values (SIDs as "S-1-..." text).
#include <cstdint>
#include <string>
#include <vector>

struct AceView {
  bool allow = true;         // an allow ACE; deny ACEs are not counted (erring on the side of refusal)
  bool inheritOnly = false;  // applies to children only, not to the object itself
  uint32_t mask = 0;
  std::wstring sid;
};

struct ObjectSecurity {
  bool read = false;     // false: the descriptor could not be read
  bool hasDacl = false;  // no DACL: everyone has every right
  std::wstring owner;    // the owner may always rewrite the DACL
  std::vector<AceView> aces;
};

enum class ObjectRole {
  Program,  // Padlume.exe: written, replaced, deleted
  Folder,   // its folder: a file added or replaced (a DLL planted beside it too)
  Above,    // each folder above: renamed or its entries deleted, so a folder of one's own takes the path
};

// The rights that let someone change what the path names, for the role.
uint32_t RiskyRights(ObjectRole role);

// True for Administrators, SYSTEM and TrustedInstaller, and for a SID in
// `alsoTrusted`.
bool IsTrustedSid(const std::wstring& sid, const std::vector<std::wstring>& alsoTrusted);

// True when someone other than a trusted SID can change the object in its
// role: an unreadable descriptor, no DACL, an untrusted owner, or an allow
// ACE that grants a risky right to an untrusted SID. CREATOR OWNER and OWNER
// RIGHTS stand for the owner.
bool OthersCanChange(const ObjectSecurity& security, ObjectRole role, const std::vector<std::wstring>& alsoTrusted);

// The folders above `folder` ("C:\A\B\" gives "C:\A\", "C:\"), nearest first;
// a path without a backslash gives none.
std::vector<std::wstring> FoldersAbove(const std::wstring& folder);
