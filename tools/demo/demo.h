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

// Writes the data directory below `out` (made when missing), in the game's
// folder layout: map\wrdNNNNN.{mi,ani,map}, puzzle\ZtabNNNN and ZdatNNNN.
// Throws std::runtime_error when a file cannot be written.
void MakeDemo(const std::filesystem::path& out);

}  // namespace velqara::demo
