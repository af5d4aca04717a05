#pragma once
// The demo game's tables: the party of five (People.dbc), a handful of
// medicines, weapons, armour and a keepsake (Object.dbo), and the moves
// (Kungfu.dbk).
#include <string>

#include "content/byte_writer.h"

namespace velqara::demo {

inline constexpr const char* kPeopleTablePath = "Tables/People.dbc";
inline constexpr const char* kObjectTablePath = "Tables/Object.dbo";
inline constexpr const char* kMoveTablePath = "Tables/Kungfu.dbk";

content::Bytes BuildPeople();
content::Bytes BuildObjects();
content::Bytes BuildMoves();
// Every Big5 text of the three tables: names and descriptions.
std::string TableBig5Texts();

}  // namespace velqara::demo
