#pragma once
// The maintenance tool's command-line switches.
#include <string>

enum class ToolSwitch { None, Fix, Enable, Disable };

// The switch the whole argument text names, after cutting it at the first
// NUL and trimming blanks: "/Fix", "/Enable" or "/Disable", matched exactly
// and case-sensitively. Anything else is None (the tool shows its window).
ToolSwitch ParseToolSwitch(const std::wstring& arguments);
