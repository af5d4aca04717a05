/*
 * Saves and loads the game as fixed-size byte files, one a slot. CaptureSave copies the live
 * globals and the five party records into a SaveData, SerializeSave writes it field by field
 * through Writer, and SaveGame writes those bytes to the slot's path. Loading takes two calls in
 * order: ReadSaveHeader reads and checks the file, keeps the parsed save in headerSave and sets
 * the map, view and leader position. LoadSaveBody then reuses that kept save when the slot
 * matches, or reads the file again, and copies the flags and party records back.
 */
#include "world/save_game.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/atomic_file.h"
#include "core/user_dirs.h"
#include "core/data_path.h"
#include "core/debug.h"
#include "game/game_state.h"
#include "media/sound.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/map_events.h"
#include "world/save_state.h"
#include "world/story_flags.h"
#include "world/view.h"
#include "world/shop.h"
#include "world/world_seams.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;

// Empty means not chosen yet; SaveDirectory then falls back to the data directory, or "." when
// that is empty too.
std::string saveDirectory;
// The save the header was read from, kept for the body so that both come
// from the same bytes and the file is read once a load.
std::optional<SaveData> headerSave;
// -1 means no header is kept. LoadSaveBody clears this and headerSave every time, so a kept save
// serves at most one body load.
i32 headerSlot = -1;

// The writer and reader walk the same list of fields, so the two can never
// disagree on an offset.
class Writer {
 public:
  explicit Writer(std::vector<u8>& out) : out_(out) {}
  void U8(u8 v) { out_.push_back(v); }
  // Low byte first: 0x1234 is written 34 12. U32 writes its low half first, so every field is
  // little-endian.
  void U16(u16 v) {
    U8(static_cast<u8>(v));
    U8(static_cast<u8>(v >> 8));
  }
  void U32(u32 v) {
    U16(static_cast<u16>(v));
    U16(static_cast<u16>(v >> 16));
  }
  template <std::size_t N>
  void Bytes(const std::array<u8, N>& a) { out_.insert(out_.end(), a.begin(), a.end()); }
  template <std::size_t N>
  void Words(const std::array<u16, N>& a) {
    for (u16 v : a) U16(v);
  }

 private:
  std::vector<u8>& out_;
};

class Reader {
 public:
  explicit Reader(ByteSpan in) : in_(in) {}
  // Past the end this answers 0 instead of failing; ParseSave accepts only an exact-size span, and
  // its fields fill that size exactly.
  u8 U8() { return at_ < in_.size() ? in_[at_++] : 0; }
  u16 U16() {
    // The low byte is read in its own statement so that the two reads of one value happen in a
    // fixed order.
    const u16 lo = U8();
    return static_cast<u16>(lo | U8() << 8);
  }
  u32 U32() {
    const u32 lo = U16();
    return lo | static_cast<u32>(U16()) << 16;
  }
  template <std::size_t N>
  void Bytes(std::array<u8, N>& a) {
    for (u8& v : a) v = U8();
  }
  template <std::size_t N>
  void Words(std::array<u16, N>& a) {
    for (u16& v : a) v = U16();
  }

 private:
  ByteSpan in_;
  std::size_t at_ = 0;
};

// Nothing when the save name cannot be resolved in the save directory or the file cannot be
// opened.
std::optional<std::vector<u8>> ReadSlotFile(i32 slot) {
  const auto path = datapath::Resolve(SaveDirectory(), SaveFileName(slot));
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than a save holds tells a long file from a right one.
  std::vector<u8> bytes(kSaveFileBytes + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // gcount is the count actually read: a 9-byte file gives 9 bytes, and a file of 11014 or more
  // gives 11014. Both then fail the exact-size check.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::optional<SaveData> LoadValidSave(i32 slot) {
  const auto bytes = ReadSlotFile(slot);
  if (!bytes || !SaveBytesValid(ByteSpan(*bytes))) return std::nullopt;
  return ParseSave(ByteSpan(*bytes));
}

// A data directory counts as writable when its "Recd" entry, if it resolves, can be written.
// Otherwise the directory itself must be writable.
bool Writable(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  if (auto recd = datapath::Resolve(dir, "Recd")) return ::access(recd->c_str(), W_OK) == 0;
  return ::access(dir.c_str(), W_OK) == 0;
}

// The user's data directory, or ".velqara" in the working directory when
// the environment names none.
fs::path UserSaveDirectory() {
  const fs::path user = velqara::UserDataDirectory();
  return user.empty() ? fs::path(".velqara") : user;
}

}  // namespace

void SetSaveDirectory(const std::string& directory) { saveDirectory = directory; }

std::string SaveDirectory() {
  if (!saveDirectory.empty()) return saveDirectory;
  const std::string data = datapath::DataDirectory().string();
  return data.empty() ? "." : data;
}

// The first rule that applies wins: override, demo, writable data directory, user directory. For
// example, with an empty override, no demo and an empty dataDir, "." is tested and kept when
// writable.
void ChooseSaveDirectory(const std::string& overrideDir, const std::string& dataDir, bool installedDemo) {
  if (!overrideDir.empty()) saveDirectory = overrideDir;
  else if (installedDemo) saveDirectory = (UserSaveDirectory() / "demo").string();
  else if (Writable(dataDir.empty() ? fs::path(".") : fs::path(dataDir))) saveDirectory = dataDir.empty() ? "." : dataDir;
  else saveDirectory = UserSaveDirectory().string();
}

std::string SavePath(const std::string& gameName) {
  if (auto p = datapath::ResolveForWrite(SaveDirectory(), gameName)) return p->string();
  return {};
}

std::string SaveFileName(i32 slot) {
  char name[32];
  // "%.1d" prints at least one digit, so slot 3 gives "Recd\vol.s3".
  std::snprintf(name, sizeof name, "%s%.1d", "Recd\\vol.s", slot);
  return name;
}

// The fields add up to 11013 bytes: 16 of header, 8192 of flags from offset 16, 5 x 560 of records
// from 8208, and 5 settings from 11008.
std::vector<u8> SerializeSave(const SaveData& s) {
  std::vector<u8> out;
  out.reserve(kSaveFileBytes);
  Writer w(out);
  w.U16(s.map);
  w.U16(s.leaderCellX);
  w.U16(s.leaderCellY);
  w.U8(s.moveMode);
  // A companionSlot of -1 is written as 0xFFFFFFFF and comes back as -1 through the cast in
  // ParseSave.
  w.U32(static_cast<u32>(s.companionSlot));
  w.Bytes(s.partyShapes);
  w.Bytes(s.storyFlags);
  for (const SavedMember& m : s.members) {
    w.Bytes(m.profile);
    w.Words(m.skills);
    w.Words(m.itemIds);
    w.Words(m.itemCounts);
    w.U16(m.reserved0);
    w.Words(m.equipment);
    w.U32(m.purse);
    w.U32(m.recordTag);
    w.U16(m.cellX);
    w.U16(m.cellY);
    w.U32(m.reserved2);
    w.U32(m.itemKinds);
    w.U32(m.reserved3);
  }
  w.Bytes(s.settings);
  return out;
}

std::optional<SaveData> ParseSave(ByteSpan bytes) {
  // Any other size is refused before a byte is read, so a truncated or padded file never parses.
  if (bytes.size() != kSaveFileBytes) return std::nullopt;
  SaveData s;
  Reader r(bytes);
  s.map = r.U16();
  s.leaderCellX = r.U16();
  s.leaderCellY = r.U16();
  s.moveMode = r.U8();
  s.companionSlot = static_cast<i32>(r.U32());
  r.Bytes(s.partyShapes);
  r.Bytes(s.storyFlags);
  for (SavedMember& m : s.members) {
    r.Bytes(m.profile);
    r.Words(m.skills);
    r.Words(m.itemIds);
    r.Words(m.itemCounts);
    m.reserved0 = r.U16();
    r.Words(m.equipment);
    m.purse = r.U32();
    m.recordTag = r.U32();
    m.cellX = r.U16();
    m.cellY = r.U16();
    m.reserved2 = r.U32();
    m.itemKinds = r.U32();
    m.reserved3 = r.U32();
  }
  r.Bytes(s.settings);
  return s;
}

// This parses the bytes once more just to check them. A companionSlot of 0 or 5, or moveMode 0,
// makes the save invalid.
bool SaveBytesValid(ByteSpan bytes) {
  const auto s = ParseSave(bytes);
  if (!s) return false;
  if (s->leaderCellX >= kMapWidth || s->leaderCellY >= kMapHeight) return false;
  if (s->moveMode != 1 && s->moveMode != 2) return false;
  return s->companionSlot == -1 || (s->companionSlot >= 1 && s->companionSlot <= 4);
}

SaveData CaptureSave() {
  SaveData s;
  // The saved map is targetMap, and the saved leader cell is the one characters[0] stands on.
  s.map = targetMap;
  s.leaderCellX = characters[0].cellX;
  s.leaderCellY = characters[0].cellY;
  s.moveMode = moveMode;
  s.companionSlot = companionSlot;
  s.partyShapes = partyShapes;
  std::copy(storyFlags.begin(), storyFlags.end(), s.storyFlags.begin());
  for (u32 k = 0; k < kPartySlots; ++k) {
    const CharacterRecord& c = characters[k];
    SavedMember& m = s.members[k];
    std::memcpy(m.profile.data(), &c.profile, sizeof c.profile);
    m.skills = c.skills;
    m.itemIds = c.itemIds;
    m.itemCounts = c.itemCounts;
    m.reserved0 = c.reserved0;
    m.equipment = c.equipment;
    m.purse = c.purse;
    m.recordTag = c.recordTag;
    m.cellX = c.cellX;
    m.cellY = c.cellY;
    m.reserved2 = c.reserved2;
    m.itemKinds = c.itemKinds;
    m.reserved3 = c.reserved3;
  }
  // These five bytes are written but never restored: LoadSaveBody leaves the settings as they are.
  s.settings = {static_cast<u8>(MusicLevel), static_cast<u8>(SoundLevel), static_cast<u8>(textSpeed),
                static_cast<u8>(walkingSpeed), static_cast<u8>(battleSpeed)};
  return s;
}

std::vector<u8> BuildSaveFile() { return SerializeSave(CaptureSave()); }

void FailSaveWritesAfter(i64 bytes) { FailFileWritesAfter(bytes); }

bool SaveGame(i32 slot) {
  const std::string path = SavePath(SaveFileName(slot));
  if (path.empty()) return false;
  const bool ok = WriteFileAtomically(path, BuildSaveFile());
  // Runs whether or not the write succeeded.
  datapath::ForgetListings();
  if (!ok) DebugPrint("Failed to save %s!\n", path.c_str());
  return ok;
}

// Each call reads and checks the whole file again.
bool SaveExists(i32 slot) { return LoadValidSave(slot).has_value(); }

u32 ReadSaveHeader(i32 slot) {
  // After a body load newGameFlag is 1, so further header reads answer 0 and change nothing.
  if (newGameFlag == 1) return 0;
  // Clearing first means that a failed read leaves no stale save kept for LoadSaveBody.
  headerSave.reset();
  const auto s = LoadValidSave(slot);
  if (!s) return 0;
  headerSave = s;
  headerSlot = slot;
  targetMap = s->map;
  viewX = s->leaderCellX;
  viewY = s->leaderCellY;
  savedLeaderCellX = s->leaderCellX;
  savedLeaderCellY = s->leaderCellY;
  moveMode = s->moveMode;
  companionSlot = s->companionSlot;
  partyShapes = s->partyShapes;
  moveMode = 1;
  gameInitialised = 0;
  scriptNumber = 0;
  return 1;
}

void LoadSaveBody(i32 slot) {
  // The kept save is reused only for the same slot. Any other slot reads its file afresh.
  const std::optional<SaveData> s = headerSave && headerSlot == slot ? headerSave : LoadValidSave(slot);
  headerSave.reset();
  headerSlot = -1;
  if (!s) return;
  // Nothing that was waiting before the load may fire after it.
  eventMessagePending = 0;
  ClearEventBusy();
  currentEventType = 239;
  useItemEvent = -1;
  useItemObject = -1;
  ForgetShop();

  targetMap = s->map;
  characters[0].cellX = s->leaderCellX;
  characters[0].cellY = s->leaderCellY;
  moveMode = s->moveMode;
  companionSlot = s->companionSlot;
  partyShapes = s->partyShapes;
  std::copy(s->storyFlags.begin(), s->storyFlags.end(), storyFlags.begin());
  for (u32 k = 0; k < kPartySlots; ++k) {
    CharacterRecord& c = characters[k];
    const SavedMember& m = s->members[k];
    std::memcpy(&c.profile, m.profile.data(), sizeof c.profile);
    c.skills = m.skills;
    c.itemIds = m.itemIds;
    c.itemCounts = m.itemCounts;
    c.reserved0 = m.reserved0;
    c.equipment = m.equipment;
    c.purse = m.purse;
    c.recordTag = m.recordTag;
    c.cellX = m.cellX;
    c.cellY = m.cellY;
    c.reserved2 = m.reserved2;
    c.itemKinds = m.itemKinds;
    c.reserved3 = m.reserved3;
  }
  // This also makes later ReadSaveHeader calls return 0 until newGameFlag changes.
  newGameFlag = 1;
}

}  // namespace velqara
