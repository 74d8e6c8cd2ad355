/*
 * Maps the trimmed argument text to a ToolSwitch by exact comparison; any other text gives None.
 */
#include "tool/rules/ToolSwitch.h"

#include "core/rules/TextRules.h"

ToolSwitch ParseToolSwitch(const std::wstring& arguments) {
  const std::wstring text = TrimNull(arguments);
  if (text == L"/Fix") return ToolSwitch::Fix;
  if (text == L"/Enable") return ToolSwitch::Enable;
  if (text == L"/Disable") return ToolSwitch::Disable;
  return ToolSwitch::None;
}
