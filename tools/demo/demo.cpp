#include "demo/demo.h"

#include <cstdio>

#include "content/files.h"
#include "world/map.h"

namespace velqara::demo {

namespace {

void WriteMap(const std::filesystem::path& out, u32 number, const MapFiles& files) {
  // Exactly the names the game reads.
  auto at = [&](const std::string& gameName) { return out / content::GamePath(gameName); };
  content::WriteFileBytes(at(MapFileName(number, "mi")), content::EncodeMapHeader(files.header));
  content::WriteFileBytes(at(MapFileName(number, "ani")), content::EncodeTileAnims(files.anims));
  content::WriteFileBytes(at(MapFileName(number, "map")), content::EncodeMapStream(files.cells.bytes()));
  content::WriteFileBytes(at(TileSetName("\\Ztab", files.header.tileSet)), files.tiles.table);
  content::WriteFileBytes(at(TileSetName("\\Zdat", files.header.tileSet)), files.tiles.data);
}

}  // namespace

void MakeDemo(const std::filesystem::path& out) {
  std::filesystem::create_directories(out);
  WriteMap(out, kVillageMap, BuildVillage());
  WriteMap(out, kForestMap, BuildForestPath());
  const WorldCursorFiles cursor = BuildWorldCursor();
  content::WriteFileBytes(out / kCursorImagesPath, cursor.images);
  content::WriteFileText(out / kCursorAnimationsPath, cursor.animations);
  const content::ImageSetFiles bar = BuildLoadingBarFrame();
  content::WriteFileBytes(out / kLoadingBarTablePath, bar.table);
  content::WriteFileBytes(out / kLoadingBarDataPath, bar.data);
  for (u32 shape : CharacterShapes()) {
    const CharacterFiles files = BuildCharacter(shape);
    char number[8];
    std::snprintf(number, sizeof number, "%05u", shape);
    content::WriteFileBytes(out / "Chr" / (std::string("cwt") + number), files.images.table);
    content::WriteFileBytes(out / "Chr" / (std::string("cwd") + number), files.images.data);
    content::WriteFileText(out / "Chr" / (std::string("ani") + number), files.animations);
  }
}

}  // namespace velqara::demo
