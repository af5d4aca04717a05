#pragma once
// Saved games: one 11013-byte file a slot ("Recd\vol.sN"), holding where
// the party stands, the story flags, the five party records and the five
// settings, and the directory saves live in.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

inline constexpr u32 kSaveFileBytes = 11013;
inline constexpr u32 kSavePartyRecordBytes = 560;
inline constexpr u32 kSaveFlagsOffset = 16;
inline constexpr u32 kSaveRecordsOffset = 8208;
inline constexpr u32 kSaveSettingsOffset = 11008;

// Where saves go: `--save-dir` when given; else the data directory when it
// can be written; else the user's data directory. The installed demo's saves
// always go to "demo" in the user's data directory: that copy is shared by
// every user, replaced by the next install, and its saves must not take
// another game's slots. Chosen at start-up; until then (and after
// SetSaveDirectory("")) the data directory.
void SetSaveDirectory(const std::string& directory);
std::string SaveDirectory();
// Picks the directory as above (an empty override = none).
void ChooseSaveDirectory(const std::string& overrideDir, const std::string& dataDir, bool installedDemo = false);
// The real path of a save file named as the game names it ("Recd\vol.s3").
std::string SavePath(const std::string& gameName);
// "Recd\vol.s%d" for the slot.
std::string SaveFileName(i32 slot);

// A save file's fields, as the file holds them.
struct SavedMember {
  std::array<u8, 200> profile{};  // the person record's bytes
  std::array<u16, 50> skills{};
  std::array<u16, 56> itemIds{};
  std::array<u16, 56> itemCounts{};
  u16 reserved0 = 0;
  std::array<u16, 5> equipment{};
  u32 purse = 0;
  u32 recordTag = 0;
  u16 cellX = 0, cellY = 0;
  u32 reserved2 = 0;
  u32 itemKinds = 0;
  u32 reserved3 = 0;
};
struct SaveData {
  u16 map = 0;
  u16 leaderCellX = 0, leaderCellY = 0;
  u8 moveMode = 1;
  i32 companionSlot = -1;
  std::array<u8, 5> partyShapes{};
  std::array<u8, 8192> storyFlags{};
  std::array<SavedMember, 5> members{};
  // music level, effect level, text speed, walking speed, battle speed
  std::array<u8, 5> settings{};
};
// The 11013 bytes of a save, and back (none unless exactly that size).
std::vector<u8> SerializeSave(const SaveData& save);
std::optional<SaveData> ParseSave(ByteSpan bytes);
// The game as it stands, as a save holds it.
SaveData CaptureSave();
// The file's bytes for the game as it stands.
std::vector<u8> BuildSaveFile();
// Whether the bytes are a save this game can load: the size, the map's
// cell inside the map's bounds when the map is known, moveMode 1 or 2,
// companionSlot -1 or 1..4.
bool SaveBytesValid(ByteSpan bytes);

// Writes the slot (through a temporary file renamed over it; "Recd" is made
// when missing). False when nothing could be written; the old file stays.
bool SaveGame(i32 slot);
// Whether the slot's file exists and holds a valid save.
bool SaveExists(i32 slot);
// The header into targetMap, the view cell, the saved leader cell, moveMode,
// companionSlot and partyShapes; then walking, gameInitialised 0 and
// scriptNumber 0. 1, or 0 (nothing changed) when newGameFlag is 1 or the
// file is missing or not valid.
u32 ReadSaveHeader(i32 slot);
// The body back into the game (the settings bytes are not read), from the
// bytes the header was read from when it was this slot's; then
// newGameFlag = 1. Nothing when the file is missing or not valid.
void LoadSaveBody(i32 slot);

// Tests: the hook that makes the next write fail after `bytes` bytes
// (-1 = off).
void FailSaveWritesAfter(i64 bytes);

}  // namespace velqara
