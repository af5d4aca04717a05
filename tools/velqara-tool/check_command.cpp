/*
 * Checks a whole game data directory the way the game would use it and collects each problem and
 * note once, as a line of text. Checker::Run first checks the files every game reads, then walks
 * from a new game's map and script through map exits, events, scripts and map changes. Along the
 * way it gathers the shapes, fighters, battle maps, music and flags it meets, and the checks after
 * the walk judge these. CheckDataDirectory points the global data path at the directory for the
 * run and restores it afterwards. CheckCommand parses the arguments, prints the report and turns
 * it into an exit status.
 */
#include "velqara-tool/check_command.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "battle/battle_effects.h"
#include "battle/battle_files.h"
#include "battle/battle_setup.h"
#include "content/big5.h"
#include "content/files.h"
#include "core/data_path.h"
#include "core/numbered_file.h"
#include "game/game_state.h"
#include "gfx/image_formats.h"
#include "media/movie.h"
#include "media/sound.h"
#include "story/dialogue.h"
#include "story/interpreter.h"
#include "story/script_file.h"
#include "story/story_picture.h"
#include "ui/base/file_services.h"
#include "ui/base/interface.h"
#include "ui/data/fonts.h"
#include "ui/data/lang_str.h"
#include "ui/data/tables.h"
#include "velqara-tool/battle_commands.h"
#include "velqara-tool/check_files.h"
#include "velqara-tool/exit_status.h"
#include "world/character_images.h"
#include "world/characters.h"
#include "world/effects.h"
#include "world/map.h"
#include "world/map_events.h"
#include "world/map_people.h"
#include "world/story_flags.h"

namespace velqara::tool {
namespace {

namespace fs = std::filesystem;

// What the game uses beyond what its files say.
constexpr u32 kLastLangLine = 40;           // the menus' words run to line 40 of Lang.str
constexpr u32 kSingleByteGlyphs = 95;       // characters 32..126
constexpr u32 kWorldCursorShapes = 7;       // 0 pointer .. 6 item-use point
constexpr u32 kWorldCursorLines = 18;       // the lines of Misc\CAni02 the pointer reads
constexpr u32 kHitSparkSets = 5;            // the bursts use sets 1, 2, the embers 3, 4
constexpr u32 kBattleDigits = 10;
constexpr u32 kBattleIcons = 33;
constexpr u32 kBattleCursorPictures = 4;
constexpr u32 kFirstStandIn = 250, kStandIns = 5;
// Byte limits NeedUpTo applies to the battle's portraits and to its command panel.
constexpr u32 kPortraitLimit = 60000, kGroundPanelLimit = 102400;
constexpr u32 kTitleMusic = 1;
constexpr u32 kBattleMusic[] = {9, 10};
constexpr u32 kTitleButtons[] = {1, 2, 3};
constexpr u32 kShopButtons[] = {6, 7, 8, 9, 10};
// The People.dbc records read as the party: one for each party slot.
constexpr u32 kPartyMembers = kPartySlots;
// A talk trigger's textOffset with this value has no passage.
constexpr u32 kNoTalk = 0xFFFFFFFFu;

// A menu picture CheckInterface judges: its file, the kind and compression UiPictureProblem
// expects, and the words that say what it is for in a report.
struct InterfacePicture {
  const char* name;
  u32 kind;
  bool compressed;
  const char* what;
};
// Each entry is read through NeedInterface, so with --disc a file missing from the data directory
// is also looked for on the disc.
constexpr InterfacePicture kFormPictures[] = {
    {"Forms\\Form00.bin", kUiRunBitmapKind, true, "the game menu"},
    {"Forms\\Form01A.bin", kUiBitmapKind, true, "the status screen"},
    {"Forms\\Form01B.bin", kUiBitmapKind, true, "the status screen with a companion"},
    {"Forms\\0001.bin", kUiBitmapKind, false, "the status screen's marker"},
    {"Forms\\Form02.bin", kUiBitmapKind, true, "the items screen"},
    {"Forms\\1000.rle", kUiRunBitmapKind, false, "the items screen's scroll thumb"},
    {"Forms\\T01.bin", kUiBitmapKind, true, "an items screen tab"},
    {"Forms\\T02.bin", kUiBitmapKind, true, "an items screen tab"},
    {"Forms\\T03.bin", kUiBitmapKind, true, "an items screen tab"},
    {"Forms\\T04.bin", kUiBitmapKind, true, "an items screen tab"},
    {"Forms\\Form03.bin", kUiRunBitmapKind, true, "the save and load screen"},
    {"Forms\\Form04.bin", kUiRunBitmapKind, true, "the settings"},
    {"Forms\\Form05.bin", kUiBitmapKind, true, "the object actions"},
    {"Forms\\Form06.bin", kUiBitmapKind, true, "the confirmation"},
    {"Forms\\Cursor.rle", kUiRunBitmapKind, false, "the mouse pointer"},
    {"Forms\\1001u.rle", kUiRunBitmapKind, false, "the items screen's up button"},
    {"Forms\\1001v.rle", kUiRunBitmapKind, false, "the items screen's up button"},
    {"Forms\\1002u.rle", kUiRunBitmapKind, false, "the items screen's down button"},
    {"Forms\\1002v.rle", kUiRunBitmapKind, false, "the items screen's down button"},
};
constexpr const char* kTalkFrames[] = {"Misc\\Tlk001.rap", "Misc\\Tlk002.rap"};
constexpr const char* kOpeningMovies[] = {"Anpg\\Zovod.g_1", "Anpg\\Logo.g_1", "Anpg\\Pelk.g_1"};
constexpr const char* kEndingMovie = "Anpg\\End.g_1";

// The text is cut at 63 characters. "Forms\H%02u.bin" with 7 gives "Forms\H07.bin".
std::string FormatNumber(const char* format, u32 n) {
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Gives " (name)" ready to append to a description, or nothing for a record whose name is empty.
std::string NameOf(const PersonRecord& p) {
  const std::string name = content::Big5ToUtf8Lossy(FieldText(p.name));
  return name.empty() ? "" : " (" + name + ")";
}

// What the walk knows of one map; Checker::maps_ owns each one.
struct MapInfo {
  u32 number = 0;
  // Set only once the map's header has parsed; the checks that need the header skip a map without
  // it.
  bool exists = false;  // the header reads
  std::array<EntryPoint, kEntryPoints> entries{};
  u8 music = 0;
  // Filled by CheckPeople; until then, and when the file is missing, Person finds nobody past the
  // party slots.
  std::unique_ptr<PeopleFile> people;  // none without a people file
  std::vector<MapEvent> events;
  // The map's talk file, read only when some trigger has a passage in it.
  std::optional<std::vector<u8>> talk;
  // Set on the first visit, so CheckMap judges each map once however often it is reached.
  bool checked = false;
};

// Someone who can fight: a party member (its shape gives its sets through
// the story flags) or an opponent (its shape is its set).
struct Fighter {
  // Party members resolve to their fighter sets through PartySets; opponents use their shape
  // directly.
  bool party = false;
  u8 shape = 0;
  // The text each problem about this fighter starts with.
  std::string who;
};

// Meant for a single Run: the report is moved out at its end.
class Checker {
 public:
  explicit Checker(std::optional<fs::path> disc) : disc_(std::move(disc)) {}

  CheckReport Run() {
    CheckFonts();
    CheckLangStr();
    CheckTables();
    CheckInterface();
    CheckWorldFiles();
    CheckTitle();
    CheckSounds();
    CheckBattleFiles();
    CheckMovies();
    Reach();
    CheckParty();
    CheckShapes();
    CheckFighters();
    CheckBattleMaps();
    CheckMusic();
    CheckMoveEffects();
    CheckFlagsNeeded();
    return std::move(report_);
  }

 private:
  // ------------------------------------------------------------ findings
  // Some of the game's names double a separator ("Chr\\cwd00012"); a line
  // shows each name the way it is written.
  static std::string Shown(std::string line) {
    // Every run of two or more backslashes shrinks to one: the search restarts where a backslash
    // was erased, so three become two and then one.
    for (std::size_t at = line.find("\\\\"); at != std::string::npos; at = line.find("\\\\", at)) line.erase(at, 1);
    return line;
  }
  void Problem(const std::string& line) {
    // A line is kept only the first time its shown text appears. Notes use a "note: " key, so a
    // note and a problem with the same words are both kept.
    if (lines_.insert(Shown(line)).second) report_.problems.push_back(Shown(line));
  }
  void Note(const std::string& line) {
    if (lines_.insert("note: " + Shown(line)).second) report_.notes.push_back(Shown(line));
  }
  void FileProblemAt(const std::string& name, const FileProblem& problem) {
    // An empty FileProblem means the file passed, and nothing is reported.
    if (problem) Problem(name + ": " + *problem);
  }

  // ------------------------------------------------------------ files
  static bool Exists(std::string_view name) {
    // The name is resolved through the data path. The error_code overload makes a failing test
    // return false instead of throwing, and a folder does not count as a file.
    const auto p = datapath::ResolveData(name);
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
  }
  static std::optional<std::vector<u8>> Read(std::string_view name) {
    if (!Exists(name)) return std::nullopt;
    return ReadDataFile(name);
  }
  // True the first time a file is looked at.
  bool FirstLook(std::string_view name) { return looked_.insert(Lower(name)).second; }
  // A file the game reads: its bytes, or none after reporting it missing
  // (`what` says what it is for).
  std::optional<std::vector<u8>> Need(std::string_view name, const std::string& what) {
    auto bytes = Read(name);
    if (!bytes) Problem(std::string(name) + ": missing (" + what + ")");
    return bytes;
  }
  // An interface file (fonts, Lang.str, the menus' pictures): the game looks
  // for it on the game disc when the data directory lacks it.
  std::optional<std::vector<u8>> NeedInterface(std::string_view name, const std::string& what) {
    // When the data directory has the file or no disc was given, Need reads it and reports it
    // plainly; only a file missing from both places gets the "game disc" wording.
    if (Exists(name) || !disc_) return Need(name, what);
    std::vector<u8> bytes;
    std::error_code ec;
    if (const auto p = datapath::Resolve(*disc_, name); p && fs::is_regular_file(*p, ec) && content::ReadFileBytes(*p, bytes))
      return bytes;
    Problem(std::string(name) + ": missing (" + what + "; not on the game disc either)");
    return std::nullopt;
  }
  // Whether `name` exists; otherwise the reference `where` ... `what` is
  // reported ("map 110: event 3 starts script 9, which does not exist
  // (ReHearse\Script09.db)").
  bool Refers(const std::string& where, const std::string& what, const std::string& name) {
    // Each failing reference is reported with its own `where`, even when many point at the same
    // missing file.
    if (Exists(name)) return true;
    Problem(where + " " + what + ", which does not exist (" + name + ")");
    return false;
  }
  // Reads an image set pair once and judges it.
  void CheckSetPair(const std::string& table, const std::string& data, const SetShape& shape, const std::string& what) {
    // A set is judged once, keyed on its data file; a second call with another shape is skipped.
    if (!FirstLook(data)) return;
    const auto t = Need(table, what), d = Need(data, what);
    if (t && d) FileProblemAt(data, ImageSetProblem(ByteSpan(*t), *d, shape));
  }
  // A file read up to `limit` bytes by the battle: past them it is cut.
  std::optional<std::vector<u8>> NeedUpTo(const std::string& name, u32 limit, const std::string& what) {
    auto bytes = Need(name, what);
    // A limit of 0 means no limit. The bytes are cut to the limit and judged from there, as the
    // battle would read them.
    if (bytes && limit != 0 && bytes->size() > limit) {
      Problem(name + ": is " + std::to_string(bytes->size()) + " bytes; the battle reads only the first " +
              std::to_string(limit));
      bytes->resize(limit);
    }
    return bytes;
  }

  // ------------------------------------------------------------ references
  bool FlagOk(const std::string& where, i64 flag) {
    // Flags run from 0 to kStoryFlagCount - 1; any other number is a problem.
    if (flag >= 0 && flag < kStoryFlagCount) return true;
    Problem(where + " names flag " + std::to_string(flag) + "; the flags are 0.." + std::to_string(kStoryFlagCount - 1));
    return false;
  }
  void Sets(const std::string& where, i64 flag) {
    // Only flags in range are recorded; CheckFighters and CheckFlagsNeeded read this set.
    if (FlagOk(where, flag)) settable_.insert(static_cast<u32>(flag));
  }
  void Needs(const std::string& where, i64 flag) {
    // Flag 0 is never recorded as needed (settable_ also holds 0 from the start).
    if (flag != 0 && FlagOk(where, flag)) needed_.emplace(static_cast<u32>(flag), where);
  }
  void Object(const std::string& where, u32 n) {
    // Object 0 passes, and so does every object when the table did not load. Otherwise the objects
    // are 1 to count: with 120 objects, object 121 is reported.
    if (n == 0 || !objects_.loaded() || n <= objects_.count) return;
    Problem(where + " names object " + std::to_string(n) + ", which Tables\\Object.dbo does not hold (it has " +
            Count(objects_.count, "object", "objects") + ")");
  }
  void Move(const std::string& where, u32 n) {
    if (n == 0 || !moves_.loaded() || n <= moves_.count) return;
    Problem(where + " names move " + std::to_string(n) + ", which Tables\\Kungfu.dbk does not hold (it has " +
            Count(moves_.count, "move", "moves") + ")");
  }
  // A character slot on map `m`: a party slot, or a person of its people file.
  const PersonRecord* Person(const MapInfo& m, const std::string& where, i64 slot) {
    // Party slots resolve to party_ and give none quietly when the table had fewer records. Other
    // slots need the map's people file and a person with a non-zero shape there.
    if (slot < 0 || slot >= kCharacterSlots) {
      Problem(where + " names character " + std::to_string(slot) + "; the characters are 0.." +
              std::to_string(kCharacterSlots - 1));
      return nullptr;
    }
    if (slot < kPartySlots)
      return static_cast<std::size_t>(slot) < party_.size() ? &party_[static_cast<std::size_t>(slot)] : nullptr;
    if (!m.people) return nullptr;  // the missing people file is reported once
    const PersonRecord& p = m.people->people[static_cast<std::size_t>(slot)];
    if (p.shapeId != 0) return &p;
    Problem(where + " names person " + std::to_string(slot) + ", but " + PeopleFileName(m.number) +
            " has nobody in that slot");
    return nullptr;
  }
  // A shape needs its data, table and animation files. When all three exist it goes into shapes_
  // for CheckShapes; otherwise the missing names are joined, as in "A, B and C are missing".
  void Shape(const std::string& where, u32 shape) {
    if (shape == 0) return;
    std::vector<std::string> missing;
    for (const std::string& name : {CharacterDataName(shape), CharacterTableName(shape), CharacterAnimationName(shape)})
      if (!Exists(name)) missing.push_back(name);
    if (missing.empty()) {
      shapes_.insert(shape);
      return;
    }
    std::string names = missing[0];
    // With three names, index 1 adds ", " and index 2 adds " and ".
    for (std::size_t i = 1; i < missing.size(); ++i) names += (i + 1 == missing.size() ? " and " : ", ") + missing[i];
    Problem(where + " uses shape " + std::to_string(shape) + ", which has no character set (" + names +
            (missing.size() == 1 ? " is" : " are") + " missing)");
  }
  void Picture(const std::string& where, i64 number) {
    // The list is read on the first call only. If GW\MP\L1 is missing it stays empty, and the
    // missing file is reported once.
    if (!pictureList_) {
      pictureList_.emplace();
      if (auto list = Need("GW\\MP\\L1", "the list of the story pictures")) *pictureList_ = ParsePictureList(*list);
      else return;
    }
    // The number is clamped to the i32 range rather than wrapped, so a huge number cannot turn
    // into a listed one.
    const auto line = FindPictureLine(*pictureList_, static_cast<i32>(std::clamp<i64>(number, INT32_MIN, INT32_MAX)));
    if (!line) {
      // With the list missing, an unlisted picture is not reported again, since Need already named
      // the file.
      if (!pictureList_->empty() || Exists("GW\\MP\\L1"))
        Problem(where + " shows picture " + std::to_string(number) + ", which GW\\MP\\L1 does not list");
      return;
    }
    const std::string file = StoryPictureFileName(*line);
    // The reference is judged every time, the picture file only on its first look.
    if (!Refers(where, "shows picture " + std::to_string(number), file) || !FirstLook(file)) return;
    if (auto bytes = Read(file)) FileProblemAt(file, StoryPictureProblem(*bytes));
  }
  void Portrait(const std::string& where, i64 number) {
    // A number of 0 or less shows no portrait.
    if (number <= 0) return;
    const std::string file = PortraitFileName(static_cast<u32>(number));
    if (!Refers(where, "shows portrait " + std::to_string(number), file) || !FirstLook(file)) return;
    if (auto bytes = Read(file)) FileProblemAt(file, TalkPictureProblem(*bytes));
  }
  // A sound effect a script plays or stops; a stop may also name the
  // music's slot, which silences the music (before an ending, say).
  void Sound(const std::string& where, i64 n, bool stop) {
    // Plays and stops take effect slots 0 to kEffectSlots - 1; a stop may also name kMusicSlot.
    if (n >= 0 && n < kEffectSlots) return;
    if (stop && n == kMusicSlot) return;
    Problem(where + (stop ? " stops sound " : " plays sound ") + std::to_string(n) + "; the sound effects are 0.." +
            std::to_string(kEffectSlots - 1) + (stop ? " and the music's slot " + std::to_string(kMusicSlot) : ""));
  }

  // The marks of a talk text: what they give, take, set, show.
  void CheckTalkText(const std::string& where, ByteSpan text) {
    // A text longer than kTalkBufferBytes is reported once, and all of its marks are still
    // scanned.
    if (text.size() > kTalkBufferBytes)
      Problem(where + ": is " + std::to_string(text.size()) + " bytes long; a talk holds " +
              std::to_string(kTalkBufferBytes) + " and the rest is never shown");
    for (const TalkMark& mark : ScanTalkMarks(text)) {
      const std::string at = where + ": the mark /" + std::string(mark.kind) + " at byte " + std::to_string(mark.offset);
      if (mark.kind == "g") {
        // Only the low byte of the mark's number is used, and objects 80 to 87 are not looked up
        // in the table for /g.
        const u8 object = static_cast<u8>(mark.number);
        if (object < 80 || object > 87) Object(at, object);
      } else if (mark.kind == "d") {
        Object(at, static_cast<u8>(mark.number));
      } else if (mark.kind == "f") {
        Sets(at, mark.number);
      } else if (mark.kind == "h") {
        Portrait(at, mark.number);
      } else if (mark.kind == "yo") {
        Picture(at, mark.number);
      }
    }
  }

  // ------------------------------------------------------------ fixed files
  void CheckFonts() {
    for (const PrinterFonts& f : kPrinterFonts) {
      // Fonts of kind 0 are judged at 1 bit per pixel, all others at 4; the single-byte file must
      // hold the 95 characters 32 to 126.
      const u32 bits = f.kind == 0 ? 1 : 4;
      const std::string size = std::to_string(f.size) + "-pixel";
      if (auto b = NeedInterface(f.singleName, "the " + size + " text's letters"))
        FileProblemAt(f.singleName, FontProblem(*b, bits, f.singleWidth, f.singleHeight, kSingleByteGlyphs));
      if (auto b = NeedInterface(f.doubleName, "the " + size + " text's Big5 characters"))
        FileProblemAt(f.doubleName, FontProblem(*b, bits, f.doubleWidth, f.doubleHeight, 1));
    }
  }

  void CheckLangStr() {
    auto bytes = NeedInterface(kLangStrPath, "the interface's words");
    if (!bytes) return;
    ParseLangStr(*bytes);
    // The last line is an index, so a file whose last line is 35 holds 36 lines. ParseLangStr
    // fills shared state, which FreeLangStr clears again.
    const i32 last = LangLastLine();
    if (last < static_cast<i32>(kLastLangLine))
      Problem(std::string(kLangStrPath) + ": holds " + Count(static_cast<u64>(last + 1), "line", "lines") +
              "; the menus use lines 0.." + std::to_string(kLastLangLine));
    FreeLangStr();
  }

  void ReadTable(const char* name, std::size_t recordSize, u32 needed, const char* what, Table& out) {
    auto bytes = Need(name, what);
    if (!bytes) return;
    // A table with a problem is still parsed, so later checks use whatever it holds.
    FileProblemAt(name, TableProblem(*bytes, recordSize, needed));
    ParseTable(*bytes, recordSize, out);
  }

  void CheckTables() {
    ReadTable("Tables\\Kungfu.dbk", kMoveRecordBytes, 0, "the moves", moves_);
    ReadTable("Tables\\Object.dbo", kObjectRecordBytes, 0, "the objects", objects_);
    ReadTable("Tables\\People.dbc", kPersonRecordBytes, kPartyMembers, "the party", people_);
    // Record numbers start at 1, so party member k is record k + 1; no member is read if the table
    // did not load.
    for (u32 k = 0; k < kPartyMembers && people_.loaded(); ++k) party_.push_back(PersonFromBytes(people_.Record(k + 1)));
    // Every character starts with the first moves; the members join with theirs.
    for (u16 move : FirstMoveList()) Move("every character's first moves", move);
    // Member 0 has no list of fixed moves here; slots 1 on are checked.
    for (u32 slot = 1; slot < kPartyMembers; ++slot)
      for (u16 move : FixedMoveList(slot)) Move("party member " + std::to_string(slot) + "'s moves", move);
  }

  void CheckInterface() {
    for (const InterfacePicture& p : kFormPictures)
      if (auto b = NeedInterface(p.name, p.what)) FileProblemAt(p.name, UiPictureProblem(*b, p.kind, p.compressed));
    if (auto b = NeedInterface("Forms\\0000.bin", "the frames of the menus")) {
      // Stops at the first frame picture outside the file, so a damaged file gives one problem and
      // not one for each frame.
      for (u32 i = 0; i < kFramePictureCount; ++i)
        if (!FindIndexedEntry(*b, i)) {
          Problem("Forms\\0000.bin: frame picture " + std::to_string(i) + " does not lie inside the file");
          break;
        }
    }
    if (auto b = NeedInterface("Forms\\Icons.bin", "the menus' icons")) {
      const auto icons = ParseIconTable(*b);
      if (!icons) Problem("Forms\\Icons.bin: is shorter than its count and offsets");
      else if (!icons->complete) Problem("Forms\\Icons.bin: some icons are cut short or damaged");
    }
  }

  void CheckWorldFiles() {
    // The effects' sets: the frames their players step through.
    const u32 frames[kEffectSetCount] = {kShadowFrames, 1,           kArrivalFrames, kArrivalFrames,
                                         kBombFrames,   kBloodFrames + 1, kShowFrames, kShowFrames};
    for (u32 s = 0; s < kEffectSetCount; ++s) {
      const EffectSetFiles& f = FilesOfEffectSet(static_cast<EffectSet>(s));
      // The loading bar's frame is drawn by its top-left corner: a compact sprite.
      const bool bar = static_cast<EffectSet>(s) == EffectSet::LoadingBar;
      // The loading bar's set is the one judged as a compact sprite; each set must hold the frames
      // listed above.
      CheckSetPair(f.table, f.data, {frames[s], bar ? 1u : 0u}, bar ? "the loading bar" : "a world effect");
    }
    // The world's pointer: its pictures and how many each shape shows.
    const std::string cursor = NumberedFileName("Misc\\", "Curd", 2), cursorList = "Misc\\CAni02";
    auto pictures = Need(cursor, "the world's pointer");
    auto list = Need(cursorList, "the world's pointer shapes");
    if (pictures && list) {
      const std::vector<u8> values = ParseAnimationList(*list, kWorldCursorLines);
      u32 need = 0, offset = 0;
      // Shape s takes n pictures after those of the shapes before it, and at least one even when n
      // is 0. Values {3, 0, 2, 0, 0, 0, 0} need 3, then 4, 5, 6, 6, 6, 6: six pictures.
      for (u32 s = 0; s < kWorldCursorShapes; ++s) {
        const u32 n = s < values.size() ? values[s] : 0;
        need = std::max(need, offset + std::max<u32>(n, 1));
        offset += n;
      }
      // std::nullopt as the table means the pointer is a set in a single file.
      FileProblemAt(cursor, ImageSetProblem(std::nullopt, *pictures, {need, 0}));
    }
    // Fills the global stageNames that ReachMap searches for each exit's place name.
    if (auto b = Need("Map\\stageName.lst", "the names of the places the exits lead to")) ParseStageNames(*b);
    for (const char* frame : kTalkFrames)
      if (auto b = Need(frame, "a talk frame")) FileProblemAt(frame, TalkPictureProblem(*b));
    const std::string standIn = PortraitFileName(kStandInPortrait);
    if (auto b = Need(standIn, "the portrait a talk shows when its own is missing"))
      FileProblemAt(standIn, TalkPictureProblem(*b));
    FirstLook(standIn);
  }

  // A small picture button: ui\btdNNNNN and the frames of its states.
  void CheckButton(u32 n, const std::string& what) {
    // Each button is judged once, through its picture file.
    const std::string pictures = NumberedFileName("ui\\", "btd", n), list = NumberedFileName("ui\\", "ani", n);
    if (!FirstLook(pictures)) return;
    auto p = Need(pictures, what);
    auto l = Need(list, what);
    if (!p || !l) return;
    const std::vector<u8> values = ParseAnimationList(*l, kAnimationLines);
    const auto at = [&](std::size_t i) -> u32 { return i < values.size() ? values[i] : 0; };
    // The set must hold values 1 and 2 plus value 3, with at least one picture for the last:
    // values {5, 2, 0, 3} need 5 and {5, 2, 1, 0} need 4.
    FileProblemAt(pictures, ImageSetProblem(std::nullopt, *p, {at(1) + at(2) + std::max<u32>(at(3), 1), 0}));
  }

  void CheckTitle() {
    const std::string desk = "Misc\\desk001";
    if (auto b = Need(desk, "the title's picture")) FileProblemAt(desk, TgaProblem(*b, 640, 480));
    for (u32 n : kTitleButtons) CheckButton(n, "a title button");
    // The credits are only required to exist.
    Need("Misc\\Thanks.lst", "the credits");
  }

  void CheckSounds() {
    for (const char* name : kEffectFileNames)
      if (auto b = Need(name, "a sound effect")) FileProblemAt(name, SoundProblem(*b));
    // music_ keeps the first user of each track, and emplace never replaces it, so a report names
    // the first place that plays the track.
    music_.emplace(kTitleMusic, "the title");
  }

  void CheckBattleFiles() {
    const std::string font = "GW\\FONT\\CFONT";
    // CFONT is cut to the size the battle reads and must not be empty.
    if (auto b = NeedUpTo(font, kBattleFontFileBytes, "the battle's text"); b && b->empty())
      Problem(font + ": is empty");
    const std::string ground = "GW\\GROUND.MZP";
    if (auto b = NeedUpTo(ground, kGroundPanelLimit, "the battle's command panel"))
      FileProblemAt(ground, SpriteProblem(*b, true));
    const auto battleSet = [&](const std::string& data, u32 needed, const std::string& what) {
      // BattleSetOfFile gives the table, the data and their byte limits; a name it does not know
      // is skipped quietly.
      const auto set = BattleSetOfFile(data);
      if (!set) return;
      auto t = NeedUpTo(set->gameTable, set->tableLimit, what);
      auto d = NeedUpTo(set->gameData, set->dataLimit, what);
      if (t && d) FileProblemAt(set->gameData, ImageSetProblem(ByteSpan(*t), *d, {needed, set->compactEntries}));
    };
    battleSet("GW\\MOUSE\\MOUSE.DAT", kBattleCursorPictures, "the battle's pointer");
    battleSet("GW\\Number1.dat", kBattleDigits, "the battle's digits");
    battleSet("GW\\Number2.dat", kBattleDigits, "the battle's digits");
    battleSet("GW\\Many.dat", kBattleIcons, "the battle's icons");
    for (u32 n = 0; n < kHitSparkSets; ++n) battleSet(HitSparkDataName(n), 1, "the battle's hit sparks");
    // Plist is optional: without it nothing is reported and plist_ stays empty for PortraitForSet.
    if (auto b = Need("GW\\BK\\AAAA", "the battle backgrounds of the maps")) backgrounds_ = std::move(*b);
    if (auto b = Read("GW\\Photo\\Plist")) plist_ = std::move(*b);
    for (u32 n = kFirstStandIn; n < kFirstStandIn + kStandIns; ++n) {
      const std::string name = PortraitName(n);
      FirstLook(name);
      if (auto b = NeedUpTo(name, kPortraitLimit, "a fighter's stand-in portrait"))
        FileProblemAt(name, SpriteProblem(*b, true));
    }
  }

  void CheckMovies() {
    for (const char* movie : kOpeningMovies) CheckMovie(movie, "an opening movie");
    CheckMovie(kEndingMovie, "the ending's movie");
  }
  void CheckMovie(const std::string& name, const std::string& what) {
    const auto path = datapath::ResolveData(name);
    std::error_code ec;
    // A missing movie is only a note; a movie that is there but cannot be described is a problem.
    if (!path || !fs::is_regular_file(*path, ec)) {
      Note(name + ": missing (" + what + "; the game goes on without it)");
      return;
    }
    if (!DescribeMovie(*path)) Problem(name + ": is not a movie the game can play (" + what + ")");
  }

  // ------------------------------------------------------------ reaching
  void Reach() {
    const std::string start = "a new game";
    // The walk starts at the new game's map and entry point; the new game's script is queued only
    // when its file exists.
    ReachMap(kNewGameMap, kNewGameEntry, start + " starts on map", false);
    if (Refers(start, "plays script " + std::to_string(kNewGameScript), ScriptFileName(kNewGameScript)))
      scriptRuns_.emplace_back(kNewGameScript, kNewGameMap);
    // Every queued map is checked before the next script runs, and a script may queue more maps
    // while events queue more scripts; the loop ends once both queues are empty.
    while (!mapQueue_.empty() || !scriptRuns_.empty()) {
      while (!mapQueue_.empty()) {
        const u32 n = mapQueue_.front();
        mapQueue_.pop_front();
        // at() cannot throw here, since ReachMap creates the entry before it queues a number.
        CheckMap(*maps_.at(n));
      }
      if (!scriptRuns_.empty()) {
        const auto [script, map] = scriptRuns_.front();
        scriptRuns_.pop_front();
        // A script runs once for each map it starts on, since the people its commands name depend
        // on that map.
        if (ranScripts_.insert({script, map}).second) RunScript(script, map);
      }
    }
  }

  // The map `n` the reference `where` leads to: its header must exist; its
  // entry point must be one the header sets. Queues the map the first time.
  MapInfo* ReachMap(u32 n, u32 entry, const std::string& where, bool named) {
    // A map exists when its .mi file does; without it, the reference is reported and nothing is
    // queued.
    const std::string mi = MapFileName(n, "mi");
    if (!Exists(mi)) {
      Problem(where + " " + std::to_string(n) + ", which does not exist (" + mi + ")");
      return nullptr;
    }
    auto& slot = maps_[n];
    // The first time a map is reached its header is read and the map is queued; later references
    // only judge their entry point.
    if (!slot) {
      slot = std::make_unique<MapInfo>();
      slot->number = n;
      ReadMapHeader(*slot);
      mapQueue_.push_back(n);
    }
    MapInfo& m = *slot;
    const std::string target = where + " " + std::to_string(n);
    // The entry point is judged only when the header parsed: an index past kEntryPoints, or one
    // whose cell is 0, 0, which the header does not set.
    if (m.exists) {
      if (entry >= kEntryPoints)
        Problem(target + " at entry point " + std::to_string(entry) + "; a map has entry points 0.." +
                std::to_string(kEntryPoints - 1));
      else if (m.entries[entry].cellX() == 0 && m.entries[entry].cellY() == 0)
        Problem(target + " at entry point " + std::to_string(entry) + ", which " + mi + " does not set");
    }
    // Only exits pass `named`. Each must lead to a map Map\stageName.lst names, and this is judged
    // only while that file exists.
    if (named && std::none_of(stageNames.begin(), stageNames.end(), [n](const StageName& s) { return s.mapNumber == n; }) &&
        Exists("Map\\stageName.lst"))
      Problem(target + ", which Map\\stageName.lst does not name (the exit's pointer shows no place)");
    return &m;
  }

  void ReadMapHeader(MapInfo& m) {
    const std::string mi = MapFileName(m.number, "mi");
    auto bytes = Read(mi);
    if (!bytes) return;
    auto record = std::make_unique<MapRecord>();
    // A header that does not parse leaves `exists` false, so the map's other files are never
    // judged.
    if (!ParseMapHeader(*bytes, *record)) {
      Problem(mi + ": is cut short: a map header is " + std::to_string(kMiHeaderBytes) + " bytes; this one has " +
              std::to_string(bytes->size()));
      return;
    }
    m.exists = true;
    m.entries = record->entries;
    m.music = record->musicNumber;
    // The tile set is kept by map number for CheckMap.
    tileSets_[m.number] = record->tileSet;
  }

  // Checks a reached map once: its files, people, talks and events.
  void CheckMap(MapInfo& m) {
    if (m.checked) return;
    // The map counts as checked before its header is tested, so a map with a broken header is
    // visited once too.
    m.checked = true;
    const std::string map = "map " + std::to_string(m.number);
    if (!m.exists) return;
    if (m.music != 0) music_.emplace(m.music, map);  // 0: a map without music
    // The tile animation file must hold only whole records; it is then read again to parse the
    // animations.
    if (auto ani = Need(MapFileName(m.number, "ani"), map + "'s tile animations"); ani && ani->size() % kAniRecordBytes != 0)
      Problem(MapFileName(m.number, "ani") + ": ends in a part of a " + std::to_string(kAniRecordBytes) + "-byte record");
    auto record = std::make_unique<MapRecord>();
    if (auto ani = Read(MapFileName(m.number, "ani"))) ParseTileAnims(*ani, *record, 0);
    std::vector<u8> cells;
    if (auto stream = Need(MapFileName(m.number, "map"), map + "'s cells")) {
      cells.assign(kCellDataBytes, 0);
      const u32 decoded = DecodeMapStream(*stream, cells);
      // Cells that stop short are reported and dropped, so the tile and event tests on the cells
      // are skipped for this map.
      if (decoded < kCellDataBytes) {
        Problem(MapFileName(m.number, "map") + ": is cut short: its cells stop after " + std::to_string(decoded) + " of " +
                std::to_string(kCellDataBytes) + " bytes");
        cells.clear();
      }
    }
    // The tile set, judged once for all the maps that share it.
    const u32 tileSet = tileSets_[m.number];
    const std::string data = TileSetName("\\Zdat", tileSet), table = TileSetName("\\Ztab", tileSet);
    // Each tile set is judged and counted the first time a map uses it. The count is stored only
    // when the set has no problem, so a broken set leaves no count and the tile test is skipped.
    auto [known, fresh] = tileCounts_.try_emplace(tileSet);
    if (fresh) {
      auto d = Need(data, map + "'s tiles"), t = Need(table, map + "'s tiles");
      u32 count = 0;
      const FileProblem problem = d && t ? ImageSetProblem(ByteSpan(*t), *d, {}, &count) : FileProblem{};
      FileProblemAt(data, problem);
      if (d && t && !problem) known->second = count;
    }
    const std::optional<u32> tiles = known->second;

    // People and events come before the cell tests because the event test compares the cells
    // against m.events.
    CheckPeople(m);
    CheckEvents(m);

    // Tiles and event codes named by the cells.
    if (cells.empty()) return;
    if (tiles) {
      u32 highest = 0;
      for (u32 layer = 0; layer < 4; ++layer)
        for (u32 i = 0; i < kMapWidth * kMapHeight; ++i)
          highest = std::max<u32>(highest, LoadU16(&cells[4 + layer * kLayerBytes + 2 * i]) & 0x3FFF);
      for (u32 a = 0; a < record->animCount; ++a) highest = std::max(highest, record->anims[a].lastTile);
      if (highest > *tiles)
        Problem(map + ": shows tile " + std::to_string(highest) + ", but its tile set " + table + " holds " +
                Count(*tiles, "tile", "tiles"));
    }
    if (Exists(EventFileName(m.number))) {
      u32 cellsPast = 0, firstX = 0, firstY = 0, highest = 0;
      for (u32 y = 0; y < kMapHeight; ++y)
        for (u32 x = 0; x < kMapWidth; ++x) {
          // The event byte is the odd byte of each cell's u16 in the fifth layer. Code 0 names no
          // event and code k names event k - 1, so with 3 events a code of 5 is reported as event
          // 4.
          const u8 code = cells[4 + 4 * kLayerBytes + (y * kMapWidth + x) * 2 + 1];
          if (code == 0 || code <= m.events.size()) continue;
          if (cellsPast++ == 0) firstX = x, firstY = y;
          highest = std::max<u32>(highest, code);
        }
      if (cellsPast > 0)
        Problem(map + ": " + Count(cellsPast, "cell names", "cells name") + " events up to " + std::to_string(highest - 1) +
                " (the first at cell " + std::to_string(firstX) + ", " + std::to_string(firstY) + "), but " +
                EventFileName(m.number) + " holds " + Count(m.events.size(), "event", "events"));
    }
  }

  void CheckPeople(MapInfo& m) {
    const std::string map = "map " + std::to_string(m.number);
    const std::string file = PeopleFileName(m.number);
    auto bytes = Need(file, map + "'s people and talks");
    if (!bytes) return;
    // A short file is reported and still parsed, so whatever people it holds are judged.
    if (bytes->size() < kPeopleFileBytes)
      Problem(file + ": is cut short: a people file is " + std::to_string(kPeopleFileBytes) + " bytes; this one has " +
              std::to_string(bytes->size()));
    m.people = std::make_unique<PeopleFile>(ParsePeopleFile(*bytes));
    // Slots below kPeoplePlaceholders are skipped, and a shape of 0 marks an empty slot.
    for (u32 slot = kPeoplePlaceholders; slot < kPeopleRecords; ++slot) {
      const PersonRecord& p = m.people->people[slot];
      if (p.shapeId == 0) continue;
      const std::string who = map + ": person " + std::to_string(slot) + NameOf(p);
      Shape(who, p.shapeId);
      if (p.defeatFlag != 0) Sets(who, p.defeatFlag);
      // A hostile shape with hit points can be fought on this map, which makes it a battle map.
      if (IsHostileShape(p.shapeId) && p.hp != 0) {
        fighters_.push_back({false, p.shapeId, who});
        battleMaps_.insert(m.number);
        Opponent(who, p);
      }
    }
    // Talk triggers: whose they are, what they need and set, their passages.
    bool passages = false;
    // The talk file is needed only when some trigger has a passage.
    for (u32 k = 0; k < kTalkTriggerCount; ++k)
      passages |= !m.people->triggers[k].empty() && m.people->triggers[k].fields.textOffset != kNoTalk;
    if (passages) m.talk = Need(TalkFileName(m.number), map + "'s talks");
    for (u32 k = 0; k < kTalkTriggerCount; ++k) {
      const TalkTriggerRecord& r = m.people->triggers[k];
      if (r.empty()) continue;
      const TalkTrigger& t = r.fields;
      const std::string where = map + ": talk " + std::to_string(k);
      // A trigger must belong to a slot in range that, past the placeholders, holds someone;
      // otherwise its flags and passage are not judged.
      if (t.slot >= kPeopleRecords || (t.slot >= kPeoplePlaceholders && m.people->people[t.slot].shapeId == 0)) {
        Problem(where + " belongs to person " + std::to_string(t.slot) + ", but " + file + " has nobody in that slot");
        continue;
      }
      for (u32 f : t.needSet) Needs(where, f);
      for (u32 f : t.needClear) FlagOk(where, f);
      for (u32 f : t.setOnFire) Sets(where, f);
      for (u32 f : t.clearOnFire) FlagOk(where, f);
      if (t.textOffset == kNoTalk || !m.talk) continue;
      u32 length = 0;
      // A passage is a u32 length at textOffset followed by its text. When the length can be read,
      // textOffset + 4 lies within the file, so the size minus `from` below cannot go negative.
      if (!ReadU32(*m.talk, t.textOffset, length)) {
        Problem(where + "'s passage at byte " + std::to_string(t.textOffset) + " lies past the end of " +
                TalkFileName(m.number));
        continue;
      }
      const std::size_t from = static_cast<std::size_t>(t.textOffset) + 4;
      if (m.talk->size() - from < length)
        Problem(where + "'s passage at byte " + std::to_string(t.textOffset) + " runs past the end of " +
                TalkFileName(m.number));
      // A passage that runs past the end is reported and its text judged up to the end of the
      // file.
      const std::size_t n = std::min<std::size_t>(length, m.talk->size() - from);
      // A passage shared by several triggers is judged once, keyed by map and offset.
      if (passagesChecked_.insert({m.number, t.textOffset}).second)
        CheckTalkText(TalkFileName(m.number) + " (the passage at byte " + std::to_string(t.textOffset) + ")",
                      ByteSpan(*m.talk).subspan(from, n));
    }
  }

  // What an opponent brings to a battle besides its pictures.
  void Opponent(const std::string& who, const PersonRecord& p) {
    // An opponent drops objects dropBase to dropBase + 3: with dropBase 118 and 120 objects, 121
    // is past the table.
    if (objects_.loaded() && static_cast<u32>(p.dropBase) + 3 > objects_.count)
      Problem(who + " drops objects " + std::to_string(p.dropBase) + ".." + std::to_string(p.dropBase + 3) +
              ", but Tables\\Object.dbo holds " + Count(objects_.count, "object", "objects"));
    for (const PersonAttack& a : p.attacks) BattleEffect(who + "'s attack", a.effect);
  }

  void BattleEffect(const std::string& where, u32 effect) {
    // Effect 0 plays nothing. Both of the effect's files must exist, and CheckSetPair then judges
    // each effect once.
    if (effect == 0) return;
    const std::string table = EffectTableName(effect), data = EffectDataName(effect);
    if (Refers(where, "plays effect " + std::to_string(effect), table) &&
        Refers(where, "plays effect " + std::to_string(effect), data))
      CheckSetPair(table, data, {1, 0}, "a battle effect");
  }

  void CheckEvents(MapInfo& m) {
    const std::string map = "map " + std::to_string(m.number);
    const std::string file = EventFileName(m.number);
    auto bytes = Need(file, map + "'s events");
    if (!bytes) return;
    // A trailing part of a record is reported and not decoded.
    if (bytes->size() % kMapEventRecordBytes != 0)
      Problem(file + ": ends in a part of a " + std::to_string(kMapEventRecordBytes) + "-byte event");
    // The game reads at most kMapEventSlots events, so only those are decoded and judged.
    const std::size_t count = std::min<std::size_t>(bytes->size() / kMapEventRecordBytes, kMapEventSlots);
    if (bytes->size() / kMapEventRecordBytes > kMapEventSlots)
      Problem(file + ": holds " + std::to_string(bytes->size() / kMapEventRecordBytes) + " events; the game reads " +
              std::to_string(kMapEventSlots));
    m.events.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      DecodeMapEvent(ByteSpan(*bytes).subspan(i * kMapEventRecordBytes, kMapEventRecordBytes), m.events[i]);
    for (std::size_t i = 0; i < count; ++i) CheckEvent(m, static_cast<u32>(i), m.events[i]);
  }

  void CheckEvent(MapInfo& m, u32 index, const MapEvent& e) {
    const std::string where = "map " + std::to_string(m.number) + ": event " + std::to_string(index);
    for (u32 f : e.needSet) Needs(where, f);
    for (u32 f : e.needClear) FlagOk(where, f);
    for (u32 f : e.setOnFire) Sets(where, f);
    for (u32 f : e.clearOnFire) FlagOk(where, f);
    const auto& p = e.p;
    switch (e.type) {
      case kEventMapExit:
        // p[1] is the map number, cut to 16 bits, and p[0] the entry point, cut to 8 bits.
        ReachMap(static_cast<u16>(p[1]), static_cast<u8>(p[0]), where + " leads to map", true);
        break;
      case kEventTileChange:
      case kEventCollision:
        // p[0] is a byte offset into a layer; it must be even and inside the layer to land on a
        // cell.
        if (p[0] >= kLayerBytes || p[0] % 2 != 0)
          Problem(where + " changes the cell at byte " + std::to_string(p[0]) + ", which is not a cell of the map");
        break;
      case kEventShowPerson:
      case kEventHidePerson:
        Person(m, where, p[0]);
        break;
      case kEventTalkPoint:
        if (Person(m, where, p[0]) && m.people &&
            std::none_of(m.people->triggers.begin(), m.people->triggers.end(),
                         [&](const TalkTriggerRecord& r) { return !r.empty() && r.fields.slot == p[0]; }))
          Problem(where + " talks with person " + std::to_string(p[0]) + ", who has no talk in " +
                  PeopleFileName(m.number));
        break;
      case kEventReceive:
        // Objects are named in p[1] to p[4] only when p[5] is 1.
        if (p[5] == 1)
          for (u32 k = 1; k <= 4; ++k) Object(where, p[k]);
        break;
      case kEventItemUsePoint:
        Object(where, p[0]);
        break;
      case kEventScript:
        if (Refers(where, "starts script " + std::to_string(p[0]), ScriptFileName(p[0])))
          scriptRuns_.emplace_back(p[0], m.number);
        break;
      case kEventShop:
        // Reaching a shop makes CheckParty judge the shop's buttons.
        shopReached_ = true;
        for (u32 k = 0; k < 10; ++k) Object(where, p[k]);
        break;
      case kEventJoin:
      case kEventLeave:
        // Members 1 to kPartySlots - 1 join and leave; slot 0 never does.
        if (p[0] < 1 || p[0] >= kPartySlots)
          Problem(where + " has party member " + std::to_string(p[0]) + (e.type == kEventJoin ? " join" : " leave") +
                  "; the members who join are 1.." + std::to_string(kPartySlots - 1));
        break;
      case kEventLearnMove:
        Person(m, where, p[0]);
        Move(where, p[1]);
        break;
      default:
        // Types this switch does not handle pass when they are at most kEventFlagsMessage.
        if (e.type > kEventFlagsMessage)
          Problem(where + " has type " + std::to_string(e.type) + ", which the game does not know");
        break;
    }
  }

  void RunScript(u32 number, u32 startMap) {
    const std::string file = ScriptFileName(number);
    auto bytes = Read(file);
    // A missing script is silent here; the reference that named it was already reported.
    if (!bytes) return;
    // A short script is reported on its first run only, with the number of whole commands it holds
    // past the header.
    if (FirstLook(file) && bytes->size() < kScriptFileBytes)
      Problem(file + ": is cut short: it holds " +
              std::to_string(bytes->size() < kScriptHeaderBytes ? 0 : (bytes->size() - kScriptHeaderBytes) / kScriptRecordBytes) +
              " of its " + std::to_string(kScriptCommands) + " commands");
    auto script = std::make_unique<StoryScript>();
    ParseScript(*bytes, *script);
    // None when the start map was never reached, and then no character a command names can be
    // resolved.
    MapInfo* m = maps_.count(startMap) ? maps_.at(startMap).get() : nullptr;
    bool sayRead = false;
    for (u32 i = 0; i < kScriptCommands; ++i) {
      const ScriptCommand& c = script->commands[i];
      const char* name = ScriptOpcodeName(c.opcode);
      const std::string where = "script " + std::to_string(number) + ": command " + std::to_string(i) +
                                (name ? std::string(" (") + name + ")" : "");
      // Resolves a character slot on the map the script is currently on, so a map change moves
      // later look-ups to the new map.
      const auto person = [&](i64 slot) -> const PersonRecord* { return m ? Person(*m, where, slot) : nullptr; };
      switch (c.opcode) {
        case 2: case 5: case 6: case 32: case 35: case 37:
          person(c.arg1);
          break;
        case 17:
          // Command 17 names a character only when its argument is below kCharacterSlots.
          if (c.arg1 < static_cast<i32>(kCharacterSlots)) person(c.arg1);
          break;
        case 29:
          person(c.arg1);
          person(c.arg2);
          break;
        case 3:
          // The commands after it run on the new map.
          if (MapInfo* next = ReachMap(static_cast<u16>(c.arg1), static_cast<u8>(c.arg2), where + " changes to map", false)) {
            // The map is checked right away so its people file is loaded before the next commands
            // name people on it.
            CheckMap(*next);
            m = next;
          }
          break;
        case 13:
          Needs(where, static_cast<u16>(c.arg1));
          break;
        case 15:
          Sets(where, c.arg1);
          break;
        case 16:
          FlagOk(where, c.arg1);
          break;
        case 10:
          // A talk needs a LoadSay at any earlier command of the script; one LoadSay covers every
          // talk after it.
          if (!sayRead) Problem(where + " starts a talk, but no LoadSay before it gives the talk its text");
          break;
        case 18: {
          sayRead = true;
          const u8 say = static_cast<u8>(c.arg1);
          const std::string sayFile = SayFileName(say);
          if (Refers(where, "reads Say file " + std::to_string(say), sayFile) && FirstLook(sayFile))
            if (auto text = Read(sayFile)) CheckTalkText(sayFile, *text);
          break;
        }
        case 25:
          Battle(where, m, c);
          break;
        case 27:
          if (const PersonRecord* p = person(c.arg1)) {
            Shape(where, static_cast<u8>(c.arg2));
            // A shape given to a party slot makes that slot fight with it, so the shape is judged
            // as a fighter too.
            if (c.arg1 < static_cast<i32>(kPartySlots)) fighters_.push_back({true, static_cast<u8>(c.arg2), where});
          }
          break;
        case 36:
        case 38:
          Sound(where, c.arg1, c.opcode == 38);
          break;
        case 58:
          Picture(where, c.arg1);
          break;
        default:
          if (c.opcode > kLastOpcode)
            Problem(where + " has opcode " + std::to_string(c.opcode) + ", which the game does not know");
          break;
      }
      // Commands after opcode 9 or 28 are never reached, so the scan stops there.
      if (c.opcode == 9 || c.opcode == 28) break;  // the script ends here
    }
  }

  // A scripted battle: two party places, two opponent places.
  void Battle(const std::string& where, MapInfo* m, const ScriptCommand& c) {
    // arg1 and arg2 are the party's places and arg3 and arg4 the opponents'.
    const i32 places[4] = {c.arg1, c.arg2, c.arg3, c.arg4};
    if (m) battleMaps_.insert(m->number);
    for (u32 k = 0; k < 4; ++k) {
      const u8 character = static_cast<u8>(places[k]);
      const bool party = k < 2;
      const std::string place = std::string(party ? "party" : "opponent") + " place " + std::to_string(k % 2 + 1);
      // Only the low byte is used, and a value at or above kCharacterSlots leaves the place empty;
      // an empty second place is allowed, an empty first place is not.
      if (character >= kCharacterSlots) {
        if (k % 2 == 0)
          Problem(where + " leaves the first " + (party ? "party" : "opponent") + " place empty (" +
                  std::to_string(character) + "): the battle cannot start");
        continue;
      }
      const PersonRecord* p = m ? Person(*m, where + "'s " + place, character) : nullptr;
      if (!p) continue;
      const std::string who = where + "'s " + place + " (character " + std::to_string(character) + NameOf(*p) + ")";
      fighters_.push_back({party, p->shapeId, who});
      if (!party) {
        Opponent(who, *p);
        // Beating an opponent may set its defeat flag, so that flag counts as settable.
        if (p->defeatFlag != 0) Sets(who, p->defeatFlag);
      }
    }
  }

  // ------------------------------------------------------------ after reaching
  void CheckParty() {
    for (u32 k = 0; k < party_.size(); ++k) {
      const PersonRecord& p = party_[k];
      // A party record with shape 0 is skipped.
      if (p.shapeId == 0) continue;
      const std::string who = "party member " + std::to_string(k) + NameOf(p);
      Shape(who, p.shapeId);
      fighters_.push_back({true, p.shapeId, who});
      // The face number names both screens' pictures: face 7 gives "Forms\H07.bin" and
      // "Forms\S07.bin".
      const std::string face = FormatNumber("Forms\\H%02u.bin", p.faceId), strip = FormatNumber("Forms\\S%02u.bin", p.faceId);
      if (FirstLook(face))
        if (auto b = NeedInterface(face, who + "'s face on the status screen")) FileProblemAt(face, TalkPictureProblem(*b));
      if (FirstLook(strip))
        if (auto b = NeedInterface(strip, who + "'s picture on the items screen"))
          FileProblemAt(strip, UiPictureProblem(*b, kUiBitmapKind, true));
      Object(who + "'s keepsake", p.specialObject);
    }
    // Shop buttons are required only when the walk reached a shop.
    if (shopReached_)
      for (u32 n : kShopButtons) CheckButton(n, "a shop button");
  }

  void CheckShapes() {
    for (u32 shape : shapes_) {
      const std::string data = CharacterDataName(shape), table = CharacterTableName(shape), list = CharacterAnimationName(shape);
      auto d = Read(data), t = Read(table), l = Read(list);
      // Only shapes whose three files existed reach shapes_, so this skip applies only to files
      // that cannot be read.
      if (!d || !t || !l) continue;
      const std::vector<u8> frames = ParseCharacterAnimation(*l);
      const auto at = [&](std::size_t i) -> u32 { return i < frames.size() ? frames[i] : 0; };
      // Value 0 is the number of pictures in one facing, and values 1 to 5 are the frames of five
      // actions.
      const u32 block = at(0);
      if (block == 0) {
        Problem(list + ": gives no pictures for a facing");
        continue;
      }
      // Facing 7's pictures of each action: block x 7, the frames before it, its own.
      u32 need = 0, offset = 0;
      // With a block of 10 and actions {4, 3, 0, 2, 1}, the need grows 74, 77, 78, 79, 80, so the
      // set must hold 80 pictures; the actions take 10, within the block.
      for (u32 a = 0; a < 5; ++a) {
        need = std::max(need, 7 * block + offset + std::max<u32>(at(1 + a), 1));
        offset += at(1 + a);
      }
      if (offset > block)
        Problem(list + ": its actions take " + std::to_string(offset) + " pictures, more than the " + std::to_string(block) +
                " of a facing");
      FileProblemAt(data, ImageSetProblem(ByteSpan(*t), *d, {need, 0}));
    }
  }

  // The party's sets follow some story flags: each flag that something can
  // set is tried on its own and with all the others.
  std::set<u8> PartySets(u8 shape) {
    std::set<u8> sets;
    // All flags clear, each settable flag alone, then all settable flags together; other mixes are
    // not tried. The shared storyFlags are restored before returning.
    const auto saved = storyFlags;
    std::fill(storyFlags.begin(), storyFlags.end(), u8{0});
    sets.insert(PartySpriteSet(shape));
    for (u32 f : settable_) {
      storyFlags[f] = 1;
      sets.insert(PartySpriteSet(shape));
      storyFlags[f] = 0;
    }
    for (u32 f : settable_) storyFlags[f] = 1;
    sets.insert(PartySpriteSet(shape));
    storyFlags = saved;
    return sets;
  }

  void CheckFighters() {
    for (const Fighter& f : fighters_) {
      // A party member may fight with several sets, depending on the flags; an opponent has the
      // one.
      const std::set<u8> sets = f.party ? PartySets(f.shape) : std::set<u8>{f.shape};
      for (u8 set : sets) CheckFighterSet(f.party, set, f.who);
    }
  }

  void CheckFighterSet(bool party, u8 set, const std::string& who) {
    // kNoSpriteSet draws nothing, and each party-or-opponent set is judged once.
    if (set == kNoSpriteSet || !fighterSets_.insert({party, set}).second) return;
    // The name of pose 0's file, without its last two characters and followed by "..", stands for
    // the whole group of files.
    const std::string files = PoseFileName(party, set, 0).substr(0, PoseFileName(party, set, 0).size() - 2) + "..";
    const std::string name = "fighter set " + std::to_string(set) + " (" + files + ")";
    SpriteSide side;
    SpriteSetEntry entry;
    LoadSpriteSet(side, entry, party, set, DataDirectoryFiles());
    if (entry.frameCount == 0) {
      Problem(who + " fights with " + name + ", which has no poses (" + PoseFileName(party, set, 0) + " and " +
              PoseFileName(party, set, 2) + " are missing)");
      return;
    }
    // A frame belongs to the first pose whose range ends at or after it, the last pose catching
    // the rest. The scan stops at the first bad frame.
    for (u32 frame = 0; frame < entry.frameCount; ++frame) {
      const FrameSprites sprites = FrameAt(side, entry.frameTable, frame);
      u32 pose = 0;
      while (pose + 1 < kPoseCount && frame > entry.poseRanges[pose].last) ++pose;
      const std::string where = name + ": frame " + std::to_string(frame) + " (pose " + std::to_string(pose) + ")";
      FileProblem problem;
      if (sprites.first.empty()) problem = "starts past the end of its data";
      else if (!(problem = SpriteProblem(sprites.first, false)) && !sprites.second.empty())
        problem = SpriteProblem(sprites.second, false);
      if (problem) {
        Problem(where + " " + *problem);
        break;
      }
    }
    // The attack poses the battle draws from: those with frames of their own.
    std::vector<u32> attacks;
    // An attack pose is one from 2 on whose range starts past frame 0.
    for (u32 pose = 2; pose < kPoseCount; ++pose)
      if (entry.poseRanges[pose].first != 0) attacks.push_back(pose);
    if (attacks.empty()) {
      if (entry.poseRanges[2].last == 0) {
        Problem(name + " has no attack poses (" + PoseFileName(party, set, 2) + " is missing), so it never strikes");
        attacks.clear();
      } else {
        attacks.push_back(2);  // the battle falls back on pose 2
      }
    }
    for (u32 pose : attacks) {
      const PoseRange range = entry.poseRanges[pose];
      const PoseInfo& info = entry.poses[pose];
      // The blow lands when the frame the fighter steps to is a hit frame:
      // one after the pose's first, up to one past its last.
      const bool lands = std::any_of(info.hitFrames.begin(), info.hitFrames.end(), [&](u8 f) {
        // With a range of 10 to 14, hit frames 11 to 15 land.
        return f != 0 && f > range.first && f <= static_cast<u32>(range.last) + 1;
      });
      if (lands) continue;
      const bool none = std::all_of(info.hitFrames.begin(), info.hitFrames.end(), [](u8 f) { return f == 0; });
      Problem(PoseFileName(party, set, pose) + "z: attack pose " + std::to_string(pose) + " of " + name + " has " +
              (none ? "no hit frames" : "no hit frame among its " + Count(range.last - range.first + 1u, "frame", "frames")) +
              ", so its blows never land");
    }
    // The portrait the battle shows beside the fighter.
    const u8 number = PortraitForSet(plist_, set);
    // When PortraitForSet gives kNoPortrait the fighter shows none and there is nothing to judge.
    if (number == kNoPortrait) return;
    const std::string portrait = PortraitName(number);
    if (!Exists(portrait)) {
      Note(name + " has no portrait " + portrait + ": its battles show one of the stand-ins " +
           std::to_string(kFirstStandIn) + ".." + std::to_string(kFirstStandIn + kStandIns - 1));
      return;
    }
    if (FirstLook(portrait))
      if (auto b = NeedUpTo(portrait, kPortraitLimit, "a fighter's portrait")) FileProblemAt(portrait, SpriteProblem(*b, true));
  }

  void CheckBattleMaps() {
    if (battleMaps_.empty()) return;
    // Battle music is needed only when some battle can happen.
    for (u32 track : kBattleMusic) music_.emplace(track, "a battle");
    for (u32 map : battleMaps_) {
      // A map listed in GW\BK\AAAA uses its one background; any other map draws at random from all
      // backgrounds but kUnusedBackground.
      const auto listed = ListedBackground(backgrounds_, map);
      if (listed) {
        CheckBackground(*listed, "map " + std::to_string(map) + "'s battles");
        continue;
      }
      std::vector<std::string> missing;
      for (u32 n = 0; n < kRandomBackgrounds; ++n)
        if (n != kUnusedBackground && !Exists(BackgroundPictureName(n))) missing.push_back(BackgroundPictureName(n));
      // Missing random backgrounds are summed up in one problem for each map, naming the first;
      // nothing else is judged then.
      if (!missing.empty()) {
        Problem("map " + std::to_string(map) + ": GW\\BK\\AAAA gives it no battle background, so its battles take one of " +
                std::to_string(kRandomBackgrounds - 1) + " at random, of which " +
                Count(missing.size(), "is", "are") + " missing (" + missing.front() + (missing.size() > 1 ? " ..." : "") + ")");
        continue;
      }
      for (u32 n = 0; n < kRandomBackgrounds; ++n)
        if (n != kUnusedBackground) CheckBackground(n, "map " + std::to_string(map) + "'s battles");
    }
  }

  void CheckBackground(u32 n, const std::string& who) {
    const std::string picture = BackgroundPictureName(n);
    // Each background is judged once, on its first look, as a 1280x500 TGA.
    if (!Refers(who, "take background " + std::to_string(n), picture) || !FirstLook(picture)) return;
    if (auto b = Read(picture)) FileProblemAt(picture, TgaProblem(*b, 1280, 500));
    const std::string overlay = OverlayName(n);
    // An overlay is optional, and an empty one is ignored.
    if (auto b = Read(overlay); b && !b->empty()) FileProblemAt(overlay, SpriteProblem(*b, false));
  }

  void CheckMusic() {
    for (const auto& [track, who] : music_) {
      const std::string name = MusicTrackFileName(track);
      // Each track is judged once, with the first place that plays it as the reference.
      if (!Refers(who, "plays music " + std::to_string(track), name) || !FirstLook(name)) continue;
      if (auto b = Read(name)) FileProblemAt(name, SoundProblem(*b));
    }
  }

  // The effect animations of the moves and objects a battle can use.
  void CheckMoveEffects() {
    // Records run from 1 to count; loaded() is tested each time, so nothing is read from a table
    // that failed to load.
    for (u32 n = 1; n <= moves_.count && moves_.loaded(); ++n)
      BattleEffect("move " + std::to_string(n), MoveFromBytes(moves_.Record(n)).effect);
    for (u32 n = 1; n <= objects_.count && objects_.loaded(); ++n)
      BattleEffect("object " + std::to_string(n), ObjectFromBytes(objects_.Record(n)).effect);
  }

  void CheckFlagsNeeded() {
    // needed_ keeps every place that needs a flag, so each gets its own note.
    for (const auto& [flag, where] : needed_)
      if (!settable_.count(flag)) Note(where + " needs flag " + std::to_string(flag) + ", which nothing sets");
  }

  std::optional<fs::path> disc_;  // the game disc's folder, when one is given
  CheckReport report_;
  // The shown text of every line reported so far, notes with a "note: " start.
  std::set<std::string> lines_;
  // Lower-cased names of the files already judged (FirstLook).
  std::set<std::string> looked_;
  Table objects_, moves_, people_;
  std::vector<PersonRecord> party_;
  std::vector<u8> backgrounds_, plist_;
  // Engaged once the picture list has been tried, even when the file was missing.
  std::optional<std::vector<PictureListEntry>> pictureList_;
  // Each map is held behind a unique_ptr, so a MapInfo* such as RunScript's current map stays
  // valid while more maps are added.
  std::map<u32, std::unique_ptr<MapInfo>> maps_;
  std::map<u32, u32> tileSets_;
  // For each tile set: its tile count, or none when the set could not be counted.
  std::map<u32, std::optional<u32>> tileCounts_;
  std::deque<u32> mapQueue_;
  // Scripts waiting to run, each with the map it starts on.
  std::deque<std::pair<u32, u32>> scriptRuns_;
  std::set<std::pair<u32, u32>> ranScripts_;
  // Passages already judged, by map number and byte offset.
  std::set<std::pair<u32, u32>> passagesChecked_;
  std::set<u32> shapes_;
  std::vector<Fighter> fighters_;
  std::set<std::pair<bool, u8>> fighterSets_;
  std::set<u32> battleMaps_;
  // Each track with the first place that plays it.
  std::map<u32, std::string> music_;
  // Flag 0 counts as settable from the start.
  std::set<u32> settable_{0};
  std::multimap<u32, std::string> needed_;
  bool shopReached_ = false;
};

}  // namespace

CheckReport CheckDataDirectory(const std::filesystem::path& dir, std::optional<std::filesystem::path> disc) {
  // The data directory is global, so it is swapped for the run and put back afterwards. Cached
  // listings are forgotten both times, so no lookup sees the other directory's files.
  const fs::path previous = datapath::DataDirectory();
  datapath::SetDataDirectory(dir);
  datapath::ForgetListings();
  CheckReport report = Checker(std::move(disc)).Run();
  datapath::SetDataDirectory(previous);
  datapath::ForgetListings();
  return report;
}

const char* const kCheckUsage =
    "Usage: velqara-tool check [--disc DISC] DIR\n"
    "\n"
    "Checks the game data directory DIR as a whole, the way the game will use\n"
    "it, and prints each problem on a line of its own, then the notes, then a\n"
    "summary. File names are matched as the game matches them, without regard\n"
    "to case, so the original game's directory checks as well as the demo's.\n"
    "With --disc, the interface's files (fonts, Lang.str, Forms) missing from\n"
    "DIR are looked for on the game disc as the game looks for them: DISC is\n"
    "the disc's root, which holds the file Qrn.cd and the folder Qrn.\n"
    "\n"
    "- Every file the game reads whatever is played must be there and read\n"
    "  whole: fonts, Lang.str, the tables, the menus' pictures, the world's\n"
    "  effects and pointer, the title, the sound effects, the battle's files.\n"
    "- From a new game's first map and script on, everything the game can\n"
    "  reach: the maps exits and scripts lead to with their files and music,\n"
    "  the scripts events start, their Say files, the talks, portraits and\n"
    "  story pictures, the character sets of every shape in use, the fighter\n"
    "  sets and portraits of everyone who can fight, the battle backgrounds.\n"
    "- Every event, script, talk, people record and shop names flags, people,\n"
    "  objects, moves, scripts and maps that exist.\n"
    "- Every attack pose of a fighter has a frame where its blow lands.\n"
    "\n"
    "What the game manages without (a missing movie, a fighter's portrait the\n"
    "battle stands in for, a flag nothing sets) is a note, not a problem.\n"
    "\n"
    "Exit status: 0 no problems, 1 problems, 2 bad arguments.\n";

int CheckCommand(const std::vector<std::string>& args) {
  // A help argument anywhere prints the usage and succeeds, whatever else is given.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kCheckUsage, stdout);
      return kOk;
    }
  std::vector<std::string> dirs;
  std::optional<fs::path> disc;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--disc") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "check: --disc needs the game disc's directory");
      // The disc directory is set globally and then searched; the path FindGameDisc returns is the
      // one handed to the check.
      datapath::SetDiscDirectory(fs::path(args[++i]));
      disc = datapath::FindGameDisc();
      if (!disc) return Fail(kBadArguments, "check: no game disc (a root holding Qrn.cd and its folder Qrn) at " + args[i]);
    } else if (args[i].empty() || args[i][0] == '-') {
      return Fail(kBadArguments, "check: unknown option " + args[i]);
    } else {
      dirs.push_back(args[i]);
    }
  }
  // Exactly one data directory, and it must exist as a directory.
  if (dirs.size() != 1) return Fail(kBadArguments, "check takes one data directory");
  std::error_code ec;
  if (!fs::is_directory(dirs[0], ec)) return Fail(kBadArguments, "check: " + dirs[0] + " is not a directory");
  const CheckReport report = CheckDataDirectory(dirs[0], disc);
  // Problems are printed first and notes after them, each note with a "note: " start, then a line
  // with the two counts.
  for (const std::string& line : report.problems) std::printf("%s\n", line.c_str());
  for (const std::string& line : report.notes) std::printf("note: %s\n", line.c_str());
  std::printf("%s, %s\n", report.problems.empty() ? "no problems" : Count(report.problems.size(), "problem", "problems").c_str(),
              Count(report.notes.size(), "note", "notes").c_str());
  // Only problems fail the command; notes alone still exit with kOk.
  return report.problems.empty() ? kOk : kFailed;
}

}  // namespace velqara::tool
