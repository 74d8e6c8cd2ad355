// The registry helpers against the real registry of the test prefix.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Win32Util.h"
#include "core/rules/TextRules.h"
#include "core/Registry.h"

namespace {

// The same key in two forms: the full path with its root name is used by the helpers under test,
// and the bare subkey is used by direct Win32 calls under HKEY_CURRENT_USER.
const wchar_t* const kTestKey = L"HKEY_CURRENT_USER\\Software\\PadlumeTests\\Registry";
const wchar_t* const kTestSubKey = L"Software\\PadlumeTests\\Registry";

class RegistryTest : public ::testing::Test {
 protected:
  // Deletes the whole parent tree before and after each test, so every test starts without the key
  // and leaves nothing behind.
  void SetUp() override { SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\PadlumeTests"); }
  void TearDown() override { SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\PadlumeTests"); }

  // Writes a value directly, bypassing the helpers under test.
  static void PutRaw(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    // ASSERT inside a void helper only leaves this function; the test itself goes on.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // Reads a value directly: false when it is not there.
  static bool GetRaw(const char* name, DWORD& type, std::vector<char>& data) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kTestSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    // First call with no buffer only learns the size; the second fills a buffer of exactly that
    // size. A missing value fails the first call and the function returns false.
    LONG status = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
      data.assign(size, '\0');
      status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }

  static bool KeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kTestSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
};

TEST_F(RegistryTest, StringsAreStoredInTheAnsiCodePageWithTheirTerminator) {
  const struct {
    std::wstring text;
    std::string bytes;  // what the registry holds, terminator included
  } cases[] = {
      {L"hello", std::string("hello\0", 6)},
      // One character: two bytes with its terminator, so it reads back as itself.
      {L"1", std::string("1\0", 2)},
      {L"请别碰我的电脑！", ToAnsi(L"请别碰我的电脑！") + std::string(1, '\0')},
      {L"C:\\Windows\\system32\\userinit.exe,", std::string("C:\\Windows\\system32\\userinit.exe,\0", 34)},
  };
  // Both string types must store the same ANSI bytes and keep their type code.
  for (uint32_t type : {kRegSz, kRegExpandSz}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "type " << type << " bytes " << c.bytes.size());
      EXPECT_EQ(SetRegValue(kTestKey, L"Value", c.text, type), ERROR_SUCCESS);
      DWORD storedType = 0;
      std::vector<char> stored;
      ASSERT_TRUE(GetRaw("Value", storedType, stored));
      EXPECT_EQ(storedType, type);
      EXPECT_EQ(std::string(stored.begin(), stored.end()), c.bytes);

      const RegValue read = GetRegValue(kTestKey, L"Value");
      ASSERT_EQ(read.kind, RegValue::Kind::Text);
      // Trimmed drops the stored terminator, so the text reads back as written.
      EXPECT_EQ(read.Trimmed(), c.text);
    }
  }
}

TEST_F(RegistryTest, TextReadBackKeepsTheRegistryByteCountAsCharacters) {
  // A double-byte text: 8 characters in 16 bytes plus the terminator. The
  // text keeps 17 characters, the ones past the 8th are NULs.
  PutRaw("Word", REG_SZ, ToAnsi(L"请别碰我的电脑！").c_str(), 17);
  const RegValue read = GetRegValue(kTestKey, L"Word");
  ASSERT_EQ(read.kind, RegValue::Kind::Text);
  EXPECT_EQ(read.text, std::wstring(L"请别碰我的电脑！") + std::wstring(9, L'\0'));
  EXPECT_EQ(read.Trimmed(), L"请别碰我的电脑！");

  // A value stored by another program with its terminator.
  PutRaw("Other", REG_SZ, "abc\0", 4);
  // Without Trimmed, the terminator stays in the text as a fourth character.
  EXPECT_EQ(GetRegValue(kTestKey, L"Other").text, std::wstring(L"abc\0", 4));
}

TEST_F(RegistryTest, StringLikeValuesOfEveryReadableType) {
  PutRaw("Expand", REG_EXPAND_SZ, "%TEMP%\\x\0", 9);
  EXPECT_EQ(GetRegValue(kTestKey, L"Expand").Trimmed(), L"%TEMP%\\x");  // not expanded

  PutRaw("Multi", REG_MULTI_SZ, "ab\0cd\0\0", 7);
  // All 7 bytes come back, embedded and trailing NULs included.
  EXPECT_EQ(GetRegValue(kTestKey, L"Multi").text, std::wstring(L"ab\0cd\0\0", 7));

  PutRaw("Binary", REG_BINARY, "xyz", 3);
  const RegValue binary = GetRegValue(kTestKey, L"Binary");
  EXPECT_EQ(binary.kind, RegValue::Kind::Text);
  EXPECT_EQ(binary.text, L"xyz");

  const unsigned long long qword = 5;
  PutRaw("Qword", REG_QWORD, &qword, sizeof(qword));
  // A value of this type yields no text and no number.
  EXPECT_TRUE(GetRegValue(kTestKey, L"Qword").IsEmpty());
}

TEST_F(RegistryTest, EmptyAndOversizedStringsReadAsEmpty) {
  PutRaw("Size0", REG_SZ, "", 0);
  PutRaw("Size1", REG_SZ, "", 1);
  const std::string big(1100, 'x');
  // 1100 characters plus the terminator is 1101 bytes, which reads as empty. The 1023 'y' below
  // make 1024 bytes and still read back in full.
  PutRaw("Big", REG_SZ, big.c_str(), static_cast<DWORD>(big.size() + 1));
  const std::string fits(1023, 'y');
  PutRaw("Fits", REG_SZ, fits.c_str(), static_cast<DWORD>(fits.size() + 1));

  EXPECT_TRUE(GetRegValue(kTestKey, L"Size0").IsEmpty());
  EXPECT_TRUE(GetRegValue(kTestKey, L"Size1").IsEmpty());
  EXPECT_TRUE(GetRegValue(kTestKey, L"Big").IsEmpty());
  EXPECT_EQ(GetRegValue(kTestKey, L"Fits").Trimmed(), std::wstring(1023, L'y'));
  // Writing an empty text stores just the terminator, which reads as empty.
  SetRegValue(kTestKey, L"Written", L"", kRegSz);
  EXPECT_TRUE(GetRegValue(kTestKey, L"Written").IsEmpty());
}

// The leading number is rounded half to even (1.5 and 2.5 both give 2) and clamped to the signed
// 32-bit range: 4294967295 becomes 2147483647, and −99999999999 becomes −2147483648. Text with no
// leading number stores 0.
TEST_F(RegistryTest, DwordWritesTheRoundedLeadingNumber) {
  const struct {
    const wchar_t* text;
    int32_t stored;
  } cases[] = {
      {L"1", 1},
      {L"0", 0},
      {L"1.5", 2},
      {L"2.5", 2},
      {L"abc", 0},
      {L"", 0},
      {L"-7", -7},
      {L"12abc", 12},
      {L"4294967295", 2147483647},
      {L"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text " << ToAnsi(c.text));
    EXPECT_EQ(SetRegValue(kTestKey, L"Number", c.text, kRegDword), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<char> stored;
    ASSERT_TRUE(GetRaw("Number", type, stored));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    ASSERT_EQ(stored.size(), 4u);
    int32_t number = 0;
    // The four stored bytes are read as a signed value, so negative cases such as −7 compare
    // directly.
    memcpy(&number, stored.data(), 4);
    EXPECT_EQ(number, c.stored);

    const RegValue read = GetRegValue(kTestKey, L"Number");
    ASSERT_EQ(read.kind, RegValue::Kind::Number);
    EXPECT_EQ(read.number, c.stored);
    // A number value's Trimmed text is its decimal form.
    EXPECT_EQ(read.Trimmed(), DecimalText(c.stored));
  }
}

TEST_F(RegistryTest, OtherTypeCodesCreateTheKeyAndWriteNothing) {
  for (uint32_t type : {0u, 3u, 7u, 11u}) {
    SCOPED_TRACE(type);
    // Deleted on every pass, so KeyExists proves that this call itself created the key.
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\PadlumeTests");
    EXPECT_EQ(SetRegValue(kTestKey, L"Value", L"data", type), 0);
    EXPECT_TRUE(KeyExists());
    DWORD storedType = 0;
    std::vector<char> stored;
    EXPECT_FALSE(GetRaw("Value", storedType, stored));
  }
}

TEST_F(RegistryTest, MissingKeysAndValues) {
  EXPECT_TRUE(GetRegValue(kTestKey, L"Nothing").IsEmpty());  // key missing
  // With the key missing, the delete returns 0 and does not create the key, as KeyExists below
  // confirms.
  EXPECT_EQ(DeleteRegValue(kTestKey, L"Nothing"), 0);        // key missing: nothing attempted
  EXPECT_FALSE(KeyExists());

  SetRegValue(kTestKey, L"There", L"x y", kRegSz);
  EXPECT_TRUE(GetRegValue(kTestKey, L"Nothing").IsEmpty());  // value missing
  // Once the key exists, a missing value gives the system's not-found status instead of 0.
  EXPECT_EQ(DeleteRegValue(kTestKey, L"Nothing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DeleteRegValue(kTestKey, L"There"), ERROR_SUCCESS);
  EXPECT_TRUE(GetRegValue(kTestKey, L"There").IsEmpty());
}

TEST_F(RegistryTest, RootNamesIgnoreCaseAndAbbreviationsAreUnknown) {
  const std::wstring lower = L"hkey_current_user\\Software\\PadlumeTests\\Registry";
  EXPECT_EQ(SetRegValue(lower, L"Mixed", L"from lower case", kRegSz), ERROR_SUCCESS);
  EXPECT_EQ(GetRegValue(kTestKey, L"Mixed").Trimmed(), L"from lower case");
  EXPECT_EQ(GetRegValue(L"Hkey_Current_User\\Software\\PadlumeTests\\Registry", L"Mixed").Trimmed(),
            L"from lower case");

  // An abbreviated root, a partial root name and a path with no root all fail alike: the read
  // gives empty, and the write and delete return 0.
  for (const wchar_t* path : {L"HKCU\\Software\\PadlumeTests\\Registry",
                              L"HKEY_CURRENT\\Software\\PadlumeTests\\Registry", L"Software\\PadlumeTests\\Registry"}) {
    SCOPED_TRACE(ToAnsi(path));
    EXPECT_TRUE(GetRegValue(path, L"Mixed").IsEmpty());
    EXPECT_EQ(SetRegValue(path, L"Unknown", L"1", kRegSz), 0);
    EXPECT_EQ(DeleteRegValue(path, L"Mixed"), 0);
  }
  DWORD type = 0;
  std::vector<char> data;
  // Confirms that the failed paths wrote nothing and that Mixed survived the failed deletes.
  EXPECT_FALSE(GetRaw("Unknown", type, data));
  EXPECT_TRUE(GetRaw("Mixed", type, data));
}

TEST_F(RegistryTest, NamesAndDataCrossInTheAnsiCodePage) {
  // The subkey, the value name and the data all contain Chinese characters. They are read back
  // through the wide API to show that the helper's ANSI conversion stores them as those same
  // characters.
  EXPECT_EQ(SetRegValue(kTestKey + std::wstring(L"\\中文键"), L"名称", L"数据", kRegSz), ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(kTestSubKey) + L"\\中文键").c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS);
  wchar_t data[16] = {};
  DWORD size = sizeof(data);
  EXPECT_EQ(RegQueryValueExW(key, L"名称", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_STREQ(data, L"数据");
  EXPECT_EQ(GetRegValue(kTestKey + std::wstring(L"\\中文键"), L"名称").Trimmed(), L"数据");
}

}  // namespace
