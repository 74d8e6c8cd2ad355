// The guard's shared state as two processes of different versions see it:
// the fields of the first layout stay where an older program reads them; a
// state made by an older program keeps no attempt log (and nothing is
// written past its end); one made by a later version keeps it; a log written
// half-way leaves the last whole one.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/Win32Util.h"
#include "session/GuardState.h"

namespace {

UniqueKernelHandle NewMapping(std::size_t size) {
  return UniqueKernelHandle(
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), nullptr));
}

// A copy of the handle for a GuardMapping, which takes it over as a handed one.
HANDLE Handed(HANDLE mapping) {
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), mapping, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
  return copy;
}

// A raw view of `size` bytes, as a program of another version maps it.
class RawView {
 public:
  RawView(HANDLE mapping, std::size_t size)
      : bytes_(static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size))) {}
  ~RawView() {
    if (bytes_) UnmapViewOfFile(bytes_);
  }
  RawView(const RawView&) = delete;
  RawView& operator=(const RawView&) = delete;
  uint8_t* bytes() const { return bytes_; }
  LONG Field(std::size_t offset) const {
    LONG v = 0;
    std::memcpy(&v, bytes_ + offset, sizeof v);
    return v;
  }
  void SetField(std::size_t offset, LONG v) { std::memcpy(bytes_ + offset, &v, sizeof v); }

 private:
  uint8_t* bytes_;
};

AttemptLog SomeLog(int32_t wrong) {
  AttemptLog log;
  log.WrongCount = wrong;
  log.LastWrongTime = 0x1'2345'6789LL + wrong;  // past 32 bits
  log.AlarmRaised = true;
  log.FailCount = 1;
  log.AlarmSeconds = 120;
  log.AlarmElapsed = 77;
  return log;
}

}  // namespace

TEST(GuardState, TheFirstLayoutsFieldsStayWhereAnOlderProgramReadsThem) {
  GuardMapping made(nullptr);
  ASSERT_NE(made.get(), nullptr);
  RawView old(made.handle(), kFirstGuardLayoutSize);
  ASSERT_NE(old.bytes(), nullptr);
  // The offsets of the first version: locked, lockInPlace, standDown, relocking, lockRecord, pauseUntil,
  // lockAllKeys, then the record.
  const std::size_t offsets[] = {0, 4, 8, 12, 16, 20, 24};
  volatile LONG* fields[] = {&made.get()->locked,     &made.get()->lockInPlace, &made.get()->standDown,
                             &made.get()->relocking,  &made.get()->lockRecord,  &made.get()->pauseUntil,
                             &made.get()->lockAllKeys};
  for (std::size_t i = 0; i < 7; ++i) {
    WriteShared(*fields[i], static_cast<LONG>(100 + i));
    EXPECT_EQ(old.Field(offsets[i]), static_cast<LONG>(100 + i)) << "field " << i;
  }
  made.get()->lockConfig[0] = 0x5A;
  made.get()->lockConfig[kConfigFileSize - 1] = 0xA5;
  EXPECT_EQ(old.bytes()[28], 0x5A);
  EXPECT_EQ(old.bytes()[28 + kConfigFileSize - 1], 0xA5);
  // The maker says how far its layout goes.
  EXPECT_EQ(ReadShared(made.get()->layoutSize), static_cast<LONG>(sizeof(GuardShared)));
}

TEST(GuardState, TheAttemptLogIsKeptOnlyWhereTheStatesMakerKnewIt) {
  const AttemptLog log = SomeLog(3);
  AttemptLog read;
  {
    SCOPED_TRACE("made by this version");
    GuardMapping made(nullptr);
    ASSERT_NE(made.get(), nullptr);
    EXPECT_FALSE(ReadAttemptLog(*made.get(), read)) << "a new state holds a log";
    EXPECT_TRUE(WriteAttemptLog(*made.get(), log));
    // The other process of the pair reads it through its own view.
    GuardMapping other(Handed(made.handle()));
    ASSERT_NE(other.get(), nullptr);
    ASSERT_TRUE(ReadAttemptLog(*other.get(), read));
    EXPECT_EQ(read, log);
    ClearAttemptLog(*other.get());
    EXPECT_FALSE(ReadAttemptLog(*made.get(), read));
  }
  {
    SCOPED_TRACE("made by an older program: the first layout's size, nothing past it");
    UniqueKernelHandle mapping = NewMapping(kFirstGuardLayoutSize);
    ASSERT_TRUE(mapping);
    GuardMapping handed(Handed(mapping.get()));
    ASSERT_NE(handed.get(), nullptr) << "an older program's state is not taken";
    WriteShared(handed.get()->locked, 1);
    RawView old(mapping.get(), kFirstGuardLayoutSize);
    EXPECT_EQ(old.Field(0), 1);
    EXPECT_FALSE(WriteAttemptLog(*handed.get(), log));
    EXPECT_FALSE(ReadAttemptLog(*handed.get(), read));
    EXPECT_EQ(ReadShared(handed.get()->attemptsSlot), 0) << "written past the older layout";
  }
  {
    SCOPED_TRACE("made by a later version with more fields");
    const std::size_t later = sizeof(GuardShared) + 64;
    UniqueKernelHandle mapping = NewMapping(later);
    ASSERT_TRUE(mapping);
    RawView maker(mapping.get(), later);
    maker.SetField(offsetof(GuardShared, layoutSize), static_cast<LONG>(later));
    GuardMapping handed(Handed(mapping.get()));
    ASSERT_NE(handed.get(), nullptr);
    EXPECT_TRUE(WriteAttemptLog(*handed.get(), log));
    ASSERT_TRUE(ReadAttemptLog(*handed.get(), read));
    EXPECT_EQ(read, log);
  }
  {
    SCOPED_TRACE("a handle that is no mapping");
    UniqueKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    GuardMapping handed(Handed(event.get()));
    EXPECT_EQ(handed.get(), nullptr);
  }
}

TEST(GuardState, ALogWrittenHalfWayLeavesTheLastWholeOne) {
  GuardMapping made(nullptr);
  ASSERT_NE(made.get(), nullptr);
  GuardShared& state = *made.get();
  AttemptLog read;
  for (int32_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const AttemptLog whole = SomeLog(n);
    ASSERT_TRUE(WriteAttemptLog(state, whole));
    // The next write ends after its first fields: they went to the slot not named.
    const LONG named = ReadShared(state.attemptsSlot);
    ASSERT_TRUE(named == 1 || named == 2);
    GuardAttempts& other = state.attempts[named == 1 ? 1 : 0];
    WriteShared(other.wrongCount, 999);
    WriteShared(other.alarmSeconds, 0);
    ASSERT_TRUE(ReadAttemptLog(state, read));
    EXPECT_EQ(read, whole);
  }
  // A slot number no version writes: no log.
  WriteShared(state.attemptsSlot, 3);
  EXPECT_FALSE(ReadAttemptLog(state, read));
}
