#include "demo/demo.h"

#include <cstdio>

#include "content/files.h"

namespace velqara::demo {

namespace {

std::string MapPath(u32 map, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "wrd%05u.%s", map, extension);
  return name;
}

std::string TileSetPath(const char* stem, u32 set) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%04u", stem, set);
  return name;
}

void WriteMap(const std::filesystem::path& out, u32 number, const MapFiles& files) {
  const std::filesystem::path map = out / "map";
  const std::filesystem::path puzzle = out / "puzzle";
  content::WriteFileBytes(map / MapPath(number, "mi"), content::EncodeMapHeader(files.header));
  content::WriteFileBytes(map / MapPath(number, "ani"), content::EncodeTileAnims(files.anims));
  content::WriteFileBytes(map / MapPath(number, "map"), content::EncodeMapStream(files.cells.bytes()));
  content::WriteFileBytes(puzzle / TileSetPath("Ztab", files.header.tileSet), files.tiles.table);
  content::WriteFileBytes(puzzle / TileSetPath("Zdat", files.header.tileSet), files.tiles.data);
}

}  // namespace

void MakeDemo(const std::filesystem::path& out) {
  std::filesystem::create_directories(out);
  WriteMap(out, kVillageMap, BuildVillage());
  const WorldCursorFiles cursor = BuildWorldCursor();
  content::WriteFileBytes(out / kCursorImagesPath, cursor.images);
  content::WriteFileText(out / kCursorAnimationsPath, cursor.animations);
}

}  // namespace velqara::demo
