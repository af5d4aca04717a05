#pragma once
// The demo game: everything `velqara-tool make-demo` writes, made from the
// sources in this folder and procedural art.
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "content/button_files.h"
#include "content/images.h"
#include "content/map_files.h"
#include "content/movie_files.h"
#include "content/stage_names.h"
#include "core/types.h"

namespace velqara::demo {

// The first map: a village by the water.
inline constexpr u32 kVillageMap = 110;
inline constexpr u32 kVillageTileSet = 110;
inline constexpr u32 kVillageEntry = 10;  // the village square
inline constexpr u8 kVillageMusic = 2;
inline constexpr const char* kVillageName = "青石村";  // "Bluestone Village"

// The files of one map, ready to write.
struct MapFiles {
  content::MapHeader header;
  std::vector<content::TileAnimRecord> anims;
  content::MapCells cells;
  content::ImageSetFiles tiles;
};
MapFiles BuildVillage();
// The stage-name list's records (Map\stageName.lst): each demo map's label.
std::vector<content::StageNameEntry> DemoStageNames();

// The village's people (Map\Sty00110) and what they say (Map\Tlk00110):
// three villagers strolling in their boxes and a hostile bandit.
inline constexpr u8 kAuntieWangShape = 60;
inline constexpr u8 kFishermanLiShape = 61;
inline constexpr u8 kShunziShape = 62;
inline constexpr u8 kBanditShape = 130;
inline constexpr u8 kWoodcutterShape = 65;  // the pine wood's old woodcutter, firewood on his back
inline constexpr u32 kHeardOfBanditFlag = 101;  // set by Auntie Wang's first talk
struct VillagePeopleFiles {
  content::Bytes people;
  content::Bytes talk;
};
// Throws std::logic_error if someone would start on a blocked cell of
// `cells` (the village's).
VillagePeopleFiles BuildVillagePeople(const content::MapCells& cells);
// The pine wood's one person, an old woodcutter strolling in the clearing
// (Map\Sty00111, Map\Tlk00111).
VillagePeopleFiles BuildForestPeople(const content::MapCells& cells);
// The elder's hall's people (the elder and, once she is home, 小蝶) and the
// fort's (the gatekeeper, two guards, 小蝶 in her cage and the chief).
VillagePeopleFiles BuildHallPeople(const content::MapCells& cells);
VillagePeopleFiles BuildFortPeople(const content::MapCells& cells);
// The second map: a path through pine woods to a pond, joined to the
// village's west road by map exits. Entry point 1 is where the path comes in
// at the east edge, the others are in the clearing.
inline constexpr u32 kForestMap = 111;
inline constexpr u32 kForestTileSet = 111;
inline constexpr u8 kForestMusic = 3;
inline constexpr const char* kForestName = "松林小徑";  // "Pine Wood Path"
inline constexpr u32 kForestEastEntry = 1;
inline constexpr int kForestEastX = 270, kForestEastY = 261;
inline constexpr int kForestClearingX = 259, kForestClearingY = 258;  // by the pond
MapFiles BuildForestPath();

// The map events (Map\EvnNNNNN): each call marks the map's event cells and
// entry points and answers its event file. The village's west road ends in
// an exit to the wood's entry 1 (event 0); the wood's path leads back to the
// village's entry 2 (event 0), and a cell by the pond gives two objects the
// first time it is stepped on (event 1, guarded by a story flag).
inline constexpr u32 kVillageWestEntry = 2;
inline constexpr int kVillageWestX = 238, kVillageWestY = 256;
inline constexpr int kVillageWestExitX = 236;
inline constexpr int kForestEastExitX = 273;
inline constexpr int kForestFindX = 256, kForestFindY = 257;
inline constexpr std::array<u8, 2> kForestFindObjects = {1, 3};  // 金創藥, 清心散
inline constexpr u32 kForestFindFlag = 102;
// The story's flags. The opening sets kCompanionMeetsFlag, and the
// village's event 1 (automatic) then has the companion join the party once;
// at its end it sets kOpeningDoneFlag, and event 2 starts script 3 once;
// stepping onto the band of path cells at the wood clearing's east edge
// (event 2) sets kWoodAmbushFlag, and event 3 (automatic) then starts the
// ambush, script 2, once.
inline constexpr u32 kCompanionSlot = 1;
inline constexpr u32 kCompanionMeetsFlag = 103;
inline constexpr u32 kCompanionJoinedFlag = 104;
inline constexpr u32 kWoodAmbushFlag = 105;
inline constexpr u32 kWoodAmbushSeenFlag = 106;
inline constexpr u32 kOpeningDoneFlag = 107;
inline constexpr u32 kOpeningSeenFlag = 108;
// Set when the village's bandit has been beaten and has left the map.
inline constexpr u32 kBanditDefeatedFlag = 109;
inline constexpr u32 kAmbushScript = 2;
inline constexpr u32 kAfterOpeningScript = 3;
inline constexpr int kAmbushBandX = 265;  // the band: x 264..265, y 255..260
content::Bytes AddVillageEvents(MapFiles& village);
content::Bytes AddForestEvents(MapFiles& forest);

// The second act's maps (places.h has their numbers): the elder's hall, an
// inside reached through the door of the biggest house behind the square,
// and the Black Wind band's fort up a ravine north of the pine wood. Their
// event files hold the exits; the village's door (its event 7) leads into
// the hall, and the wood's north track (its event 4) up to the fort.
MapFiles BuildHall();
MapFiles BuildFort();
content::Bytes AddHallEvents(MapFiles& hall);
content::Bytes AddFortEvents(MapFiles& fort);

// The world cursor: a single-file image set of the frames of its shapes,
// one shape after another, and the animation list giving each shape's frame
// count (two comment lines, then one count a line). Every picture draws
// with its top-left pixel, the pointer's tip, at the mouse.
inline constexpr u32 kCursorShapes = 9;
inline constexpr const char* kCursorImagesPath = "Misc/Curd00002";
inline constexpr const char* kCursorAnimationsPath = "Misc/CAni02";
struct WorldCursorFiles {
  content::Bytes images;
  std::string animations;
};
WorldCursorFiles BuildWorldCursor();

// The interface's pictures: the nine 18 x 18 coverage tiles of the framed
// highlight (an indexed file), the icon table (0 a manual of moves on its
// slot, 1 a medicine gourd, 2 a jade pendant, 3 a sword) and the menus'
// mouse cursor, a run bitmap with the arrow's tip at its top-left pixel.
inline constexpr const char* kFrameTilesPath = "Forms/0000.bin";
inline constexpr const char* kIconsPath = "Forms/Icons.bin";
inline constexpr const char* kInterfaceCursorPath = "Forms/Cursor.rle";
struct InterfaceFiles {
  content::Bytes frameTiles;
  content::Bytes icons;
  content::Bytes cursor;
};
InterfaceFiles BuildInterfaceArt();

// The battle's files, each by its path below the data directory (with
// '/'), as the battle reads them under GW.
struct DataFile {
  std::string path;
  content::Bytes bytes;
};
// The background list "GW\BK\AAAA": the village fights on background 0
// (a green before the houses), the wood on 1 (a clearing among pines, with
// a foreground of ferns drawn over the fighters, "GW\BK\001M"), the fort
// on 2 (kFortBackground: the yard before its palisade).
inline constexpr u8 kVillageBackground = 0;
inline constexpr u8 kForestBackground = 1;
content::Bytes BuildBackgroundList();
// "GW\BK\NNN_" (1280 x 500, 24-bit TGA) and the wood's "GW\BK\001M".
std::vector<DataFile> BuildBattleBackground(u8 background);
// The command panel and its pieces: "GW\GROUND.MZP" (the panel picture,
// 640 x 156, drawn at (0, 324); clear above its frame and in the hole the
// overview of the field shows through), "GW\Many.tab"/".dat" (the five
// card faces, the object and escape buttons plain and lit, the selection
// marker, then the 23 frames of the glow round a card in use),
// "GW\Number1" (card values) and "GW\Number2" (damage) .tab/.dat, and the
// battle's mouse pointer "GW\MOUSE\MOUSE.TAB"/".DAT" (four frames).
std::vector<DataFile> BuildBattlePanel();
std::vector<DataFile> BuildBattleCursor();  // the two "GW\MOUSE" files
// The effect animations "GW\EFFECT\EFFTABNN" and "EFFDATNN": the chief's
// black whirlwind (kChiefEffect of places.h).
std::vector<DataFile> BuildBattleEffects();
// Hit sparks "GW\H\HITBNNN" and "...T": 0 a flash, 1 and 2 the bursts
// where a blow lands, 3 and 4 the embers that fly off it.
inline constexpr u32 kHitSparkSets = 5;
std::vector<DataFile> BuildHitSparks();
// The fighters' sprite sets, the files of poses 00..03 of each: the
// party's under GW\RP (21, and 20 alike, the hero; 80 the companion in
// light robes; 40, and 41 alike, the master of the fist) and the
// opponents' under GW\RE (130 the bandit with his sabre, 131 the chief
// with his great sabre, 132 the fort's guard with his spear). Each stands
// on guard breathing (pose 0), recoils from a blow (1) and strikes two ways
// (2, 3); the chief sweeps his sabre across (2) and leaps to bring it down
// on the ground (3), which shakes under it.
std::vector<u32> BattleSpriteSets();  // the sets drawn: 21, 80, 40, 130, 131, 132
// The files of a set drawn and of the set that shows the same.
std::vector<DataFile> BuildFighterSet(u32 setNumber);
// Portraits "GW\Photo\NNN.MZP" (70 x 60) of the hero, his companions, the
// bandit, the chief and the fort's guard, the stand-ins 250..254, and the
// list "GW\Photo\Plist".
std::vector<DataFile> BuildBattlePortraits();

// The menus' pictures under Forms: the main menu (Form00.bin), the status
// screen for the leader alone and with the companion (Form01A.bin,
// Form01B.bin) and its element-bar marker (0001.bin), the items screen
// (Form02.bin) with its category tabs 1..4 current (T01.bin .. T04.bin), the
// save and load screen (Form03.bin), the settings (Form04.bin), the object
// actions and the confirmation (Form05.bin, Form06.bin), and the object
// list's scroll thumb and buttons (1000.rle, 1001u/v.rle, 1002u/v.rle).
std::vector<DataFile> BuildMenuArt();
// The party's pictures by faceId 1..5: the status screen's portraits
// "Forms\HNN.bin" (.rap, 158 x 192) and the items screen's strips
// "Forms\SNN.bin" (120 x 72).
std::vector<DataFile> BuildMenuPortraits();

// The sounds (sound_effects.cpp, music.cpp). The eighteen effects in slot
// order, "Sndx\Click.pak" .. "Sndx\fig08.pak": 22050 Hz, 16-bit mono.
inline constexpr std::size_t kSoundEffectCount = 18;
std::vector<DataFile> BuildSoundEffects();
// The music "Sndx\MuNN.trk": the title's theme (1), the village's tune,
// the pine wood's air, the elder's hall's qin and the fort's menace (4, 5:
// places.h) and the two battle pieces the battle chooses between (9, 10);
// 22050 Hz, 16-bit stereo, each a loop whose end runs on into its
// beginning.
inline constexpr u32 kTitleMusic = 1;
inline constexpr std::array<u32, 2> kBattleMusic = {9, 10};
std::vector<u32> MusicTracks();
DataFile BuildMusicTrack(u32 track);

// The shop's small buttons (button_art.cpp): "ui\btdNNNNN" and
// "ui\aniNNNNN" for each of files 6 and 7 (up one line, up ten: a single
// and a double chevron), 8 and 9 (down) and 10 (a round knob for closing
// and paying); 18 x 18, eight frames at rest, two pressed, six glowing
// under the mouse.
inline constexpr std::array<u32, 5> kShopButtonFiles = {6, 7, 8, 9, 10};
// The two files of picture button `number`: its pictures, state 0's
// frames first, then state 1's and state 2's, each drawn by `draw(state,
// frame)`, and its animation list.
std::vector<DataFile> ButtonFileSet(u32 number, const std::array<u8, content::kButtonStates>& stateFrames,
                                    const std::function<content::ButtonPicture(int state, int frame)>& draw);
std::vector<DataFile> BuildShopButtons();

// The game's name, on the title and in the logo movie.
inline constexpr const char* kGameName = "江湖行";

// The title (title_art.cpp): its background "Misc\desk001" (a 640 x 480
// 24-bit TGA), its buttons "ui\btdNNNNN" and "ui\aniNNNNN" of files 1, 2
// and 3 (new game, load, quit: lacquered tablets of 120 x 50 drawn by their
// top-left, eight frames at rest, four of the second look, six glowing
// under the mouse) and the closing credits "Misc\Thanks.lst" (Big5, one
// line each, centred on the screen from where the ending prints them).
inline constexpr std::array<u32, 3> kTitleButtonFiles = {1, 2, 3};
// A credits line with its line end fits the 49 characters the ending reads
// a line in; the title returns when the 80th line has scrolled away, so the
// credits hold no more.
inline constexpr std::size_t kCreditsLineBytes = 48;
inline constexpr std::size_t kCreditsShownLines = 80;
DataFile BuildTitleBackground();
std::vector<DataFile> BuildTitleButtons();
std::vector<std::string> CreditsLines();  // in Big5, without line ends
DataFile BuildCredits();
std::string CreditsBig5Texts();

// The movies (movies.cpp): MPEG-1 pictures of 320 x 240 at 25 frames a
// second with MPEG layer II sound, in the order the game plays them: the
// studio's ident, the game's logo and the opening (before the title), then
// the ending. Each fades in from black and out to black.
struct DemoMovie {
  const char* path;  // below the data directory
  float seconds;
};
inline constexpr u32 kMovieSoundRate = 44100;
const std::array<DemoMovie, 4>& DemoMovies();
// The movie's pictures and sound, ready for content::WriteMovie.
content::MovieSpec BuildMovie(std::size_t which);
// Writes movie `which` below `out`; throws std::runtime_error when it
// cannot.
void WriteDemoMovie(const std::filesystem::path& out, std::size_t which);
// A movie's sound track (music.cpp), made of the same instruments as the
// music: interleaved 16-bit stereo at kMovieSoundRate, `seconds` long.
std::vector<i16> MovieSoundTrack(std::size_t which, float seconds);

struct DemoOptions {
  // false: the fonts hold only the glyphs of the demo's own Big5 texts
  // (DemoBig5Texts), which is much quicker to draw (tests).
  bool allGlyphs = true;
};

// Every Big5 text the demo's data and the engine's own messages show.
std::string DemoBig5Texts();

// Writes the data directory below `out` (made when missing), in the game's
// folder layout: map\wrdNNNNN.{mi,ani,map}, puzzle\ZtabNNNN and ZdatNNNN,
// Misc\Curd00002 and Misc\CAni02, Misc\LdBar.tbl and .dat, Chr\cwd, cwt and
// ani of every shape, the three tables under Tables, Forms\0000.bin,
// Forms\Icons.bin, Forms\Cursor.rle, the ten fonts and Lang.str under
// Languages, the title's background, buttons and credits, and the movies
// under Anpg. Throws std::runtime_error when a file cannot be written or no
// outline font is found to draw the fonts from.
void MakeDemo(const std::filesystem::path& out, const DemoOptions& options = {});
// The people: one image set and one animation list per shape ("Chr\cwdNNNNN",
// "Chr\cwtNNNNN", "Chr\aniNNNNN"). Shapes 2, 3 and 4 are the hero and his
// two companions; 60, 61 and 62 the villagers Auntie Wang (an old woman with
// a cane), Fisherman Li (a bamboo hat, a rod) and Shunzi (a small boy); 63
// the village elder, 64 his granddaughter Xiaodie, 65 the woodcutter; 130 a
// bandit, 131 the bandits' chief, 132 a guard of their fort. Each facing (0 up the screen, then clockwise) holds
// the frames of the five actions one after another: standing (a slow
// breath), walking, running, a greeting and a strike.
inline constexpr std::size_t kCharacterShapeCount = 12;
const std::array<u32, kCharacterShapeCount>& CharacterShapes();
// The animation list's six values: pictures per facing, then the frames of
// actions 0..4.
std::array<u8, 6> CharacterActionFrames();
// One rendered frame: palette indices (the shadow at the top four indices)
// on a canvas with the feet at (feetX, feetY).
struct CharacterFrame {
  content::IndexedImage image;
  i32 feetX = 0;
  i32 feetY = 0;
  content::Palette555 palette{};
};
CharacterFrame RenderCharacterFrame(u32 shape, int facing, int action, int frame);
// A character's feet stand this far right of and below its map pixel. The
// world draws a character 16 pixels below the anchor of its cell's tile,
// and the demo's tiles put the anchor at the top left of the diamond's box:
// the map pixel is the diamond's left corner and its middle lies 32 to the
// right.
inline constexpr i32 kFeetFromPixelX = 32;
inline constexpr i32 kFeetFromPixelY = 0;
struct CharacterFiles {
  content::ImageSetFiles images;  // table "Chr\cwt", data "Chr\cwd"
  std::string animations;         // "Chr\ani"
};
// Every picture is cropped to what it draws, except the first (facing 0,
// standing), whose offsets and size are the character's clickable box: it
// spans the cell's width and keeps its reference point inside it.
CharacterFiles BuildCharacter(u32 shape);

// The loading bar's frame: an image set of one compact picture, drawn by its
// top-left corner at (x - 3, y - 3) for a bar of up to 150 x 20 at (x, y).
inline constexpr const char* kLoadingBarTablePath = "Misc/LdBar.tbl";
inline constexpr const char* kLoadingBarDataPath = "Misc/LdBar.dat";
inline constexpr int kLoadingBarFrameWidth = 156;
inline constexpr int kLoadingBarFrameHeight = 26;
content::ImageSetFiles BuildLoadingBarFrame();

// The world effects' sets under Misc, each a table and a data file, in this
// order: the shadow ring (ShadowT.dc, ShadowD.dc; 27 frames, cycling), the
// arrival's rotating light (RotLight.tbl, .dat; 17, played once) and
// rotating figure (RotRole.tbl, .dat; 17, cycling), the bomb (Bomb.tab, .dat;
// 25), blood (Blood.tab, .dat; 31, the last one where it rests), the show's
// puff of smoke (Show.tab, .dat; 20, drawn opaque over a shadow) and the big
// bomb (BigBomb.tab, Bigbomb.dat; 20).
inline constexpr int kEffectShadowFrames = 27;
inline constexpr int kEffectArrivalFrames = 17;
inline constexpr int kEffectBombFrames = 25;
inline constexpr int kEffectBloodFrames = 30;  // pictures 0..30
inline constexpr int kEffectShowFrames = 20;
struct EffectSetArt {
  const char* tablePath;
  const char* dataPath;
  content::ImageSetFiles files;
};
std::vector<EffectSetArt> BuildEffectSets();

// The story (story.cpp; its numbers and the story in short in story.h): the
// scripts by number (1 the opening scene of a new game, 2 the ambush in the
// wood, 3 the return to the square after the opening, 4 .. 11 the second
// act's scenes), the picture list "GW\MP\L1" and its
// pictures in line order (line 1: picture kWantedNotice, a wanted notice
// for the bandit on a hanging scroll).
inline constexpr u32 kWantedNotice = 1;
struct StoryFiles {
  std::vector<std::pair<u32, content::Bytes>> scripts;
  std::string pictureList;
  std::vector<content::Bytes> pictures;
};
StoryFiles BuildStory();
// The scripts' captions, in Big5.
std::string StoryBig5Texts();
// The talk's pictures: a portrait for everyone who speaks ("Root\NNN.rap":
// 2 the hero, 3 and 4 his companions, 60 Auntie Wang, 61 Fisherman Li, 62
// Shunzi, 63 the woodcutter, 64 the village elder, 65 Xiaodie, 130 the
// bandit, 131 the bandits' chief, 132 a guard of their fort, 107 the
// stand-in for a portrait that is missing) and the two talk frames
// ("Misc\Tlk001.rap" with the portrait on the left, "Misc\Tlk002.rap" on
// the right). Portraits below 54 stand on the left of the talk, the others on
// the right. The numbers of the second act's people are in places.h.
inline constexpr std::array<u32, 13> kPortraitNumbers = {2, 3, 4, 60, 61, 62, 63, 64, 65, 107, 130, 131, 132};
inline constexpr u32 kWoodcutterPortrait = 63;
struct TalkArt {
  std::string path;  // below the data directory, with '/'
  content::Bytes bytes;
};
std::vector<TalkArt> BuildTalkArt();
// The story's Say files: "ReHearse\Say.001", the opening scene's talk
// between the hero (left) and Auntie Wang (right).
inline constexpr u32 kOpeningSay = 1;
std::vector<TalkArt> BuildSayFiles();
// The Big5 texts of the Say files.
std::string SayBig5Texts();
// Fisherman Li gives the hero a medicine the first time they talk.
inline constexpr u32 kLiGiftFlag = 110;
// Shunzi gives the hero the bronze key (kBronzeKey of tables.h) once; used
// at the old crates east of the square (an item-use point, the village's
// event 3), it opens them and an old manual there teaches the hero a sword
// form (event 4, automatic).
inline constexpr u32 kShunziKeyFlag = 111;
inline constexpr u32 kCratesOpenedFlag = 112;
inline constexpr u32 kCratesManualFlag = 113;
inline constexpr int kCratesX = 261, kCratesY = 252;
inline constexpr u16 kCratesMove = 12;  // 追風劍
// The peddler's stall by the west road, beside the square (a prop on cell
// kStallX, kStallY), and the shop: stepping on the cell in front of it (the
// village's event 5) opens the shop with kShopObjects. A purse of money
// lies at the road's edge between the square and the stall (event 6, found
// once).
inline constexpr int kStallX = 251, kStallY = 254;
inline constexpr int kShopX = 250, kShopY = 254;
inline constexpr int kPurseX = 252, kPurseY = 255;
inline constexpr u32 kPurseMoney = 200;
inline constexpr u32 kPurseFoundFlag = 114;
// Every Big5 text the talks show (the people's talk files and the Say files).
std::string TalkBig5Texts();
// The talk text of a form written as the toolkit's text form (UTF-8, marks
// as written); throws std::invalid_argument when it has no Big5 form.
content::Bytes TalkText(const char* form);
// A talk's form that begins in white: the talk keeps the colour the last
// talk left, so every talk of the demo sets its own.
std::string Plain(const char* form);


}  // namespace velqara::demo
