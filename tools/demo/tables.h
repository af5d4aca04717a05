#pragma once
// The demo game's tables: the party of five (People.dbc), a handful of
// medicines, weapons, armour, a keepsake and a key (Object.dbo), and the
// moves (Kungfu.dbk).
#include <array>
#include <string>

#include "content/byte_writer.h"
#include "core/types.h"

namespace velqara::demo {

// Objects the demo's places and people name by number.
inline constexpr u8 kStrongMedicine = 2;  // 大還丹, usable
inline constexpr u8 kHeroKeepsake = 10;   // 青玉佩, the hero's own (shown on his status)
inline constexpr u8 kBronzeKey = 11;      // 銅鑰匙, the key object the village's old crates take

// What the peddler by the north road sells, in the shop's line order (0: an
// empty line): 金創藥 30, 饅頭 10, 糖葫蘆 15, 清心散 60, 虎骨酒 120, 平安符 90,
// 飛蝗石 20.
inline constexpr u8 kWoundMedicine = 1;
inline constexpr std::array<u8, 10> kShopObjects = {kWoundMedicine, 12, 13, 3, 4, 14, 9, 0, 0, 0};

inline constexpr const char* kPeopleTablePath = "Tables/People.dbc";
inline constexpr const char* kObjectTablePath = "Tables/Object.dbo";
inline constexpr const char* kMoveTablePath = "Tables/Kungfu.dbk";

content::Bytes BuildPeople();
content::Bytes BuildObjects();
content::Bytes BuildMoves();
// Every Big5 text of the three tables: names and descriptions.
std::string TableBig5Texts();

}  // namespace velqara::demo
