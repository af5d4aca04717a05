#pragma once
// The demo's second act: the village elder's hall (an inside), the bandits'
// fort in the hills (the place of danger), the people and fighters the
// story adds, and the numbers the story and the maps share. The village and
// the pine wood are in demo.h.
#include <array>

#include "core/types.h"

namespace velqara::demo {

// The elder's hall: a wooden hall behind the village square. Its door on
// the village map leads in at kHallDoorEntry; the hall's own door cell leads
// back out to the village's entry kVillageHallEntry.
inline constexpr u32 kHallMap = 112;
inline constexpr u32 kHallTileSet = 112;
inline constexpr u8 kHallMusic = 4;
inline constexpr const char* kHallName = "村長家";  // "The Elder's Hall"
inline constexpr u32 kHallDoorEntry = 1;
inline constexpr u32 kVillageHallEntry = 3;
// The doors: the hall's door cell in its near wall (its exit), the cell of
// the elder's house's door on the village map (the village's exit to the
// hall) and the village's entry kVillageHallEntry just outside it.
inline constexpr int kHallDoorX = 253, kHallDoorY = 259;
inline constexpr int kVillageHallDoorX = 255, kVillageHallDoorY = 249;
inline constexpr int kVillageHallEntryX = 255, kVillageHallEntryY = 250;
// Where the elder stands (before his table and the altar, facing the door),
// and the cell before the chest in the hall's side room, where the party
// stands to open it (the chest itself stands on the next cell along X).
inline constexpr int kElderX = 253, kElderY = 255;
inline constexpr int kHallChestX = 259, kHallChestY = 253;

// The fort of the Black Wind band: a camp behind a palisade up a ravine
// north of the pine wood. The wood's new north path leads in at
// kFortGateEntry; the fort's path back down leads to the wood's
// kForestFortEntry. The palisade's only opening is the gate cell
// (kFortGateX, kFortGateY): whatever stands there bars the way in.
inline constexpr u32 kFortMap = 113;
inline constexpr u32 kFortTileSet = 113;
inline constexpr u8 kFortMusic = 5;
inline constexpr const char* kFortName = "黑風寨";  // "Black Wind Fort"
inline constexpr u32 kFortGateEntry = 1;
inline constexpr u32 kFortInnerEntry = 2;  // just inside the gate
inline constexpr u32 kForestFortEntry = 2;
// The entries' cells: at the foot of the ravine, just inside the gate, and
// on the wood's north track a few steps short of its exit up to the fort.
inline constexpr int kFortFootX = 249, kFortFootY = 265;
inline constexpr int kFortInnerX = 262, kFortInnerY = 249;
inline constexpr int kForestFortX = 263, kForestFortY = 245;
inline constexpr int kFortGateX = 260, kFortGateY = 251;
// Where the chief waits before his hall's door, where Xiaodie is held (the
// cage's own cell), the guards' posts inside (one by the bonfire, one on
// the way up to the hall), and the cell before the chest by the store
// tent, where the party stands to open it (the chest stands on the next
// cell along X).
inline constexpr int kChiefX = 269, kChiefY = 242;
inline constexpr int kCageX = 265, kCageY = 238;
inline constexpr std::array<std::array<int, 2>, 2> kFortGuardPosts = {{{261, 246}, {270, 247}}};
inline constexpr int kFortChestX = 267, kFortChestY = 251;
// The fort's battles are fought before its palisade.
inline constexpr u8 kFortBackground = 2;

// The new people on the maps ("Chr\...NNNNN") and their talk portraits
// ("Root\NNN.rap"). Shapes 100..189 are hostile on a map.
inline constexpr u8 kElderShape = 63;
inline constexpr u8 kXiaodieShape = 64;
inline constexpr u8 kChiefShape = 131;
inline constexpr u8 kLackeyShape = 132;
inline constexpr u32 kElderPortrait = 64;
inline constexpr u32 kXiaodiePortrait = 65;
inline constexpr u32 kChiefPortrait = 131;
inline constexpr u32 kLackeyPortrait = 132;
// Their fighter sets under GW\RE and battle portraits under GW\Photo. An
// opponent fights with the set of its map shape's number, so these are the
// shapes' numbers.
inline constexpr u32 kChiefFighterSet = kChiefShape;
inline constexpr u32 kLackeyFighterSet = kLackeyShape;
// The chief's own effect animation ("GW\EFFECT\EFFTAB31", "EFFDAT31"), for
// his special attack (the effect number of an attack of his people record):
// a black whirlwind that tears up round the one he strikes, drawn on the
// target; he walks up and strikes, and the wind rises at his blow.
inline constexpr u8 kChiefEffect = 31;
inline constexpr int kChiefEffectFrames = 26;

}  // namespace velqara::demo
