#pragma once
// The demo game's tables: the party of five (People.dbc), a handful of
// medicines, weapons, armour, a keepsake and a key (Object.dbo), and the
// moves (Kungfu.dbk).
#include <array>
#include <string>

#include "content/byte_writer.h"
#include "core/types.h"
#include "ui/data/tables.h"

namespace velqara::demo {

// Objects the demo's places and people name by number.
inline constexpr u8 kStrongMedicine = 2;  // 大還丹, usable
inline constexpr u8 kHeroKeepsake = 10;   // 青玉佩, the hero's own (shown on his status)
inline constexpr u8 kBronzeKey = 11;      // 銅鑰匙, the key object the village's old crates take
inline constexpr u8 kFortToken = 15;      // 黑風令, the key object the fort's gatekeeper takes for a pass
inline constexpr u8 kLiHairpin = 16;      // 銀髮簪, Fisherman Li's keepsake, lost in the pine wood

// What the peddler by the north road sells, in the shop's line order (0: an
// empty line): 金創藥 30, 饅頭 10, 糖葫蘆 15, 清心散 60, 虎骨酒 120, 平安符 90,
// 飛蝗石 20.
inline constexpr u8 kWoundMedicine = 1;
inline constexpr std::array<u8, 10> kShopObjects = {kWoundMedicine, 12, 13, 3, 4, 14, 9, 0, 0, 0};

inline constexpr const char* kPeopleTablePath = "Tables/People.dbc";
inline constexpr const char* kObjectTablePath = "Tables/Object.dbo";
inline constexpr const char* kMoveTablePath = "Tables/Kungfu.dbk";

// The story's opponents as they fight: the people files place them on the
// maps (village_people.cpp). An attack's card byte is the card's value in
// its high nibble and its element (1, 2, 4, 8) in the low one; the effect
// number is the battle's effect animation (0: none). An opponent may drop
// one of the objects dropBase .. dropBase + 3.
struct Opponent {
  const char* name;  // UTF-8
  u8 shapeId;
  u16 level, hp, ie, strike, guard, agility;
  u32 exp, money;
  u8 affinity1, affinity4;
  PersonAttack attacks[2];
  u8 dropBase;
  u16 gaugeBase;  // ready after 24 x gaugeBase / 1000 battle frames of 43 ms
};
const Opponent& VillageBandit();  // the bandit in the village's fields
const Opponent& Ambusher();       // the two who wait in the pine wood
const Opponent& FortGuard();      // the guards inside the fort, and the gatekeeper
const Opponent& BanditChief();    // 黑風寨主
// A person record with the opponent's fighting fields filled in (no place,
// no behaviour, no defeat flag).
PersonRecord OpponentRecord(const Opponent& o);

content::Bytes BuildPeople();
content::Bytes BuildObjects();
content::Bytes BuildMoves();
// Every Big5 text of the three tables: names and descriptions.
std::string TableBig5Texts();

}  // namespace velqara::demo
