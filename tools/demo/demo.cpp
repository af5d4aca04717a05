/*
 * Builds the demo's whole output tree under one folder. MakeDemo first runs every build as a job
 * through RunJobs, each job writing only into its own local captured by reference. It then writes
 * the results to disk in a fixed order on the calling thread; only the movie jobs write their
 * files themselves while the jobs run. DemoBig5Texts gathers the Big5 strings the demo shows, so
 * the fonts can be limited to those glyphs. DemoStageNames pairs each of the four maps with its
 * Big5 label.
 */
#include "demo/demo.h"

#include <array>
#include <cstdio>
#include <functional>
#include <vector>

#include "content/big5.h"
#include "content/files.h"
#include "content/stage_names.h"
#include "demo/tables.h"
#include "content/text_files.h"
#include "demo/fonts.h"
#include "demo/parallel.h"
#include "demo/places.h"
#include "world/map.h"
#include "world/map_events.h"
#include "world/map_people.h"
#include "story/script_file.h"
#include "story/story_picture.h"

namespace velqara::demo {

namespace {

// Writes a map's header, tile animations and cell stream, plus its tile set's table and data. The
// tile set files are named only by header.tileSet, so two maps with the same tile set write to the
// same two paths, and the later call overwrites the earlier.
void WriteMap(const std::filesystem::path& out, u32 number, const MapFiles& files) {
  // Exactly the names the game reads.
  auto at = [&](const std::string& gameName) { return out / content::GamePath(gameName); };
  // Each game name is turned into a path by GamePath and joined to out.
  content::WriteFileBytes(at(MapFileName(number, "mi")), content::EncodeMapHeader(files.header));
  content::WriteFileBytes(at(MapFileName(number, "ani")), content::EncodeTileAnims(files.anims));
  content::WriteFileBytes(at(MapFileName(number, "map")), content::EncodeMapStream(files.cells.bytes()));
  content::WriteFileBytes(at(TileSetName("\\Ztab", files.header.tileSet)), files.tiles.table);
  content::WriteFileBytes(at(TileSetName("\\Zdat", files.header.tileSet)), files.tiles.data);
}

}  // namespace

// Joins the strings with no separator; MakeDemo uses the result as fontOptions.onlyBig5.
std::string DemoBig5Texts() {
  std::string all;
  for (const std::string& line : LangLines()) all += line;
  // A name Utf8ToBig5 cannot convert gives an empty optional and is skipped without notice, so its
  // glyphs are left out.
  if (auto name = content::Utf8ToBig5(kVillageName)) all += *name;
  if (auto name = content::Utf8ToBig5(kForestName)) all += *name;
  if (auto name = content::Utf8ToBig5(kHallName)) all += *name;
  if (auto name = content::Utf8ToBig5(kFortName)) all += *name;
  // The objects the map events give.
  if (auto names = content::Utf8ToBig5("金創藥清心散")) all += *names;
  // The engine's own messages: loading, objects received and used, members
  // joining and leaving, moves learned.
  if (auto engine = content::Utf8ToBig5("載入資料中得到物品使用物品加入隊伍脫離隊伍學會招式")) all += *engine;
  // The battle's labels, tooltips and messages, and the names and texts of
  // the tables it shows.
  if (auto battle = content::Utf8ToBig5("體力內力消耗天仙命法力防敏時得到我方全體陣亡戰鬥結束等級上升為經驗逃跑失敗"))
    all += *battle;
  // The title's buttons and the closing credits.
  if (auto title = content::Utf8ToBig5("開新遊戲載入遊戲離開遊戲")) all += *title;
  // These parts hand over their own strings, already in Big5.
  all += CreditsBig5Texts();
  all += TableBig5Texts();
  all += StoryBig5Texts();
  all += TalkBig5Texts();
  return all;
}

// The first field of each entry is the name's byte length halved, its count of two-byte Big5
// characters: a four-character name is 8 bytes, so 4.
std::vector<content::StageNameEntry> DemoStageNames() {
  // The label of each of the demo's maps.
  std::vector<content::StageNameEntry> names;
  for (auto [map, utf8] : {std::pair{kVillageMap, kVillageName}, {kForestMap, kForestName}, {kHallMap, kHallName}, {kFortMap, kFortName}}) {
    // A failed conversion becomes an empty name with a count of 0.
    const std::string name = content::Utf8ToBig5(utf8).value_or("");
    names.push_back({static_cast<u8>(name.size() / 2), static_cast<u16>(map), name});
  }
  return names;
}

void MakeDemo(const std::filesystem::path& out, const DemoOptions& options) {
  // Creates out and any missing parents before the jobs run, since the movie jobs write into it
  // directly.
  std::filesystem::create_directories(out);

  // Everything is drawn first, the pieces side by side (each job fills only
  // its own result; the longest go first), then written in a fixed order.
  MapFiles village, forest, hall, fort;
  VillagePeopleFiles people, forestPeople, hallPeople, fortPeople;
  content::Bytes villageEvents, forestEvents, hallEvents, fortEvents;
  WorldCursorFiles cursor;
  content::Bytes peopleTable, objectTable, moveTable;
  InterfaceFiles interface;
  content::ImageSetFiles bar;
  std::vector<EffectSetArt> effects;
  StoryFiles story;
  FontOptions fontOptions;
  // Unless allGlyphs is set, the fonts carry only the characters found in DemoBig5Texts.
  if (!options.allGlyphs) fontOptions.onlyBig5 = DemoBig5Texts();
  const FontMaker fontMaker(fontOptions);
  // Holds one pair of font files per printer. It is sized here so that each printer job fills only
  // its own slot.
  std::vector<std::array<FontFile, 2>> fonts(fontMaker.Printers());
  const auto& shapes = CharacterShapes();
  // Sized to the shape list up front, so job i writes characters[i] without resizing a vector that
  // other jobs share.
  std::vector<CharacterFiles> characters(shapes.size());
  FontFile battleFont;
  std::vector<DataFile> battleFiles, battlePanel, hitSparks, portraits, battleEffects;
  const std::vector<u32> battleSets = BattleSpriteSets();
  std::vector<std::vector<DataFile>> fighters(battleSets.size());
  std::vector<std::vector<DataFile>> backgrounds(3);
  std::vector<DataFile> menus, menuPortraits;
  std::vector<DataFile> effectSounds, shopButtons, titleButtons;
  DataFile titleBackground;
  const std::vector<u32> tracks = MusicTracks();
  std::vector<DataFile> music(tracks.size());

  // Every job captures these locals by reference, so no two jobs may write the same one. Indexed
  // jobs copy their index, so each writes only its own slot.
  std::vector<std::function<void()>> jobs;
  // A map's events and people are built in the same job as the map, after it, because both take
  // the finished map or its cells.
  jobs.push_back([&] {
    village = BuildVillage();
    villageEvents = AddVillageEvents(village);
    people = BuildVillagePeople(village.cells);
  });
  jobs.push_back([&] {
    forest = BuildForestPath();
    forestEvents = AddForestEvents(forest);
    forestPeople = BuildForestPeople(forest.cells);
  });
  jobs.push_back([&] {
    hall = BuildHall();
    hallEvents = AddHallEvents(hall);
    hallPeople = BuildHallPeople(hall.cells);
  });
  jobs.push_back([&] {
    fort = BuildFort();
    fortEvents = AddFortEvents(fort);
    fortPeople = BuildFortPeople(fort.cells);
  });
  jobs.push_back([&] { menus = BuildMenuArt(); });
  // music already has one slot per track, so each job assigns music[i] in place.
  for (std::size_t i = 0; i < tracks.size(); ++i) jobs.push_back([&, i] { music[i] = BuildMusicTrack(tracks[i]); });
  jobs.push_back([&] { effectSounds = BuildSoundEffects(); });
  jobs.push_back([&] { shopButtons = BuildShopButtons(); });
  jobs.push_back([&] { titleBackground = BuildTitleBackground(); });
  jobs.push_back([&] { titleButtons = BuildTitleButtons(); });
  // The movies are encoded straight into their files, each its own.
  for (std::size_t i = 0; i < DemoMovies().size(); ++i) jobs.push_back([&, i] { WriteDemoMovie(out, i); });
  // b is a u8 compared against backgrounds.size(), which is 3, so it queues backgrounds 0, 1 and
  // 2.
  for (u8 b = 0; b < backgrounds.size(); ++b) jobs.push_back([&, b] { backgrounds[b] = BuildBattleBackground(b); });
  // Queues printers from the last index down to 0. `p-- > 0` tests before it decrements, so with 3
  // printers it yields 2, 1, 0 and stops without the unsigned index wrapping.
  for (std::size_t p = fonts.size(); p-- > 0;) jobs.push_back([&, p] { fonts[p] = fontMaker.Printer(p); });
  jobs.push_back([&] { battleFont = fontMaker.BattleFont(); });
  for (std::size_t i = 0; i < battleSets.size(); ++i) jobs.push_back([&, i] { fighters[i] = BuildFighterSet(battleSets[i]); });
  jobs.push_back([&] {
    battlePanel = BuildBattlePanel();
    hitSparks = BuildHitSparks();
    portraits = BuildBattlePortraits();
  });
  for (std::size_t i = 0; i < shapes.size(); ++i) jobs.push_back([&, i] { characters[i] = BuildCharacter(shapes[i]); });
  jobs.push_back([&] { menuPortraits = BuildMenuPortraits(); });
  jobs.push_back([&] { battleEffects = BuildBattleEffects(); });
  jobs.push_back([&] { effects = BuildEffectSets(); });
  jobs.push_back([&] { story = BuildStory(); });
  // These lighter builds share one job and run one after another inside it.
  jobs.push_back([&] {
    cursor = BuildWorldCursor();
    peopleTable = BuildPeople();
    objectTable = BuildObjects();
    moveTable = BuildMoves();
    interface = BuildInterfaceArt();
    bar = BuildLoadingBarFrame();
  });
  // The writes below read every result, so they rely on RunJobs returning only once all the jobs
  // are done.
  RunJobs(jobs);

  // Maps are written in a fixed order. Where two maps share a tile set, the fort's files are the
  // ones left on disk.
  WriteMap(out, kVillageMap, village);
  // "Map\StyNNNNN", "Map\TlkNNNNN" and "Map\EvnNNNNN" go beside the map
  // files in "map": the game matches names without regard to case.
  const auto mapDir = (out / content::GamePath(MapFileName(kVillageMap, "mi"))).parent_path();
  // Only the file name part of each game path is kept and placed under mapDir.
  content::WriteFileBytes(mapDir / content::GamePath(PeopleFileName(kVillageMap)).filename(), people.people);
  content::WriteFileBytes(mapDir / content::GamePath(TalkFileName(kVillageMap)).filename(), people.talk);
  content::WriteFileBytes(mapDir / content::GamePath(EventFileName(kVillageMap)).filename(), villageEvents);
  WriteMap(out, kForestMap, forest);
  content::WriteFileBytes(mapDir / content::GamePath(EventFileName(kForestMap)).filename(), forestEvents);
  content::WriteFileBytes(mapDir / content::GamePath(PeopleFileName(kForestMap)).filename(), forestPeople.people);
  content::WriteFileBytes(mapDir / content::GamePath(TalkFileName(kForestMap)).filename(), forestPeople.talk);
  WriteMap(out, kHallMap, hall);
  content::WriteFileBytes(mapDir / content::GamePath(EventFileName(kHallMap)).filename(), hallEvents);
  content::WriteFileBytes(mapDir / content::GamePath(PeopleFileName(kHallMap)).filename(), hallPeople.people);
  content::WriteFileBytes(mapDir / content::GamePath(TalkFileName(kHallMap)).filename(), hallPeople.talk);
  WriteMap(out, kFortMap, fort);
  content::WriteFileBytes(mapDir / content::GamePath(EventFileName(kFortMap)).filename(), fortEvents);
  content::WriteFileBytes(mapDir / content::GamePath(PeopleFileName(kFortMap)).filename(), fortPeople.people);
  content::WriteFileBytes(mapDir / content::GamePath(TalkFileName(kFortMap)).filename(), fortPeople.talk);
  // The map folder is one folder whatever the case the game names it in.
  content::WriteFileText(out / "map" / "stageName.lst", content::EncodeStageNames(DemoStageNames()));
  // The cursor's image set and its animation list of frame counts go to their fixed paths.
  content::WriteFileBytes(out / kCursorImagesPath, cursor.images);
  content::WriteFileText(out / kCursorAnimationsPath, cursor.animations);
  content::WriteFileBytes(out / kPeopleTablePath, peopleTable);
  content::WriteFileBytes(out / kObjectTablePath, objectTable);
  content::WriteFileBytes(out / kMoveTablePath, moveTable);
  content::WriteFileBytes(out / kFrameTilesPath, interface.frameTiles);
  content::WriteFileBytes(out / kIconsPath, interface.icons);
  content::WriteFileBytes(out / kInterfaceCursorPath, interface.cursor);
  // A DataFile path is already relative to out, so it is joined without GamePath.
  for (const DataFile& f : menus) content::WriteFileBytes(out / f.path, f.bytes);
  for (const DataFile& f : menuPortraits) content::WriteFileBytes(out / f.path, f.bytes);
  for (const auto& printer : fonts)
    for (const FontFile& font : printer) content::WriteFileBytes(out / content::GamePath(font.name), font.bytes);
  // Lang.str is encoded from the same LangLines that DemoBig5Texts feeds to the fonts.
  content::WriteFileText(out / content::GamePath("Languages\\Lang.str"), content::EncodeLangStr(LangLines()));
  content::WriteFileBytes(out / kLoadingBarTablePath, bar.table);
  content::WriteFileBytes(out / kLoadingBarDataPath, bar.data);
  for (const EffectSetArt& e : effects) {
    content::WriteFileBytes(out / e.tablePath, e.files.table);
    content::WriteFileBytes(out / e.dataPath, e.files.data);
  }
  // Each script goes to the file named by its number.
  for (const auto& [number, bytes] : story.scripts) content::WriteFileBytes(out / content::GamePath(ScriptFileName(number)), bytes);
  content::WriteFileText(out / content::GamePath("GW\\MP\\L1"), story.pictureList);
  // Story pictures are numbered from 1: story.pictures[0] is written to StoryPictureFileName(1).
  for (std::size_t line = 0; line < story.pictures.size(); ++line)
    content::WriteFileBytes(out / content::GamePath(StoryPictureFileName(static_cast<u32>(line + 1))), story.pictures[line]);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const CharacterFiles& files = characters[i];
    char number[8];
    // %05u pads the number to five digits, so shape 7 gives cwt00007, cwd00007 and ani00007. The
    // buffer holds eight bytes including the terminator, and snprintf cuts off anything longer.
    std::snprintf(number, sizeof number, "%05u", shapes[i]);
    content::WriteFileBytes(out / "Chr" / (std::string("cwt") + number), files.images.table);
    content::WriteFileBytes(out / "Chr" / (std::string("cwd") + number), files.images.data);
    content::WriteFileText(out / "Chr" / (std::string("ani") + number), files.animations);
  }
  // Talk art and say files are built here on the calling thread, not in a job, and are written as
  // they come.
  for (const TalkArt& t : BuildTalkArt()) content::WriteFileBytes(out / t.path, t.bytes);
  for (const TalkArt& t : BuildSayFiles()) content::WriteFileBytes(out / t.path, t.bytes);

  // The battle's files, all under GW.
  content::WriteFileBytes(out / content::GamePath(battleFont.name), battleFont.bytes);
  // The battle background list is built here and written as a single file.
  content::WriteFileBytes(out / "GW" / "BK" / "AAAA", BuildBackgroundList());
  // A helper that writes each DataFile under out at its own relative path.
  auto write = [&](const std::vector<DataFile>& files) {
    for (const DataFile& f : files) content::WriteFileBytes(out / f.path, f.bytes);
  };
  for (const auto& b : backgrounds) write(b);
  write(battlePanel);
  write(hitSparks);
  for (const auto& f : fighters) write(f);
  write(portraits);
  write(battleEffects);

  write(shopButtons);
  // The title and the ending's credits.
  write({titleBackground});
  write(titleButtons);
  write({BuildCredits()});
  // The sounds, under Sndx.
  write(effectSounds);
  // Music is written last, in track order.
  write(music);
}

}  // namespace velqara::demo
