#pragma once
// Little-endian output into a growing byte vector: the writers' half of
// core/bytes.h.
#include <span>
#include <stdexcept>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara::content {

using Bytes = std::vector<u8>;

class ByteWriter {
 public:
  void u8v(u8 v) { bytes_.push_back(v); }
  void u16v(u16 v) {
    bytes_.push_back(static_cast<u8>(v));
    bytes_.push_back(static_cast<u8>(v >> 8));
  }
  void u32v(u32 v) {
    u16v(static_cast<u16>(v));
    u16v(static_cast<u16>(v >> 16));
  }
  void bytes(std::span<const u8> more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
  void zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  // Overwrites a u32 already written (lengths known only at the end).
  void patchU32(std::size_t at, u32 v) {
    if (at > bytes_.size() || bytes_.size() - at < 4) throw std::out_of_range("patch past the bytes written");
    StoreU32(bytes_.data() + at, v);
  }

  // Run coding shared by the sprite index streams and the .map stream: a
  // run of `shortestRun` or more equal bytes, and every byte equal to the
  // escape, becomes (escape, count, value); other bytes stand as they are.
  void runCoded(std::span<const u8> data, u8 escape, std::size_t shortestRun) {
    std::size_t i = 0;
    while (i < data.size()) {
      const u8 v = data[i];
      std::size_t n = 1;
      while (i + n < data.size() && data[i + n] == v && n < 255) ++n;
      if (v == escape || n >= shortestRun) {
        u8v(escape);
        u8v(static_cast<u8>(n));
        u8v(v);
        i += n;
      } else {
        u8v(v);
        ++i;
      }
    }
  }

  std::size_t size() const { return bytes_.size(); }
  Bytes take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

}  // namespace velqara::content
