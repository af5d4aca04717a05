#pragma once
// The writer of the stage-name list "Map\stageName.lst" that world/map.h
// reads: one line a record, each ending in CR LF.
#include <span>
#include <string>

#include "core/types.h"

namespace velqara::content {

struct StageNameEntry {
  u8 nameChars = 0;   // the name's length in Big5 characters, 0..9
  u16 mapNumber = 0;  // 0..9999
  std::string name;   // Big5, at most 18 bytes
};

// One line without its CR LF: the length digit, the four-digit map number,
// a blank, the name. Throws std::invalid_argument for what a line cannot
// hold (a length past 9, a number past 9999, a name past 18 bytes or with a
// CR or LF in it).
std::string EncodeStageNameLine(const StageNameEntry& entry);
// The whole list: the entries' lines, then blank records ("00000 ") up to
// the 105 lines the game reads. Throws std::invalid_argument for more than
// 105 entries or an entry a line cannot hold.
std::string EncodeStageNames(std::span<const StageNameEntry> entries);

}  // namespace velqara::content
