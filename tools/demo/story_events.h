#pragma once
// The story's map events (story_events.cpp), added after each map's own.
#include <vector>

#include "content/map_files.h"
#include "world/map_events.h"

namespace velqara::demo {

void AddVillageStoryEvents(std::vector<MapEvent>& events, content::MapCells& cells);
void AddForestStoryEvents(std::vector<MapEvent>& events, content::MapCells& cells);
void AddHallStoryEvents(std::vector<MapEvent>& events, content::MapCells& cells);
void AddFortStoryEvents(std::vector<MapEvent>& events, content::MapCells& cells);

}  // namespace velqara::demo
