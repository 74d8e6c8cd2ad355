// Placeholder: replaced by the real implementation.
#include "core/ModType.h"

std::wstring ShowFileDialog(HWND, bool, const std::wstring&, const std::wstring&, const std::wstring&,
                            const std::wstring&, const std::wstring&) { return std::wstring(); }
