/*
 * Holds the guard pair's decisions as pure functions: what follows when either process ends, how
 * long a locked program has been silent, the relock back-off, a quiet-restart budget, and the
 * command-line handoff of inherited handle values. The tick arithmetic is unsigned and wraps, and
 * a difference above 0x7FFFFFFF is taken as lying in the past.
 */
#include "session/rules/GuardRules.h"

#include "core/rules/TextRules.h"

bool StandDownHonoured(const GuardView& view) { return !view.locked || view.sessionEnding; }

GuardAction OnProgramEnded(const GuardView& view, bool restartAllowed) {
  // A session end always ends the guard; a stand-down asked while locked is ignored, so a locked
  // program that ends is relocked.
  if (view.sessionEnding || (view.standDown && StandDownHonoured(view))) return GuardAction::EndGuard;
  if (view.locked) return GuardAction::Relock;
  // Only an end while unlocked consults the restart budget.
  return restartAllowed ? GuardAction::RestartQuietly : GuardAction::GiveUp;
}

bool RestartGuardOnGuardEnd(const GuardView& view, bool programExiting) {
  return !(view.standDown && StandDownHonoured(view)) && !view.sessionEnding && !programExiting;
}

bool ClearPoliciesAtStart(bool relockUnderWay) { return !relockUnderWay; }

SilenceAction OnSilence(uint32_t silentMs) {
  if (silentMs >= kSilenceEndMs) return SilenceAction::End;
  if (silentMs >= kSilenceCoverMs) return SilenceAction::Cover;
  return SilenceAction::None;
}

uint32_t SilenceMs(uint32_t nowMs, uint32_t lastAnswerMs, uint32_t pauseUntilMs) {
  uint32_t pause = pauseUntilMs - lastAnswerMs;  // after the last answer when below half the tick's range
  if (pause > 0x7FFFFFFFu) pause = 0;
  // With a last answer at 1000, a pause until 4000 and now at 6000, the pause is capped at 2000,
  // since is 5000, and the silence is 3000.
  if (pause > kLongestPauseMs) pause = kLongestPauseMs;
  const uint32_t since = nowMs - lastAnswerMs;
  if (since > 0x7FFFFFFFu) return 0;  // an answer newer than the reading
  return since > pause ? since - pause : 0;
}

bool GuardCoverCanGo(uint32_t lockInPlacePid, uint32_t startedPid) {
  // A started pid of 0 never matches, so the cover stays up.
  return startedPid != 0 && lockInPlacePid == startedPid;
}

// Attempt 1 gives 250, 2 gives 500, 3 gives 1000, 4 gives 2000, and from 5 on it stays at 4000.
uint32_t RelockDelayMs(int attempt) {
  if (attempt <= 0) return 0;
  uint32_t delay = 250;
  for (int i = 1; i < attempt && delay < 4000; ++i) delay *= 2;
  return delay < 4000 ? delay : 4000;
}

// Entries are pushed in call order, so the oldest is at the front and is dropped first once it
// lies windowMs_ or more before nowMs. With limit 3, a fourth take within the window of the first
// fails.
bool RestartBudget::Take(uint32_t nowMs) {
  while (!taken_.empty() && nowMs - taken_.front() >= windowMs_) taken_.pop_front();
  // A refused take records nothing.
  if (static_cast<int>(taken_.size()) >= limit_) return false;
  taken_.push_back(nowMs);
  return true;
}

const wchar_t* const kGuardSwitch = L"/Guard";
const wchar_t* const kGuardedSwitch = L"/Guarded";

namespace {

// One decimal number, 1..2^32-1.
std::optional<uint32_t> ParseHandleValue(const std::wstring& digits) {
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - L'0');
  }
  // Zero, more than ten digits, and values above 4294967295 are all refused.
  if (value == 0 || value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// The next word of `text` from `pos` (one blank before it), moving `pos` past it.
std::wstring NextWord(const std::wstring& text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != L' ') return L"\x01";  // no blank: never a number
  const std::size_t start = pos + 1;
  // Words are split at single blanks; two blanks in a row give an empty word, which
  // ParseHandleValue refuses.
  std::size_t end = text.find(L' ', start);
  if (end == std::wstring::npos) end = text.size();
  pos = end;
  return text.substr(start, end - start);
}

}  // namespace

std::optional<GuardHandoff> ParseHandoff(const std::wstring& arguments, const std::wstring& switchName) {
  const std::wstring text = TrimNull(arguments);
  // The switch only needs to be a prefix: "/Guarded 5 6" read with "/Guard" fails because NextWord
  // then finds 'e' where it expects a blank.
  if (text.compare(0, switchName.size(), switchName) != 0) return std::nullopt;
  std::size_t pos = switchName.size();
  const auto peer = ParseHandleValue(NextWord(text, pos));
  const auto state = ParseHandleValue(NextWord(text, pos));
  if (!peer || !state) return std::nullopt;
  if (pos < text.size() && text[pos] != L' ') return std::nullopt;
  GuardHandoff handoff;
  handoff.peer = *peer;
  handoff.state = *state;
  // "/Guarded 12 34 /StartupLock" gives peer 12, state 34 and rest "/StartupLock".
  handoff.rest = TrimNull(text.substr(pos));
  return handoff;
}

std::wstring HandoffArgument(const std::wstring& switchName, uint32_t peer, uint32_t state, const std::wstring& rest) {
  // Builds the text that ParseHandoff reads back, for example "/Guarded 12 34 /StartupLock".
  std::wstring text = switchName + L" " + std::to_wstring(peer) + L" " + std::to_wstring(state);
  if (!rest.empty()) text += L" " + rest;
  return text;
}

// Only an exact "/Quit" after trimming counts; "/Quit now" does not.
bool IsQuitArgument(const std::wstring& arguments) { return TrimNull(arguments) == L"/Quit"; }
