#include "session/rules/GuardRules.h"

#include "core/rules/TextRules.h"

GuardAction OnProgramEnded(const GuardView& view, bool restartAllowed) {
  if (view.standDown || view.sessionEnding) return GuardAction::EndGuard;
  if (view.locked) return GuardAction::Relock;
  return restartAllowed ? GuardAction::RestartQuietly : GuardAction::GiveUp;
}

bool RestartGuardOnGuardEnd(const GuardView& view, bool programExiting) {
  return !view.standDown && !view.sessionEnding && !programExiting;
}

bool ClearPoliciesAtStart(bool relockUnderWay) { return !relockUnderWay; }

SilenceAction OnSilence(uint32_t silentMs) {
  if (silentMs >= kSilenceEndMs) return SilenceAction::End;
  if (silentMs >= kSilenceCoverMs) return SilenceAction::Cover;
  return SilenceAction::None;
}

bool GuardCoverCanGo(uint32_t lockInPlacePid, uint32_t startedPid) {
  return startedPid != 0 && lockInPlacePid == startedPid;
}

uint32_t RelockDelayMs(int attempt) {
  if (attempt <= 0) return 0;
  uint32_t delay = 250;
  for (int i = 1; i < attempt && delay < 4000; ++i) delay *= 2;
  return delay < 4000 ? delay : 4000;
}

bool RestartBudget::Take(uint32_t nowMs) {
  while (!taken_.empty() && nowMs - taken_.front() >= windowMs_) taken_.pop_front();
  if (static_cast<int>(taken_.size()) >= limit_) return false;
  taken_.push_back(nowMs);
  return true;
}

std::optional<uint32_t> ParseGuardArgument(const std::wstring& arguments) {
  const std::wstring text = TrimNull(arguments);
  const std::wstring prefix = L"/Guard ";
  if (text.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::wstring digits = text.substr(prefix.size());
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t pid = 0;
  for (wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    pid = pid * 10 + static_cast<uint64_t>(c - L'0');
  }
  if (pid == 0 || pid > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(pid);
}

bool IsQuitArgument(const std::wstring& arguments) { return TrimNull(arguments) == L"/Quit"; }

std::wstring GuardArgument(uint32_t pid) { return L"/Guard " + std::to_wstring(pid); }
