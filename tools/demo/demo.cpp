#include "demo/demo.h"

#include <cstdio>

#include "content/big5.h"
#include "content/files.h"
#include "content/stage_names.h"
#include "demo/tables.h"
#include "content/text_files.h"
#include "demo/fonts.h"
#include "world/map.h"
#include "world/map_events.h"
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

std::string DemoBig5Texts() {
  std::string all;
  for (const std::string& line : LangLines()) all += line;
  if (auto name = content::Utf8ToBig5(kVillageName)) all += *name;
  if (auto name = content::Utf8ToBig5(kForestName)) all += *name;
  // The objects the map events give.
  if (auto names = content::Utf8ToBig5("金創藥清心散")) all += *names;
  // The engine's own messages: loading, objects received and used, members
  // joining and leaving, moves learned.
  if (auto engine = content::Utf8ToBig5("載入資料中得到物品使用物品加入隊伍脫離隊伍學會招式")) all += *engine;
  return all;
}

std::vector<content::StageNameEntry> DemoStageNames() {
  // The label of each of the demo's maps.
  const std::string village = content::Utf8ToBig5(kVillageName).value_or("");
  const std::string forest = content::Utf8ToBig5(kForestName).value_or("");
  return {{static_cast<u8>(village.size() / 2), static_cast<u16>(kVillageMap), village},
          {static_cast<u8>(forest.size() / 2), static_cast<u16>(kForestMap), forest}};
}

void MakeDemo(const std::filesystem::path& out, const DemoOptions& options) {
  std::filesystem::create_directories(out);
  MapFiles village = BuildVillage();
  const content::Bytes villageEvents = AddVillageEvents(village);
  WriteMap(out, kVillageMap, village);
  const VillagePeopleFiles people = BuildVillagePeople(village.cells);
  // "Map\StyNNNNN", "Map\TlkNNNNN" and "Map\EvnNNNNN" go beside the map
  // files in "map": the game matches names without regard to case.
  const auto mapDir = (out / content::GamePath(MapFileName(kVillageMap, "mi"))).parent_path();
  content::WriteFileBytes(mapDir / content::GamePath(PeopleFileName(kVillageMap)).filename(), people.people);
  content::WriteFileBytes(mapDir / content::GamePath(TalkFileName(kVillageMap)).filename(), people.talk);
  content::WriteFileBytes(mapDir / content::GamePath(EventFileName(kVillageMap)).filename(), villageEvents);
  MapFiles forest = BuildForestPath();
  const content::Bytes forestEvents = AddForestEvents(forest);
  WriteMap(out, kForestMap, forest);
  content::WriteFileBytes(mapDir / content::GamePath(EventFileName(kForestMap)).filename(), forestEvents);
  const VillagePeopleFiles forestPeople = BuildForestPeople(forest.cells);
  content::WriteFileBytes(mapDir / content::GamePath(PeopleFileName(kForestMap)).filename(), forestPeople.people);
  content::WriteFileBytes(mapDir / content::GamePath(TalkFileName(kForestMap)).filename(), forestPeople.talk);
  // The map folder is one folder whatever the case the game names it in.
  content::WriteFileText(out / "map" / "stageName.lst", content::EncodeStageNames(DemoStageNames()));
  const WorldCursorFiles cursor = BuildWorldCursor();
  content::WriteFileBytes(out / kCursorImagesPath, cursor.images);
  content::WriteFileText(out / kCursorAnimationsPath, cursor.animations);
  content::WriteFileBytes(out / kPeopleTablePath, BuildPeople());
  content::WriteFileBytes(out / kObjectTablePath, BuildObjects());
  content::WriteFileBytes(out / kMoveTablePath, BuildMoves());
  const InterfaceFiles interface = BuildInterfaceArt();
  content::WriteFileBytes(out / kFrameTilesPath, interface.frameTiles);
  content::WriteFileBytes(out / kIconsPath, interface.icons);
  content::WriteFileBytes(out / kInterfaceCursorPath, interface.cursor);

  FontOptions fonts;
  if (!options.allGlyphs) fonts.onlyBig5 = DemoBig5Texts();
  for (const FontFile& font : BuildFonts(fonts)) content::WriteFileBytes(out / content::GamePath(font.name), font.bytes);
  content::WriteFileText(out / content::GamePath("Languages\\Lang.str"), content::EncodeLangStr(LangLines()));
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
