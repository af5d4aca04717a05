#include "demo/demo.h"

#include <cstdio>

#include "content/files.h"
#include "demo/tables.h"
#include "world/map.h"
#include "world/map_people.h"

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
  const MapFiles village = BuildVillage();
  WriteMap(out, kVillageMap, village);
  const VillagePeopleFiles people = BuildVillagePeople(village.cells);
  // "Map\StyNNNNN" and "Map\TlkNNNNN" go beside the map files in "map": the
  // game matches names without regard to case.
  const auto mapDir = (out / content::GamePath(MapFileName(kVillageMap, "mi"))).parent_path();
  content::WriteFileBytes(mapDir / content::GamePath(PeopleFileName(kVillageMap)).filename(), people.people);
  content::WriteFileBytes(mapDir / content::GamePath(TalkFileName(kVillageMap)).filename(), people.talk);
  const WorldCursorFiles cursor = BuildWorldCursor();
  content::WriteFileBytes(out / kCursorImagesPath, cursor.images);
  content::WriteFileText(out / kCursorAnimationsPath, cursor.animations);
  content::WriteFileBytes(out / kPeopleTablePath, BuildPeople());
  content::WriteFileBytes(out / kObjectTablePath, BuildObjects());
  content::WriteFileBytes(out / kMoveTablePath, BuildMoves());
}

}  // namespace velqara::demo
