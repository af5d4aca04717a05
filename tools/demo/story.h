#pragma once
// The demo's story from the opening to the ending: its story flags, scripts,
// Say files and the people's places in the maps' people files, shared by the
// scripts (story.cpp), the talk (village_people.cpp, say_files.cpp) and the
// map events (world_events.cpp). The opening's numbers are in demo.h, the
// maps' in places.h.
//
// The story in short. The opening (script 1) brings 林逸風 and 蘇晴 to
// Bluestone Village, where a bandit of the Black Wind band shows himself and
// vanishes; back in the square (script 3) Auntie Wang tells them that the
// band carried off 小蝶, the elder's granddaughter, and sends them to the
// elder (kElderSummonsFlag). In the elder's hall (script 4) the old man asks
// for help: the fort lies in the hills beyond the pine wood, and the old
// woodcutter may know the way (kQuestFlag). On the way through the wood two
// bandits spring an ambush (script 2, battle 1); 石虎, who has been hunting
// the band, steps out of the trees, one bandit's token 黑風令 opens the fort,
// 蘇晴 goes back to guard the village and 石虎 joins; the woodcutter shows
// the hidden north path (kNorthPathFlag). At the fort (script 6) 石虎 says to
// show the token at the gate; the gatekeeper takes them for new recruits
// and lets them in (script 7). Two guards inside fight them when they come
// close (battles 2 and 3); the chief waits before his hall (script 8,
// battle 4) and, beaten, begs for mercy and runs; 小蝶 is free and they take
// her home (script 9). In the village (script 10) 蘇晴 meets them, 石虎
// teaches the hero 破山拳 and goes home, 蘇晴 joins again; in the hall the
// elder thanks them (script 11), the music stops and the ending plays.
// Fisherman Li's lost hairpin, Shunzi's key and the village's bandit
// (battle 5) are on the side.
#include <array>

#include "core/types.h"
#include "demo/places.h"

namespace velqara::demo {

// ---- story flags ------------------------------------------------------------
// Before, during and after the quest: the people's talk follows these three.
inline constexpr u32 kElderSummonsFlag = 120;  // told to see the elder (script 3)
inline constexpr u32 kQuestFlag = 121;         // the elder asked for help (script 4)
inline constexpr u32 kRescuedFlag = 142;       // 小蝶 is free (script 9)
// Each automatic event that plays a scene once sets its own "seen" flag.
inline constexpr u32 kPleaSeenFlag = 122;
inline constexpr u32 kHallChestFlag = 123;
// Fisherman Li's hairpin: asked, found in the wood, given back, the
// reward's money fetched from his basket.
inline constexpr u32 kLiAskedFlag = 124;
inline constexpr u32 kHairpinFoundFlag = 125;
inline constexpr u32 kHairpinReturnedFlag = 126;
inline constexpr u32 kLiBasketFlag = 127;
// The wood: the first ambusher's defeat, the companions changing places,
// the north path shown.
inline constexpr u32 kAmbushBeatenFlag = 128;
inline constexpr u32 kSuQingGoesFlag = 129;
inline constexpr u32 kSuQingGoneFlag = 130;
inline constexpr u32 kShiHuComesFlag = 131;
inline constexpr u32 kShiHuCameFlag = 132;
inline constexpr u32 kNorthPathFlag = 133;
// The fort.
inline constexpr u32 kGateOpenFlag = 134;  // the token shown at the gate
inline constexpr u32 kGateSceneSeenFlag = 135;
inline constexpr u32 kGuardBeatenFlags[2] = {136, 137};
inline constexpr u32 kFortChestFlag = 138;
inline constexpr u32 kChiefMetFlag = 139;  // stepped up to the chief
inline constexpr u32 kChiefSceneSeenFlag = 140;
inline constexpr u32 kChiefBeatenFlag = 141;
inline constexpr u32 kFortArrivalSeenFlag = 151;
inline constexpr u32 kGatekeeperFlag = 152;  // the gatekeeper's defeat flag: never a second opponent
inline constexpr u32 kChiefAftermathSeenFlag = 153;
inline constexpr u32 kGatekeeperGoneFlag = 154;  // the gate scene over: he keeps away
// Home again.
inline constexpr u32 kHomecomingSeenFlag = 143;
inline constexpr u32 kShiHuTeachesFlag = 144;
inline constexpr u32 kShiHuTaughtFlag = 145;
inline constexpr u32 kShiHuGoesFlag = 146;
inline constexpr u32 kShiHuGoneFlag = 147;
inline constexpr u32 kSuQingBackFlag = 148;
inline constexpr u32 kSuQingRejoinedFlag = 149;
inline constexpr u32 kFinaleSeenFlag = 150;

// ---- scripts (ReHearse\ScriptNN.db) and Say files (ReHearse\Say.NNN) ---------
inline constexpr u32 kPleaScript = 4;
inline constexpr u32 kFortArrivalScript = 6;
inline constexpr u32 kGateScript = 7;
inline constexpr u32 kChiefScript = 8;
inline constexpr u32 kChiefAftermathScript = 9;
inline constexpr u32 kHomecomingScript = 10;
inline constexpr u32 kFinaleScript = 11;
inline constexpr u32 kSummonsSay = 2;
inline constexpr u32 kPleaSay = 3;
inline constexpr u32 kAmbushSay = 4;
inline constexpr u32 kShiHuSay = 5;
inline constexpr u32 kNorthPathSay = 6;
inline constexpr u32 kFortArrivalSay = 7;
inline constexpr u32 kGateSay = 8;
inline constexpr u32 kChiefSay = 9;
inline constexpr u32 kChiefBeatenSay = 10;
inline constexpr u32 kHomecomingSay = 11;
inline constexpr u32 kFarewellSay = 12;
inline constexpr u32 kFinaleSay = 13;
inline constexpr u32 kXiaodieFreedSay = 14;

// ---- the party ---------------------------------------------------------------
inline constexpr u32 kHeroSlot = 0;
inline constexpr u32 kSuQingSlot = 1;  // kCompanionSlot
inline constexpr u32 kShiHuSlot = 2;
inline constexpr u16 kShiHuMove = 3;  // 破山拳, what 石虎 teaches before he goes

// ---- the people's slots in each map's people file ------------------------------
// The village.
inline constexpr u32 kWangSlot = 5, kLiSlot = 6, kShunziSlot = 7, kVillageBanditSlot = 8;
inline constexpr u32 kSuQingGuardSlot = 9;  // 蘇晴 keeping watch while the others are away
// The pine wood: the two ambushers and 石虎 are off the map until the
// ambush puts them there.
inline constexpr u32 kWoodcutterPersonSlot = 5, kAmbusherSlots[2] = {6, 7}, kShiHuPersonSlot = 8;
// The elder's hall.
inline constexpr u32 kElderSlot = 5, kHallXiaodieSlot = 6;
// The fort.
inline constexpr u32 kGatekeeperSlot = 5, kGuardSlots[2] = {6, 7}, kFortXiaodieSlot = 8, kChiefSlot = 9;

// ---- places of the story's events ----------------------------------------------
// The village: Li's fish basket by the landing, and the silver in it.
inline constexpr int kLiBasketX = 257, kLiBasketY = 264;
inline constexpr u32 kLiBasketMoney = 150;
// The pine wood: Li's hairpin on the sand by the rocks north-west of the pond.
inline constexpr int kHairpinX = 254, kHairpinY = 253;
// The fort: the two cells before the gate, where the token is shown; where
// the gatekeeper goes off to once he has let them in; where the chief runs
// when he is beaten and where 小蝶 comes out of her cage.
inline constexpr std::array<std::array<int, 2>, 2> kFortTokenCells = {{{kFortGateX - 1, kFortGateY},
                                                                      {kFortGateX, kFortGateY + 1}}};
inline constexpr int kGatekeeperAwayX = 257, kGatekeeperAwayY = 247;
inline constexpr int kChiefDoorX = kChiefX, kChiefDoorY = kChiefY - 1;
inline constexpr int kCageDoorX = kCageX, kCageDoorY = kCageY + 1;

}  // namespace velqara::demo
