#pragma once
// The demo game's tables: the party of five (People.dbc), a handful of
// medicines, weapons, armour, a keepsake and a key (Object.dbo), and the
// moves (Kungfu.dbk).
#include <string>

#include "content/byte_writer.h"
#include "core/types.h"

namespace velqara::demo {

// Objects the demo's places and people name by number.
inline constexpr u8 kStrongMedicine = 2;  // 大還丹, usable
inline constexpr u8 kHeroKeepsake = 10;   // 青玉佩, the hero's own (shown on his status)
inline constexpr u8 kBronzeKey = 11;      // 銅鑰匙, the key object the village's old crates take

inline constexpr const char* kPeopleTablePath = "Tables/People.dbc";
inline constexpr const char* kObjectTablePath = "Tables/Object.dbo";
inline constexpr const char* kMoveTablePath = "Tables/Kungfu.dbk";

content::Bytes BuildPeople();
content::Bytes BuildObjects();
content::Bytes BuildMoves();
// Every Big5 text of the three tables: names and descriptions.
std::string TableBig5Texts();

}  // namespace velqara::demo
