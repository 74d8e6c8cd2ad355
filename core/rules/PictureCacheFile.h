#pragma once
// The file that keeps the background picture scaled to the screen between
// locks: a header naming what the pixels were made from, then the pixels
// (premultiplied ARGB, rows from the top). A file is used only when its
// header names exactly the picture and screen asked for and its pixels still
// add up to the checksum it was written with; anything else is made anew.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the scaled picture depends on.
struct PictureCacheKey {
  std::wstring Path;      // the picture's file as configured ("<built-in>" and the program file for the built-in one)
  uint64_t FileSize = 0;  // of that file (of the program file for the built-in picture)
  uint64_t FileTime = 0;  // its last write, in 100 ns units
  int32_t Width = 0, Height = 0;  // the screen's size in pixels
  uint32_t Dpi = 0;               // the primary monitor's DPI
  bool operator==(const PictureCacheKey& other) const {
    return Path == other.Path && FileSize == other.FileSize && FileTime == other.FileTime && Width == other.Width &&
           Height == other.Height && Dpi == other.Dpi;
  }
};

struct PictureCacheHeader {
  PictureCacheKey Key;
  uint64_t Checksum = 0;      // PixelChecksum of the pixels that follow
  std::size_t Length = 0;     // bytes of the header; the pixels start there
};

// The header of a file for `key` whose pixels add up to `checksum`.
std::vector<uint8_t> EncodePictureCacheHeader(const PictureCacheKey& key, uint64_t checksum);
// The header at the start of `data`; none when it is not a whole header of
// this format (another format, a version of its own, a size out of range).
std::optional<PictureCacheHeader> DecodePictureCacheHeader(const uint8_t* data, std::size_t size);
// Longest header DecodePictureCacheHeader can read (a path of 32767 characters).
std::size_t MaxPictureCacheHeaderLength();
// A checksum of the pixels that any changed, missing or moved value alters (almost always).
uint64_t PixelChecksum(const uint32_t* pixels, std::size_t count);
