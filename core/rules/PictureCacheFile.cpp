/*
 * Reads and writes the header of the scaled-picture cache file and checksums its pixels. Put and
 * Get store every number little-endian. The header is a fixed 48-byte part followed by the path at
 * two bytes per character, so its length varies with the path. The decoder returns that length so
 * the caller knows where the pixels begin, and the checksum kept in the header is compared with
 * PixelChecksum of those pixels.
 */
#include "core/rules/PictureCacheFile.h"

namespace {

constexpr uint32_t kMagic = 0x43424C50;  // "PLBC"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxPathLength = 32767;
constexpr int32_t kMaxSide = 32768;
// magic, version, width, height, dpi, file size, file time, checksum, path length
constexpr std::size_t kFixedLength = 4 + 4 + 4 + 4 + 4 + 8 + 8 + 8 + 4;

// Writes the lowest `bytes` bytes of value, lowest first; any higher bytes are dropped.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads `bytes` bytes, lowest first, and moves `at` past them. Callers check that enough data
// remains before reading.
uint64_t Get(const uint8_t*& at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(at[i]) << (8 * i);
  at += bytes;
  return value;
}

}  // namespace

std::vector<uint8_t> EncodePictureCacheHeader(const PictureCacheKey& key, uint64_t checksum) {
  std::vector<uint8_t> out;
  out.reserve(kFixedLength + key.Path.size() * 2);
  Put(out, kMagic, 4);
  Put(out, kVersion, 4);
  Put(out, static_cast<uint32_t>(key.Width), 4);
  Put(out, static_cast<uint32_t>(key.Height), 4);
  Put(out, key.Dpi, 4);
  Put(out, key.FileSize, 8);
  Put(out, key.FileTime, 8);
  Put(out, checksum, 8);
  Put(out, key.Path.size(), 4);
  for (wchar_t c : key.Path) Put(out, static_cast<uint16_t>(c), 2);
  return out;
}

std::optional<PictureCacheHeader> DecodePictureCacheHeader(const uint8_t* data, std::size_t size) {
  if (!data || size < kFixedLength) return std::nullopt;
  const uint8_t* at = data;
  if (Get(at, 4) != kMagic || Get(at, 4) != kVersion) return std::nullopt;
  PictureCacheHeader header;
  header.Key.Width = static_cast<int32_t>(Get(at, 4));
  header.Key.Height = static_cast<int32_t>(Get(at, 4));
  header.Key.Dpi = static_cast<uint32_t>(Get(at, 4));
  header.Key.FileSize = Get(at, 8);
  header.Key.FileTime = Get(at, 8);
  header.Checksum = Get(at, 8);
  const uint64_t pathLength = Get(at, 4);
  // A width or height stored above 2^31 turns negative through the cast and fails the first tests.
  // For example, a 10-character path needs a size of at least 48 + 20 = 68.
  if (header.Key.Width <= 0 || header.Key.Height <= 0 || header.Key.Width > kMaxSide ||
      header.Key.Height > kMaxSide || pathLength > kMaxPathLength || size < kFixedLength + pathLength * 2) {
    return std::nullopt;
  }
  header.Key.Path.resize(static_cast<std::size_t>(pathLength));
  for (wchar_t& c : header.Key.Path) c = static_cast<wchar_t>(Get(at, 2));
  header.Length = kFixedLength + static_cast<std::size_t>(pathLength) * 2;
  return header;
}

std::size_t MaxPictureCacheHeaderLength() { return kFixedLength + kMaxPathLength * 2; }

uint64_t PixelChecksum(const uint32_t* pixels, std::size_t count) {
  // Two 32-bit lanes (quick on a 32-bit processor): an FNV-1a over the values
  // and a multiplied running sum of it, which also feels their order.
  uint32_t a = 2166136261u, b = 0x9E3779B9u;
  for (std::size_t i = 0; i < count; ++i) {
    a = (a ^ pixels[i]) * 16777619u;
    b = (b + a) * 0x01000193u + static_cast<uint32_t>(i);
  }
  return (static_cast<uint64_t>(b) << 32) | a;
}
