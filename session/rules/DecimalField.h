#pragma once
// The unsigned decimal numbers of the small text records the program keeps
// in the registry (the accessibility shortcuts, the policy values).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// text[at, end) as a 32-bit unsigned number: 1 to 10 digits, nothing else,
// at most 4294967295. nullopt otherwise.
std::optional<uint32_t> ParseDecimalField(const std::string& text, std::size_t at, std::size_t end);
