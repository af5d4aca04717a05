#pragma once
// Little-endian readers over byte spans. Every read is checked against the
// span: a read that would leave it answers false (or the fallback) and
// touches nothing outside.
#include <cstring>
#include <span>
#include <string>

#include "core/types.h"

namespace velqara {

using ByteSpan = std::span<const u8>;

// True when [offset, offset + count) lies inside a buffer of `size` bytes.
constexpr bool InBounds(std::size_t size, std::size_t offset, std::size_t count) {
  return offset <= size && count <= size - offset;
}

inline bool ReadU8(ByteSpan s, std::size_t at, u8& out) {
  if (!InBounds(s.size(), at, 1)) return false;
  out = s[at];
  return true;
}
inline bool ReadU16(ByteSpan s, std::size_t at, u16& out) {
  if (!InBounds(s.size(), at, 2)) return false;
  out = static_cast<u16>(s[at] | s[at + 1] << 8);
  return true;
}
inline bool ReadU32(ByteSpan s, std::size_t at, u32& out) {
  if (!InBounds(s.size(), at, 4)) return false;
  out = static_cast<u32>(s[at]) | static_cast<u32>(s[at + 1]) << 8 |
        static_cast<u32>(s[at + 2]) << 16 | static_cast<u32>(s[at + 3]) << 24;
  return true;
}
inline bool ReadI16(ByteSpan s, std::size_t at, i16& out) {
  u16 v;
  if (!ReadU16(s, at, v)) return false;
  out = static_cast<i16>(v);
  return true;
}
inline bool ReadI32(ByteSpan s, std::size_t at, i32& out) {
  u32 v;
  if (!ReadU32(s, at, v)) return false;
  out = static_cast<i32>(v);
  return true;
}

// Unchecked forms for callers that have already checked the range.
inline u16 LoadU16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
inline u32 LoadU32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}
inline void StoreU16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
inline void StoreU32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

// A cursor over a span. Once a read fails the reader stays failed and every
// later read answers 0, so a caller can read a whole record and check ok()
// once at the end.
class ByteReader {
 public:
  explicit ByteReader(ByteSpan data, std::size_t at = 0) : data_(data), at_(at) {
    if (at_ > data_.size()) fail();
  }

  u8 u8v() { return Take<u8>(1, [](const u8* p) { return p[0]; }); }
  u16 u16v() { return Take<u16>(2, LoadU16); }
  u32 u32v() { return Take<u32>(4, LoadU32); }
  i16 i16v() { return static_cast<i16>(u16v()); }
  i32 i32v() { return static_cast<i32>(u32v()); }

  // Copies `count` bytes; on a short read copies nothing and fails.
  bool bytes(void* out, std::size_t count) {
    if (!ok_ || !InBounds(data_.size(), at_, count)) {
      fail();
      return false;
    }
    if (count) std::memcpy(out, data_.data() + at_, count);
    at_ += count;
    return true;
  }
  // A zero-terminated text of at most `width` bytes stored in a field of
  // `width` bytes.
  std::string fixedString(std::size_t width) {
    if (!ok_ || !InBounds(data_.size(), at_, width)) {
      fail();
      return {};
    }
    const u8* p = data_.data() + at_;
    std::size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    at_ += width;
    return std::string(reinterpret_cast<const char*>(p), n);
  }
  bool skip(std::size_t count) {
    if (!ok_ || !InBounds(data_.size(), at_, count)) {
      fail();
      return false;
    }
    at_ += count;
    return true;
  }

  bool ok() const { return ok_; }
  std::size_t position() const { return at_; }
  std::size_t remaining() const { return ok_ ? data_.size() - at_ : 0; }

 private:
  template <typename T, typename F>
  T Take(std::size_t n, F load) {
    if (!ok_ || !InBounds(data_.size(), at_, n)) {
      fail();
      return 0;
    }
    T v = static_cast<T>(load(data_.data() + at_));
    at_ += n;
    return v;
  }
  void fail() { ok_ = false; }

  ByteSpan data_;
  std::size_t at_;
  bool ok_ = true;
};

}  // namespace velqara
