#pragma once
// The 100 character records: slots 0..4 are the party (slot 0 the player's
// own character), slots 5..99 the people of the current map. A record's
// first 200 bytes are the person record; the rest is the world's state:
// inventory, moves, position, animation and path.
//
// A character is on the map exactly when (pixelX, pixelY) != (0, 0); its
// cell is then PixelToCell of its pixel.
#include <array>
#include <span>

#include "core/types.h"
#include "gfx/image_formats.h"
#include "ui/data/tables.h"

namespace velqara {

inline constexpr u32 kCharacterSlots = 100;
inline constexpr u32 kPartySlots = 5;
inline constexpr u32 kSkillSlots = 50;
inline constexpr u32 kItemSlots = 56;
inline constexpr u32 kPathSteps = 1024;
inline constexpr u16 kItemCountLimit = 3000;
inline constexpr u8 kNoDirection = 255;

// Actions (the record's `action`).
inline constexpr u8 kActionStand = 0;
inline constexpr u8 kActionWalk = 1;
inline constexpr u8 kActionRun = 2;

struct CharacterRecord {
  PersonRecord profile{};
  std::array<u16, kSkillSlots> skills{};      // move ids, 0 = empty
  std::array<u16, kItemSlots> itemIds{};      // object ids, 0 = empty
  std::array<u16, kItemSlots> itemCounts{};
  u16 reserved0 = 0;                          // saved
  std::array<u16, 5> equipment{};             // saved
  std::array<u8, 6> actionFrames{};           // block size, then frames of actions 0..4
  u32 purse = 0;                              // the leader's purse pays events and the shop
  u32 recordTag = 0;                          // party: slot; NPC: shapeId; 0 = not in use
  u8 scriptWalk = 0;                          // walking under a script movement command
  u32 savedPixelX = 0, savedPixelY = 0;       // pixel at the start of the frame (camera)
  u32 homePixelX = 0, homePixelY = 0;         // where ShowCharacter puts it back
  u16 savedCellX = 0, savedCellY = 0;
  u16 cellX = 0, cellY = 0;
  u32 pixelX = 0, pixelY = 0;                 // the foot point; (0, 0) = off the map
  u16 wanderMinX = 0, wanderMinY = 0, wanderMaxX = 0, wanderMaxY = 0;
  u32 stepX = 0, stepY = 0;                   // pixels per movement step
  u32 reserved1 = 0;                          // 1 after a reset
  u32 talking = 0;                            // held by a talk or a scripted walk
  u32 reserved2 = 0;                          // saved
  u32 itemKinds = 0;                          // item slots ever filled by AddItem (saved)
  u32 reserved3 = 0;                          // saved
  u8 action = 0;                              // 0 stand, 1 walk, 2 run, 3 and 4 one-shot
  u16 spriteWidth = 0, spriteHeight = 0;      // the pictures' size (clickable box)
  u32 spriteOffsetX = 0, spriteOffsetY = 0;   // the pictures' foot point
  u32 targetPixelX = 0, targetPixelY = 0;     // where the current step leads
  i32 pathPos = 0;                            // index of the current step in `path`
  u8 facing = 0, lastFacing = 0;              // 0 up, 1 up-right, ... 7 up-left
  std::array<u8, 2> reserved4{};
  std::array<u8, kPathSteps> path{};          // step directions 1..8, 0 = end
  u16 frame = 0;                              // picture index drawn last
  u16 frameTick = 0;                          // frame within the current action
  u32 walkFrameMs = 0, runFrameMs = 0;        // ms per movement step
  u8 reserved5 = 0;
  u32 idleLast = 0, idleNow = 0;              // time of the last wander decision
  u16 savedHp = 0;                            // hp when the NPC was set up
  ImageSet images;                            // the character's image set (table and data)
  u32 stepLast = 0, stepNow = 0;              // movement-step timer
  u8 dirX = kNoDirection, dirY = kNoDirection;  // the facing rule's components
};

// The records; they live for the whole process, only their contents change.
extern std::array<CharacterRecord, kCharacterSlots> characters;

extern u32 leaderSlot;                 // 0 after every map load
extern i32 companionSlot;              // 1..4, or -1 = none
extern u16 characterCount;             // slots set up for the map; 100 after a load
extern u8 moveMode;                    // 1 walk, 2 run
extern std::array<u8, kPartySlots> partyShapes;
extern std::array<u8, kCharacterSlots> hostileList;
extern u8 hostileCount;
// The walking-speed setting (0..10, 2 at start) that SetStepTiming reads;
// the settings form writes it.
extern i8 walkingSpeed;
// The text-speed setting (0..10, 5 at start) that the talk's typing delay
// follows; the settings form writes it too.
extern i8 textSpeed;
// The battle-speed setting (0..10, 2 at start): a battle runs this / 3 + 1
// logic steps a frame. The settings form writes it too.
extern i8 battleSpeed;

// --- set-up on a map load
// All the character set-up of a map load (GameStart, MapChangeFade).
void SetUpCharactersForMap(u32 mapNumber);
void SetUpLeader();
void SetUpMember(u32 slot);
// Reads the five party person records from "Tables\People.dbc": 1, or 0
// (nothing changed) when it cannot be opened.
u32 LoadPartyProfiles();
// The same from the file's bytes: the five records after the 4-byte header
// into slots 0..4 (what a short file lacks reads as zero), expNext set.
void SetPartyProfiles(ByteSpan file);
// Clears the world part of a record (profile, purse, recordTag, action,
// path and images stay).
void ResetWorldState(CharacterRecord& record);

// --- the party
// Places member `slot` beside the leader and writes its fixed move list.
void JoinParty(u32 slot);
void LeaveParty(u32 slot);
void HideCharacter(u32 slot);
void ShowCharacter(u32 slot);
// Script command: slots of 100 and above are ignored.
void SetCharacterPixel(u32 slot, u32 x, u32 y);
// Members 1..4 on the map: pixel from the cell, saved pixel and cell too.
void RefreshMemberPixels();
void BuildHostileList();
// Slots 0..4: path cleared, home := current pixel.
void ResetPartyPaths();
// walkFrameMs / runFrameMs of every set-up slot from walkingSpeed.
void SetStepTiming();
// Pixel position changes that keep the cell in step.
void PlaceAtPixel(CharacterRecord& record, u32 x, u32 y);
void SaveCurrentPosition(CharacterRecord& record);  // saved pixel and cell := current
bool OnMap(const CharacterRecord& record);

// --- inventory and moves
// Adds n of object `id`: the slot index of an existing stack, the new
// itemKinds for a new stack, or 56 when every slot holds another object.
u32 AddItem(CharacterRecord& record, u16 id, u16 n);
// Removes the whole stack: 1, or 0 when the object is not carried.
u32 RemoveItem(CharacterRecord& record, u16 id);
void LearnSkill(CharacterRecord& record, u16 id);

// --- facing
u8 FaceToward(CharacterRecord& record, u32 x, u32 y);
void RandomFacing(CharacterRecord& record);

// The first five moves every character is given.
std::span<const u16> FirstMoveList();
// The fixed move list of party slot 1..4 (empty for any other slot).
std::span<const u16> FixedMoveList(u32 slot);

// Tests: every record, the party globals and the images back to start.
void ResetCharacters();

}  // namespace velqara
