/*
 * Owns the 100 character records and the party globals, sets them up on each map load, and handles
 * placement, party changes, inventory, moves and facing. SetUpCharactersForMap loads the map's
 * talk triggers and people, sets step timing, then sets up the leader before members 1..4. On the
 * first load after the title each party slot also goes through FirstSetUp, which can reload the
 * profiles and clear the world state before loading animation and images. Position changes go
 * through PlaceAtPixel, so the cell follows the pixel and pixel (0, 0) means off the map.
 */
#include "world/characters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/clock.h"
#include "core/numbered_file.h"
#include "core/random.h"
#include "gfx/pixel_layout.h"
#include "game/game_state.h"
#include "game/modes.h"
#include "world/character_images.h"
#include "world/map.h"
#include "world/movement.h"
#include "world/save_state.h"
#include "world/world_seams.h"

namespace velqara {

std::array<CharacterRecord, kCharacterSlots> characters;
u32 leaderSlot = 0;
i32 companionSlot = -1;
u16 characterCount = 0;
u8 moveMode = 1;
std::array<u8, kPartySlots> partyShapes{};
std::array<u8, kCharacterSlots> hostileList{};
u8 hostileCount = 0;
i8 walkingSpeed = 2;
i8 textSpeed = 5;
i8 battleSpeed = 2;

namespace {

// These fill skills[0..4]. The slot lists below are copied from skills[5] on, so kMoves3 and
// kMoves4 fill up to skills[20].
constexpr std::array<u16, 5> kFirstMoves = {1, 11, 21, 31, 41};
constexpr std::array<u16, 12> kMoves1 = {22, 23, 24, 25, 26, 27, 5, 6, 7, 18, 46, 47};
constexpr std::array<u16, 8> kMoves2 = {35, 37, 38, 14, 16, 24, 42, 44};
constexpr std::array<u16, 16> kMoves3 = {22, 24, 26, 28, 29, 36, 37, 39, 46, 47, 3, 5, 7, 13, 17, 18};
constexpr std::array<u16, 16> kMoves4 = {12, 13, 14, 15, 16, 17, 18, 19, 20, 26, 28, 30, 39, 40, 48, 49};

// JoinParty raises the level only when slot 3 joins while targetMap is this map.
constexpr u16 kLevelRaiseMap = 3200;
constexpr u32 kLevelRaiseSlot = 3;

void WriteFirstMoves(CharacterRecord& r) { std::copy(kFirstMoves.begin(), kFirstMoves.end(), r.skills.begin()); }

void WriteFixedMoves(CharacterRecord& r, u32 slot) {
  // This overwrites whatever that range held, learned moves included. A slot outside 1..4 gets an
  // empty list and nothing changes.
  const auto moves = FixedMoveList(slot);
  std::copy(moves.begin(), moves.end(), r.skills.begin() + kFirstMoves.size());
}

// v grown n times by pct percent (integer steps), at most cap.
u32 Grow(u32 v, i32 n, u32 pct, u32 cap) {
  // u64 keeps x * pct from overflowing before the cap applies. Grow(815, 2, 105, 9999) gives 815
  // -> 855 -> 897.
  u64 x = v;
  for (i32 i = 0; i < n; ++i) {
    x = x * pct / 100;
    if (x > cap) x = cap;  // growth only climbs: capping on the way ends the same
  }
  return static_cast<u32>(std::min<u64>(x, cap));
}

// Slot 3 joining on map 3200: 15 levels more, stats rebuilt for the level.
void RaiseSlot3(CharacterRecord& r) {
  PersonRecord& p = r.profile;
  // Level 30 becomes 45, so n = 1, maxHp = 855, maxIe = 598 and agility = 222. The level is capped
  // at 95.
  p.level = static_cast<u16>(std::min<u32>(p.level + 15u, 95u));
  // Below level 44 the stats keep their level-44 base values.
  const i32 n = std::max<i32>(0, static_cast<i32>(p.level) - 44);
  p.exp = Grow(1220, n, 109, 0xFFFFFFFFu);
  p.maxHp = static_cast<u16>(Grow(815, n, 105, 9999));
  p.hp = p.maxHp;
  p.maxIe = static_cast<u16>(Grow(570, n, 105, 9999));
  p.ie = p.maxIe;
  p.agility = static_cast<u16>(Grow(212, n, 105, 999));
  const double levelFactor = 1.0 + 0.04 * p.level;
  // The division by 10 is an integer one, applied before the factor. At level 45: (598 + 855) / 10
  // = 145, times 2.8 gives strike 406. Guard is (581.2 + 133.2) * 0.125 * 2.8 = 250.
  p.strike = static_cast<u16>(std::trunc(static_cast<double>((p.maxIe + p.hp) / 10) * levelFactor));
  p.guard = static_cast<u16>(
      std::trunc(((p.maxIe + p.hp) * 0.4 + p.agility * 0.6) * 0.125 * levelFactor));
}

bool InGameStart() { return frameCallback == &GameStart; }

// Placement of a member beside the leader: the first walkable neighbour of
// the leader's cell, else the leader's own pixel. False when the member is
// not placed (leader off the map, or already on it during GameStart).
bool PlaceBesideLeader(u32 slot) {
  // The modulo keeps the index inside the array whatever leaderSlot holds.
  CharacterRecord& leader = characters[leaderSlot % kCharacterSlots];
  CharacterRecord& member = characters[slot];
  if (!OnMap(leader)) return false;
  // During GameStart a member that already stands on the map keeps its place.
  if (InGameStart() && OnMap(member)) return false;
  static constexpr i32 kAround[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  const i32 x = leader.cellX, y = leader.cellY;
  // The first in-bounds, collision-free cell in kAround order wins. With no current map no cell
  // qualifies and the member takes the leader's own pixel.
  for (const auto& d : kAround) {
    const i32 cx = x + d[0], cy = y + d[1];
    if (cx < 0 || cy < 0 || cx >= static_cast<i32>(kMapWidth) || cy >= static_cast<i32>(kMapHeight)) continue;
    if (currentMap && CollisionAt(static_cast<u32>(cx), static_cast<u32>(cy)) == 0) {
      const MapPixel p = CellToPixel(static_cast<u32>(cx), static_cast<u32>(cy));
      PlaceAtPixel(member, p.x, p.y);
      return true;
    }
  }
  PlaceAtPixel(member, leader.pixelX, leader.pixelY);
  return true;
}

// The one-time part of a party slot's set-up (the first load after the title).
void FirstSetUp(u32 slot) {
  CharacterRecord& r = characters[slot];
  // Unless newGameFlag is set together with newGameChoice 0, the profiles are reread and the
  // slot's world part is cleared.
  if (newGameFlag == 0 || newGameChoice != 0) {
    LoadPartyProfiles();
    ResetWorldState(r);
  }
  r.recordTag = slot;
  // With newGameFlag 0, the shape stored in partyShapes replaces the one in the profile.
  if (newGameFlag == 0) r.profile.shapeId = partyShapes[slot];
  LoadCharacterAnimation(r, r.profile.shapeId);
  LoadCharacterImages(r, r.profile.shapeId, SpriteLayoutCode());
}

void StandStill(CharacterRecord& r) {
  r.profile.behaviour = 0;
  // In the facing order 0 up ... 7 up-left, 4 is straight down.
  r.facing = 4;
  r.action = kActionStand;
  SetStepSizes(r);
}

}  // namespace

std::span<const u16> FirstMoveList() { return kFirstMoves; }

std::span<const u16> FixedMoveList(u32 slot) {
  switch (slot) {
    case 1: return kMoves1;
    case 2: return kMoves2;
    case 3: return kMoves3;
    case 4: return kMoves4;
    default: return {};
  }
}

// Exactly (0, 0) counts as off the map; a character with only one coordinate at 0 is still on it.
bool OnMap(const CharacterRecord& r) { return r.pixelX != 0 || r.pixelY != 0; }

void PlaceAtPixel(CharacterRecord& r, u32 x, u32 y) {
  r.pixelX = x;
  r.pixelY = y;
  // Off the map the cell keeps its last value, since the pixel cannot give one.
  if (OnMap(r)) {
    const MapCell c = PixelToCell(x, y);
    r.cellX = c.x;
    r.cellY = c.y;
  }
}

void SaveCurrentPosition(CharacterRecord& r) {
  r.savedPixelX = r.pixelX;
  r.savedPixelY = r.pixelY;
  r.savedCellX = r.cellX;
  r.savedCellY = r.cellY;
}

void SetUpCharactersForMap(u32 mapNumber) {
  movingCount = 0;
  // The party slots count as set up only after the game has been initialised; the check below
  // raises the count to 5 in any case.
  characterCount = gameInitialised ? kPartySlots : 0;
  SetMovementMap();
  LoadTalkTriggers(mapNumber);
  LoadMapPeople(mapNumber);
  // Without a people file no NPC is set up; the party's slots are in use
  // all the same (drawn, animated, timed).
  if (characterCount < kPartySlots) characterCount = kPartySlots;
  SetStepTiming();
  // The leader is placed first because PlaceBesideLeader, used for the companion, reads the
  // leader's position.
  leaderSlot = 0;
  SetUpLeader();
  for (u32 s = 1; s < kPartySlots; ++s) SetUpMember(s);
  idleInterval = 0;
}

void SetUpLeader() {
  CharacterRecord& r = characters[0];
  if (gameInitialised == 0) FirstSetUp(0);
  StandStill(r);
  // The default is the saved leader cell. A new game takes the cell of the map's target entry
  // instead, clamped by the modulo.
  u32 cx = savedLeaderCellX, cy = savedLeaderCellY;
  if (newGameFlag == 1) {
    if (currentMap) {
      const EntryPoint& e = currentMap->entries[targetEntry % kEntryPoints];
      cx = e.cellX();
      cy = e.cellY();
    }
    WriteFirstMoves(r);
  }
  const MapPixel p = CellToPixel(cx, cy);
  PlaceAtPixel(r, p.x, p.y);
  // The saved pixel and cell start equal to the new ones, so the first frame sees no movement.
  SaveCurrentPosition(r);
  partyShapes[0] = r.profile.shapeId;
}

void SetUpMember(u32 slot) {
  // Slot 0 is set up only by SetUpLeader.
  if (slot == 0 || slot >= kPartySlots) return;
  CharacterRecord& r = characters[slot];
  if (gameInitialised == 0) FirstSetUp(slot);
  StandStill(r);
  // Only the companion is placed on the map; every other member is taken off it.
  if (companionSlot == static_cast<i32>(slot)) PlaceBesideLeader(slot);
  else PlaceAtPixel(r, 0, 0);
  if (newGameFlag == 1) {
    WriteFirstMoves(r);
    WriteFixedMoves(r, slot);
  }
  SaveCurrentPosition(r);
  partyShapes[slot] = r.profile.shapeId;
}

u32 LoadPartyProfiles() {
  const auto file = ReadDataFile("Tables\\People.dbc");
  if (!file) return 0;
  SetPartyProfiles(*file);
  return 1;
}

void SetPartyProfiles(ByteSpan file) {
  // The min keeps the subspan legal when the file is shorter than the header; the body is then
  // empty and every record is built from no bytes.
  const ByteSpan body = file.subspan(std::min<std::size_t>(file.size(), kTableHeaderBytes));
  for (u32 s = 0; s < kPartySlots; ++s) {
    const std::size_t at = static_cast<std::size_t>(s) * kPersonRecordBytes;
    const ByteSpan bytes = at < body.size() ? body.subspan(at, std::min(kPersonRecordBytes, body.size() - at))
                                            : ByteSpan{};
    PersonRecord& p = characters[s].profile;
    p = PersonFromBytes(bytes);
    // exp x 1.09 truncated; the largest exps give the largest u32.
    p.expNext = static_cast<u32>(std::min(std::trunc(static_cast<double>(p.exp) * 1.09), 4294967295.0));
  }
}

void ResetWorldState(CharacterRecord& r) {
  r.skills.fill(0);
  r.itemIds.fill(0);
  r.itemCounts.fill(0);
  r.reserved0 = 0;
  r.actionFrames.fill(0);
  r.equipment.fill(0);
  r.frame = r.frameTick = 0;
  r.facing = r.lastFacing = 0;
  r.cellX = r.cellY = r.savedCellX = r.savedCellY = 0;
  r.pixelX = r.pixelY = r.savedPixelX = r.savedPixelY = r.homePixelX = r.homePixelY = 0;
  r.targetPixelX = r.targetPixelY = 0;
  r.stepX = r.stepY = 0;
  r.talking = 0;
  r.reserved1 = 1;
  r.reserved2 = r.reserved3 = 0;
  r.itemKinds = 0;
  r.pathPos = 0;
  r.reserved4.fill(0);
  r.idleLast = 0;
  r.walkFrameMs = r.runFrameMs = 0;
  r.reserved5 = 0;
  r.scriptWalk = 0;
  r.savedHp = 0;
  // Both components start unset, so FaceToward's first call decides the facing from its own target
  // alone.
  r.dirX = r.dirY = kNoDirection;
  const u32 now = TimeGetTime();
  // stepLast equals the reading time, so the first StepDue waits a full interval.
  r.stepLast = r.stepNow = r.idleNow = now;
}

void JoinParty(u32 slot) {
  if (slot == 0 || slot >= kPartySlots) return;
  // When the member is not placed, its moves are left unchanged too.
  if (!PlaceBesideLeader(slot)) return;
  CharacterRecord& r = characters[slot];
  WriteFixedMoves(r, slot);
  if (slot == kLevelRaiseSlot && targetMap == kLevelRaiseMap) RaiseSlot3(r);
}

void LeaveParty(u32 slot) {
  if (slot >= kCharacterSlots) return;
  // recordTag 0 marks the slot as not in use.
  characters[slot].recordTag = 0;
  PlaceAtPixel(characters[slot], 0, 0);
}

void HideCharacter(u32 slot) {
  if (slot >= kCharacterSlots) return;
  CharacterRecord& r = characters[slot];
  // Each coordinate is stored only if non-zero, so home keeps the last real position.
  if (r.pixelX != 0) r.homePixelX = r.pixelX;
  if (r.pixelY != 0) r.homePixelY = r.pixelY;
  PlaceAtPixel(r, 0, 0);
}

void ShowCharacter(u32 slot) {
  if (slot >= kCharacterSlots) return;
  CharacterRecord& r = characters[slot];
  // A character already on the map stays put. With home at (0, 0) it stays off the map.
  if (!OnMap(r)) PlaceAtPixel(r, r.homePixelX, r.homePixelY);
}

void SetCharacterPixel(u32 slot, u32 x, u32 y) {
  if (slot >= kCharacterSlots) return;
  PlaceAtPixel(characters[slot], x, y);
}

void RefreshMemberPixels() {
  for (u32 s = 1; s < kPartySlots; ++s) {
    CharacterRecord& r = characters[s];
    // A member with either coordinate 0 is skipped, which is stricter than OnMap.
    if (r.pixelX == 0 || r.pixelY == 0) continue;
    const MapPixel p = CellToPixel(r.cellX, r.cellY);
    PlaceAtPixel(r, p.x, p.y);
    SaveCurrentPosition(r);
  }
}

void BuildHostileList() {
  hostileCount = 0;
  for (u32 s = kPartySlots; s < kCharacterSlots; ++s) {
    const CharacterRecord& r = characters[s];
    // Only slots 5..99 that are on the map with shapeId 120..189 are listed. At most 95 slots
    // qualify, so the 100-entry list holds them all.
    if (OnMap(r) && r.profile.shapeId >= 120 && r.profile.shapeId <= 189) hostileList[hostileCount++] = static_cast<u8>(s);
  }
}

void ResetPartyPaths() {
  for (u32 s = 0; s < kPartySlots; ++s) {
    CharacterRecord& r = characters[s];
    r.path.fill(0);
    r.homePixelX = r.pixelX;
    r.homePixelY = r.pixelY;
  }
}

void SetStepTiming() {
  const i32 s = walkingSpeed;
  for (u32 k = 0; k < characterCount && k < kCharacterSlots; ++k) {
    // walkingSpeed 2 gives 36 ms a walk step and 27 ms a run step; speed 10 gives 12 and 3. Only
    // slots below characterCount are set.
    characters[k].walkFrameMs = static_cast<u32>(42 - 3 * s);
    characters[k].runFrameMs = static_cast<u32>(33 - 3 * s);
  }
}

u32 AddItem(CharacterRecord& r, u16 id, u16 n) {
  if (id == 0) return kItemSlots;  // object 0 is no object
  // The stack grows by n while it stays under 3000 - n; otherwise it goes to 3000. With n = 20, a
  // count of 100 becomes 120 and 2990 becomes 3000.
  const i32 limit = static_cast<i32>(kItemCountLimit) - n;
  auto raise = [&](u16& count) {
    count = static_cast<i32>(count) < limit ? static_cast<u16>(count + n) : kItemCountLimit;
  };
  for (u32 k = 0; k < kItemSlots; ++k) {
    // Every slot is searched for an existing stack before any empty slot is used, so an id is not
    // split over two stacks.
    if (r.itemIds[k] == id) {
      raise(r.itemCounts[k]);
      return k;
    }
  }
  for (u32 k = 0; k < kItemSlots; ++k) {
    if (r.itemIds[k] == 0) {
      r.itemIds[k] = id;
      raise(r.itemCounts[k]);
      r.itemKinds += 1;
      // This returns the count of stacks ever started, not the slot index; RemoveItem does not
      // lower it.
      return r.itemKinds;
    }
  }
  return kItemSlots;
}

u32 RemoveItem(CharacterRecord& r, u16 id) {
  if (id == 0) return 0;
  for (u32 k = 0; k < kItemSlots; ++k) {
    if (r.itemIds[k] == id) {
      r.itemIds[k] = 0;
      r.itemCounts[k] = 0;
      return 1;
    }
  }
  return 0;
}

void LearnSkill(CharacterRecord& r, u16 id) {
  // A move already known is not added twice; when every slot is taken the new id is dropped.
  if (std::find(r.skills.begin(), r.skills.end(), id) != r.skills.end()) return;
  const auto empty = std::find(r.skills.begin(), r.skills.end(), u16{0});
  if (empty != r.skills.end()) *empty = id;
}

u8 FaceToward(CharacterRecord& r, u32 x, u32 y) {
  const i64 dx = std::abs(static_cast<i64>(x) - static_cast<i64>(r.pixelX));
  const i64 dy = std::abs(static_cast<i64>(y) - static_cast<i64>(r.pixelY));
  // With dx = dy neither branch runs and both components keep their old values. (100,100) toward
  // (130,110): dx 30 > 2 * 10, so dirY is cleared, dirX = 2 and the facing is 2.
  if (dy < dx) {
    if (dx > 2 * dy) r.dirY = kNoDirection;
    if (x > r.pixelX) r.dirX = 2;
    if (x < r.pixelX) r.dirX = 6;
  }
  if (dx < dy) {
    if (dy > 2 * dx) r.dirX = kNoDirection;
    if (y > r.pixelY) r.dirY = 4;
    if (y < r.pixelY) r.dirY = 0;
  }
  if (r.dirX < kNoDirection) r.facing = r.dirX;
  if (r.dirY < kNoDirection) r.facing = r.dirY;
  // Two set components are averaged: dirX 2 with dirY 4 gives 3, and dirX 6 with dirY 0 gives 7,
  // after dirY is turned into 8 so that up-left is not averaged as down.
  if (r.dirX < kNoDirection && r.dirY < kNoDirection) {
    if (r.dirX > 4 && r.dirY == 0) r.dirY = 8;
    r.facing = static_cast<u8>((r.dirX + r.dirY) / 2);
  }
  return r.facing;
}

void RandomFacing(CharacterRecord& r) { r.facing = static_cast<u8>(RandomRange(0, 8)); }

void ResetCharacters() {
  // Default construction resets the image sets along with every field.
  for (CharacterRecord& r : characters) r = CharacterRecord{};
  leaderSlot = 0;
  companionSlot = -1;
  characterCount = 0;
  moveMode = 1;
  partyShapes.fill(0);
  hostileList.fill(0);
  hostileCount = 0;
  walkingSpeed = 2;
  textSpeed = 5;
  battleSpeed = 2;
}

// ---------------------------------------------------------------- seams

void TakePartyOffMap() {
  for (u32 s = 0; s < kPartySlots; ++s) PlaceAtPixel(characters[s], 0, 0);
}
void RecomputePartyPixels() { RefreshMemberPixels(); }
bool CompanionSet() { return companionSlot >= 1 && companionSlot < static_cast<i32>(kPartySlots); }
void PlaceCompanion() {
  // Going through JoinParty also rewrites the fixed moves and can apply the slot 3 level raise.
  if (CompanionSet()) JoinParty(static_cast<u32>(companionSlot));
}
void SetPartyWalkMode() { moveMode = 1; }
void ClearCompanion() { companionSlot = -1; }
void KeepLeaderAtSavedPixel() {
  CharacterRecord& r = characters[leaderSlot % kCharacterSlots];
  PlaceAtPixel(r, r.savedPixelX, r.savedPixelY);
}
void RecomputeCompanionCell() {
  if (!CompanionSet()) return;
  CharacterRecord& r = characters[static_cast<u32>(companionSlot)];
  // Placing the companion at its own pixel recomputes its cell from that pixel.
  PlaceAtPixel(r, r.pixelX, r.pixelY);
}
void ResetPartyPathsAndHomes() { ResetPartyPaths(); }
void PlaceLeaderAtPixel(u32 px, u32 py) { PlaceAtPixel(characters[leaderSlot % kCharacterSlots], px, py); }

}  // namespace velqara
