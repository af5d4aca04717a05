#include "velqara-tool/dump.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

#include "content/big5.h"
#include "world/map.h"

namespace velqara::tool {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

nlohmann::ordered_json DumpHeader(ByteSpan bytes, std::string& error) {
  auto m = std::make_unique<MapRecord>();
  if (!ParseMapHeader(bytes, *m)) {
    error = "a map header (.mi) is " + std::to_string(kMiHeaderBytes) + " bytes; this file has " + std::to_string(bytes.size());
    return {};
  }
  std::size_t nameBytes = 0;
  while (nameBytes < m->name.size() && m->name[nameBytes] != 0) ++nameBytes;
  nlohmann::ordered_json j;
  j["header0"] = m->header0;
  j["tileSet"] = m->tileSet;
  j["header8"] = m->header8;
  j["musicNumber"] = m->musicNumber;
  j["header13"] = m->header13;
  j["name"] = content::Big5ToUtf8Lossy(std::string_view(reinterpret_cast<const char*>(m->name.data()), nameBytes));
  j["nameLength"] = m->nameLength;
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const EntryPoint& e : m->entries) entries.push_back({{"x", e.x}, {"y", e.y}});
  j["entries"] = std::move(entries);
  j["scrollMinX"] = m->scrollMinX;
  j["scrollMinY"] = m->scrollMinY;
  j["scrollMaxX"] = m->scrollMaxX;
  j["scrollMaxY"] = m->scrollMaxY;
  return j;
}

nlohmann::ordered_json DumpAnims(ByteSpan bytes) {
  auto m = std::make_unique<MapRecord>();
  ParseTileAnims(bytes, *m, 0);
  nlohmann::ordered_json j;
  j["animCount"] = m->animCount;
  nlohmann::ordered_json anims = nlohmann::ordered_json::array();
  for (u32 i = 0; i < m->animCount; ++i) {
    const TileAnim& a = m->anims[i];
    anims.push_back({{"anim0", a.anim0},
                     {"firstTile", a.firstTile},
                     {"lastTile", a.lastTile},
                     {"frameMs", a.frameMs},
                     {"frame", a.frame},
                     {"frameCount", a.frameCount}});
  }
  j["anims"] = std::move(anims);
  return j;
}

nlohmann::ordered_json DumpCells(ByteSpan bytes, std::string& error) {
  if (bytes.size() < 5) {
    error = "a .map stream starts with a 5-byte header; this file has " + std::to_string(bytes.size()) + " bytes";
    return {};
  }
  std::vector<u8> cells(kCellDataBytes, 0);
  const u32 decoded = DecodeMapStream(bytes, cells);
  nlohmann::ordered_json j;
  j["escape"] = bytes[0];
  j["length"] = LoadU32(&bytes[1]);
  j["cellsWidth"] = LoadU16(&cells[0]);
  j["cellsHeight"] = LoadU16(&cells[2]);
  j["decodedBytes"] = decoded;
  return j;
}

}  // namespace

std::optional<DumpKind> DumpKindByName(std::string_view name) {
  const std::string n = Lower(name);
  if (n == "mi") return DumpKind::MapHeader;
  if (n == "ani") return DumpKind::TileAnims;
  if (n == "map") return DumpKind::MapCells;
  return std::nullopt;
}

std::optional<DumpKind> DumpKindOfFile(std::string_view path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext.size() < 2) return std::nullopt;
  return DumpKindByName(std::string_view(ext).substr(1));
}

nlohmann::ordered_json DumpFile(DumpKind kind, ByteSpan bytes, std::string& error) {
  error.clear();
  switch (kind) {
    case DumpKind::MapHeader: return DumpHeader(bytes, error);
    case DumpKind::TileAnims: return DumpAnims(bytes);
    case DumpKind::MapCells: return DumpCells(bytes, error);
  }
  return {};
}

}  // namespace velqara::tool
