#pragma once
// Helpers shared by the fuzz targets: reading typed values off the fuzzer's
// bytes, and the Chinese code page (936) as Windows converts it, through iconv.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/rules/ConfigRecord.h"

namespace fuzz {

// Takes values off the front of the input; past its end every value is 0.
class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  std::size_t Left() const { return size_ - pos_; }
  template <typename T>
  T Take() {
    T value{};
    uint8_t bytes[sizeof(T)] = {};
    for (std::size_t i = 0; i < sizeof(T) && pos_ < size_; ++i) bytes[i] = data_[pos_++];
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }
  // A text of at most `maxLength` UTF-16 units (values up to 0xFFFF, lone
  // surrogates included); its length comes first.
  std::wstring Text(std::size_t maxLength) {
    const std::size_t length = Take<uint8_t>() % (maxLength + 1);
    std::wstring text;
    for (std::size_t i = 0; i < length && !Empty(); ++i) text.push_back(static_cast<wchar_t>(Take<uint16_t>()));
    return text;
  }
  // A text drawn from a small alphabet, so that structure (separators,
  // repeats) turns up often.
  std::wstring TextOf(const std::wstring& alphabet, std::size_t maxLength) {
    const std::size_t length = Take<uint8_t>() % (maxLength + 1);
    std::wstring text;
    for (std::size_t i = 0; i < length && !Empty(); ++i) text.push_back(alphabet[Take<uint8_t>() % alphabet.size()]);
    return text;
  }
  // Everything left, as bytes.
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return rest;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Stops the fuzzer with a message when a property does not hold.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

// What cannot be converted is dropped, one input unit (`skip` bytes) at a
// time, as the conversion that replaces it by nothing would. The converter is
// opened once and reset before each use.
inline std::string Convert(iconv_t cd, const char* data, std::size_t size, std::size_t skip) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out(size * 4 + 16, '\0');
  char* in = const_cast<char*>(data);
  std::size_t inLeft = size;
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      const std::size_t n = skip < inLeft ? skip : inLeft;
      in += n;
      inLeft -= n;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  out.resize(out.size() - outLeft);
  return out;
}

inline iconv_t OpenConverter(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
  return cd;
}

inline AnsiCodec Cp936() {
  static const iconv_t toAnsi = OpenConverter("CP936", "WCHAR_T");
  static const iconv_t fromAnsi = OpenConverter("WCHAR_T", "CP936");
  AnsiCodec codec;
  codec.ToAnsi = [](const std::wstring& text) {
    return Convert(toAnsi, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t), sizeof(wchar_t));
  };
  codec.FromAnsi = [](const std::string& bytes) {
    const std::string wide = Convert(fromAnsi, bytes.data(), bytes.size(), 1);
    return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size() / sizeof(wchar_t));
  };
  return codec;
}

}  // namespace fuzz
