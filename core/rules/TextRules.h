#pragma once
// Text and number helpers every part of the program shares.
#include <cstddef>
#include <cstdint>
#include <string>

// Cuts the text at its first NUL character, then removes leading and trailing blanks.
std::wstring TrimNull(const std::wstring& text);

// Removes leading and trailing blanks only (inner blanks stay).
std::wstring TrimBlanks(const std::wstring& text);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Values beyond the 32-bit range saturate.
int32_t RoundHalfEven(double value);

// The text as a fixed-length field: cut to `length` characters or padded on
// the right with blanks.
std::wstring FixedText(const std::wstring& text, std::size_t length);

// Decimal digits of a number, no blanks ("57", "-3").
std::wstring DecimalText(long long value);
