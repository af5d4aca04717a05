#pragma once
// Small helpers of the dump and pack commands: bytes as hex text and back
// (core/hex.h), and checked numbers out of a JSON object.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bytes.h"
#include "core/hex.h"
#include "core/types.h"

namespace velqara::tool {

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
