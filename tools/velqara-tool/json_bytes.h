#pragma once
// Small helpers of the dump and pack commands: bytes as hex text and back,
// and checked numbers out of a JSON object.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara::tool {

inline std::string HexOf(ByteSpan bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (u8 b : bytes) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

inline std::optional<std::vector<u8>> BytesOfHex(const std::string& s) {
  if (s.size() % 2) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<u8> out;
  out.reserve(s.size() / 2);
  for (std::size_t i = 0; i < s.size(); i += 2) {
    const int hi = digit(s[i]), lo = digit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<u8>(hi << 4 | lo));
  }
  return out;
}

// j[key] as a whole number from 0 to max; `fallback` when the key is
// missing; none (and `error` set) when it is there but not such a number.
inline std::optional<u64> NumberField(const nlohmann::json& j, const char* key, u64 max, u64 fallback,
                                      std::string& error) {
  if (!j.is_object() || !j.contains(key)) return fallback;
  const nlohmann::json& v = j[key];
  if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<i64>() >= 0)) {
    error = std::string("\"") + key + "\" must be a whole number from 0 to " + std::to_string(max);
    return std::nullopt;
  }
  const u64 n = v.get<u64>();
  if (n > max) {
    error = std::string("\"") + key + "\" must be a whole number from 0 to " + std::to_string(max);
    return std::nullopt;
  }
  return n;
}

// j[key] as hex bytes; an empty vector when the key is missing.
inline std::optional<std::vector<u8>> HexField(const nlohmann::json& j, const char* key, std::string& error) {
  if (!j.is_object() || !j.contains(key)) return std::vector<u8>{};
  if (!j[key].is_string()) {
    error = std::string("\"") + key + "\" must be a text of hex digits";
    return std::nullopt;
  }
  auto bytes = BytesOfHex(j[key].get<std::string>());
  if (!bytes) error = std::string("\"") + key + "\" must be a text of hex digits";
  return bytes;
}

}  // namespace velqara::tool
