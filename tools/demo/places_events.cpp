// The second act's map events: the hall's door leads back out to the
// village, and the fort's path down the ravine to the pine wood. The
// story's own events on these maps follow the exits.
#include <stdexcept>

#include "content/event_files.h"
#include "demo/demo.h"
#include "demo/places.h"
#include "demo/story_events.h"

namespace velqara::demo {

content::Bytes AddHallEvents(MapFiles& hall) {
  hall.header.entries[kHallDoorEntry] = {static_cast<u32>(kHallDoorX), static_cast<u32>(kHallDoorY - 2)};
  constexpr u8 kCodeOf0 = 1;
  hall.cells.SetEvent(static_cast<u32>(kHallDoorX), static_cast<u32>(kHallDoorY), kCodeOf0);
  std::vector<MapEvent> events(1);
  events[0] = content::MapExitEvent(static_cast<u16>(kVillageMap), static_cast<u8>(kVillageHallEntry));
  AddHallStoryEvents(events, hall.cells);
  return content::EncodeEventFile(std::span<const MapEvent>(events));
}

content::Bytes AddFortEvents(MapFiles& fort) {
  // The path's end at the bottom of the ravine: every open cell of the last
  // row the party can walk (a row of equal y - x, level across the screen).
  constexpr u8 kCodeOf0 = 1;
  constexpr int kExitRow = 19;
  int marked = 0;
  for (int x = 200; x < 320; ++x) {
    const int y = x + kExitRow;
    if (fort.cells.Get(0, static_cast<u32>(x), static_cast<u32>(y)) == 0 || (fort.cells.Get(4, static_cast<u32>(x), static_cast<u32>(y)) & 0xFF) != 0)
      continue;
    fort.cells.SetEvent(static_cast<u32>(x), static_cast<u32>(y), kCodeOf0);
    ++marked;
  }
  if (marked == 0) throw std::logic_error("the fort's path has no end to leave by");
  std::vector<MapEvent> events(1);
  events[0] = content::MapExitEvent(static_cast<u16>(kForestMap), static_cast<u8>(kForestFortEntry));
  AddFortStoryEvents(events, fort.cells);
  return content::EncodeEventFile(std::span<const MapEvent>(events));
}

}  // namespace velqara::demo
