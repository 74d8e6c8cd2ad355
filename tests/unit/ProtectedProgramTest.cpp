// Which security descriptors let someone other than an administrator change
// the program that every log-on runs.
#include "tool/rules/ProtectedProgram.h"

#include <gtest/gtest.h>

namespace {

// Well-known SIDs for Administrators, SYSTEM, Users, Everyone, Authenticated Users and CREATOR
// OWNER, plus an ordinary account SID standing for someone else.
const std::wstring kAdmins = L"S-1-5-32-544", kSystem = L"S-1-5-18", kUsers = L"S-1-5-32-545",
                   kEveryone = L"S-1-1-0", kAuthenticated = L"S-1-5-11", kCreatorOwner = L"S-1-3-0",
                   kSomeone = L"S-1-5-21-1-2-3-1001",
                   kInstaller = L"S-1-5-80-956008885-3425867321-3127358373-2578431416-3282155166-3281224339";
constexpr uint32_t kFull = 0x001F01FF, kReadExecute = 0x001200A9, kModify = 0x001301BF;

// A security read that succeeded and has a DACL. A default ObjectSecurity has read false, which
// the "not read" case treats as changeable by others.
ObjectSecurity Dacl(const std::wstring& owner, std::vector<AceView> aces) {
  ObjectSecurity s;
  s.read = true;
  s.hasDacl = true;
  s.owner = owner;
  s.aces = std::move(aces);
  return s;
}

// Read and owned by Administrators but without a DACL, which every role treats as open to others.
ObjectSecurity NoDacl() {
  ObjectSecurity s = Dacl(kAdmins, {});
  s.hasDacl = false;
  return s;
}

// As Program Files hands it down.
ObjectSecurity ProgramFiles() {
  // From the cases below, the AceView fields read as: allow (false is a deny), inherit-only (true
  // is for children only), access mask, SID.
  return Dacl(kInstaller, {{true, false, kFull, kInstaller},
                           {true, false, kFull, kSystem},
                           {true, false, kFull, kAdmins},
                           {true, false, kReadExecute, kUsers},
                           {true, true, 0x10000000, kCreatorOwner}});
}

// An owner outside the trusted SIDs, or an allow ACE that grants others a right to write, delete,
// change the DACL or take ownership, makes the object changeable. On a folder above, only deleting
// entries or renaming counts, because adding files or folders replaces nothing on the path. Deny
// and inherit-only ACEs are ignored.
TEST(ProtectedProgram, WhoMayChangeTheProgramItsFolderOrAFolderAbove) {
  const struct {
    const char* name;
    ObjectSecurity security;
    ObjectRole role;
    bool othersCanChange;
  } cases[] = {
      {"Program Files", ProgramFiles(), ObjectRole::Folder, false},
      {"the program in it", ProgramFiles(), ObjectRole::Program, false},
      {"not read", ObjectSecurity{}, ObjectRole::Folder, true},
      {"no DACL", NoDacl(), ObjectRole::Folder, true},
      {"no DACL on the program", NoDacl(), ObjectRole::Program, true},
      {"an empty DACL: nobody", Dacl(kAdmins, {}), ObjectRole::Program, false},
      {"owned by a user", Dacl(kSomeone, {{true, false, kReadExecute, kUsers}}), ObjectRole::Folder, true},
      {"Everyone may add files", Dacl(kAdmins, {{true, false, 0x2, kEveryone}}), ObjectRole::Folder, true},
      {"Users may modify (C:\\ handed down)", Dacl(kAdmins, {{true, false, kModify, kAuthenticated}}),
       ObjectRole::Folder, true},
      {"a user may write the program", Dacl(kAdmins, {{true, false, 0x2, kSomeone}}), ObjectRole::Program, true},
      {"Users may delete the program", Dacl(kAdmins, {{true, false, 0x00010000, kUsers}}), ObjectRole::Program, true},
      {"Users may change the DACL", Dacl(kAdmins, {{true, false, 0x00040000, kUsers}}), ObjectRole::Folder, true},
      {"Users may take ownership", Dacl(kAdmins, {{true, false, 0x00080000, kUsers}}), ObjectRole::Folder, true},
      {"generic write", Dacl(kAdmins, {{true, false, 0x40000000, kUsers}}), ObjectRole::Folder, true},
      {"generic all", Dacl(kAdmins, {{true, false, 0x10000000, kUsers}}), ObjectRole::Above, true},
      {"a write right for children only", Dacl(kAdmins, {{true, true, kModify, kUsers}}), ObjectRole::Folder, false},
      {"a deny ACE is not counted", Dacl(kAdmins, {{false, false, kFull, kUsers}}), ObjectRole::Folder, false},
      {"CREATOR OWNER stands for a trusted owner", Dacl(kAdmins, {{true, false, kFull, kCreatorOwner}}),
       ObjectRole::Folder, false},
      // C:\ lets users make folders in it, which replaces nothing.
      {"a folder above: folders may be made", Dacl(kInstaller, {{true, false, 0x4, kAuthenticated}}),
       ObjectRole::Above, false},
      {"a folder above: entries may be deleted", Dacl(kAdmins, {{true, false, 0x40, kUsers}}), ObjectRole::Above,
       true},
      {"a folder above: it may be renamed", Dacl(kAdmins, {{true, false, 0x00010000, kUsers}}), ObjectRole::Above,
       true},
      {"a folder above: files may be added", Dacl(kAdmins, {{true, false, 0x2, kUsers}}), ObjectRole::Above, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty third argument means no SIDs are trusted beyond the built-in ones.
    EXPECT_EQ(OthersCanChange(c.security, c.role, {}), c.othersCanChange);
  }
}

// The third argument adds SIDs trusted like Administrators. Trusting the owner makes its own full
// control harmless, but Everyone's write rights still count.
TEST(ProtectedProgram, AnAlsoTrustedSidCountsAsAnAdministrators) {
  const ObjectSecurity own = Dacl(kSomeone, {{true, false, kFull, kSomeone}, {true, false, kReadExecute, kEveryone}});
  EXPECT_TRUE(OthersCanChange(own, ObjectRole::Folder, {}));
  EXPECT_FALSE(OthersCanChange(own, ObjectRole::Folder, {kSomeone}));
  EXPECT_TRUE(OthersCanChange(Dacl(kSomeone, {{true, false, 0x001301FF, kEveryone}}), ObjectRole::Folder, {kSomeone}));
}

// Parents are listed nearest first down to the drive root or the UNC share root, each with a
// trailing backslash. A trailing backslash on the input adds no level, and a root or a bare name
// has none.
TEST(ProtectedProgram, FoldersAbove) {
  EXPECT_EQ(FoldersAbove(L"C:\\Program Files\\Ovix\\"),
            (std::vector<std::wstring>{L"C:\\Program Files\\", L"C:\\"}));
  EXPECT_EQ(FoldersAbove(L"C:\\A"), (std::vector<std::wstring>{L"C:\\"}));
  EXPECT_EQ(FoldersAbove(L"C:\\"), std::vector<std::wstring>{});
  EXPECT_EQ(FoldersAbove(L"\\\\server\\share\\A\\B\\"),
            (std::vector<std::wstring>{L"\\\\server\\share\\A\\", L"\\\\server\\share\\"}));
  EXPECT_EQ(FoldersAbove(L"Padlume"), std::vector<std::wstring>{});
}

}  // namespace
