#pragma once
// The demo game: everything `velqara-tool make-demo` writes, made from the
// sources in this folder and procedural art.
#include <filesystem>
#include <string>

#include "content/images.h"
#include "content/map_files.h"
#include "core/types.h"

namespace velqara::demo {

// The first map: a village by the water.
inline constexpr u32 kVillageMap = 110;
inline constexpr u32 kVillageTileSet = 110;
inline constexpr u32 kVillageEntry = 10;  // the village square
inline constexpr u8 kVillageMusic = 1;
inline constexpr const char* kVillageName = "青石村";  // "Bluestone Village"

// The files of one map, ready to write.
struct MapFiles {
  content::MapHeader header;
  std::vector<content::TileAnimRecord> anims;
  content::MapCells cells;
  content::ImageSetFiles tiles;
};
MapFiles BuildVillage();

// The village's people (Map\Sty00110) and what they say (Map\Tlk00110):
// three villagers strolling in their boxes and a hostile bandit.
inline constexpr u8 kAuntieWangShape = 60;
inline constexpr u8 kFishermanLiShape = 61;
inline constexpr u8 kShunziShape = 62;
inline constexpr u8 kBanditShape = 130;
inline constexpr u32 kHeardOfBanditFlag = 101;  // set by Auntie Wang's first talk
struct VillagePeopleFiles {
  content::Bytes people;
  content::Bytes talk;
};
// Throws std::logic_error if someone would start on a blocked cell of
// `cells` (the village's).
VillagePeopleFiles BuildVillagePeople(const content::MapCells& cells);

// The world cursor: a single-file image set of the frames of its shapes,
// one shape after another, and the animation list giving each shape's frame
// count (two comment lines, then one count a line). Every picture draws
// with its top-left pixel, the pointer's tip, at the mouse.
inline constexpr u32 kCursorShapes = 9;
inline constexpr const char* kCursorImagesPath = "Misc/Curd00002";
inline constexpr const char* kCursorAnimationsPath = "Misc/CAni02";
struct WorldCursorFiles {
  content::Bytes images;
  std::string animations;
};
WorldCursorFiles BuildWorldCursor();

// Writes the data directory below `out` (made when missing), in the game's
// folder layout: map\wrdNNNNN.{mi,ani,map}, puzzle\ZtabNNNN and ZdatNNNN,
// Misc\Curd00002 and Misc\CAni02.
// Throws std::runtime_error when a file cannot be written.
void MakeDemo(const std::filesystem::path& out);

}  // namespace velqara::demo
