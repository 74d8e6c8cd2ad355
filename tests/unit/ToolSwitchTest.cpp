// The maintenance tool's switches.
#include "tool/rules/ToolSwitch.h"

#include <gtest/gtest.h>

namespace {

// After outer blanks are trimmed and the text is cut at its first NUL, it must equal one switch
// exactly, with matching case. Tabs, quotes, another prefix or a second word give None.
TEST(ToolSwitch, WholeTextMatchedExactly) {
  const struct {
    std::wstring arguments;
    ToolSwitch expected;
  } cases[] = {
      {L"/Fix", ToolSwitch::Fix},
      {L"/Enable", ToolSwitch::Enable},
      {L"/Disable", ToolSwitch::Disable},
      {L"   /Enable   ", ToolSwitch::Enable},
      {std::wstring(L"/Disable\0/Fix", 13), ToolSwitch::Disable},
      {L"/fix", ToolSwitch::None},
      {L"/FIX", ToolSwitch::None},
      {L"/Fix now", ToolSwitch::None},
      {L"Fix", ToolSwitch::None},
      {L"-Fix", ToolSwitch::None},
      {L"\"/Fix\"", ToolSwitch::None},
      {L"/Enable /Disable", ToolSwitch::None},
      {L"\t/Fix", ToolSwitch::None},  // only blanks are trimmed
      {L"", ToolSwitch::None},
  };
  for (const auto& c : cases) {
    // The cases carry no label, so each one is traced by its index in the array.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(ParseToolSwitch(c.arguments), c.expected);
  }
}

}  // namespace
