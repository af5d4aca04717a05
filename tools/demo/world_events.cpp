// The demo's map events: the road out of the village's west side leads to
// the pine wood and back, and the clearing in the wood holds a small find.
#include "content/event_files.h"
#include "demo/demo.h"

namespace velqara::demo {
namespace {

// Event codes are 1 + the event's index in the map's event file.
constexpr u8 kCodeOf0 = 1, kCodeOf1 = 2;

void MarkCells(content::MapCells& cells, std::span<const std::pair<int, int>> at, u8 code) {
  for (auto [x, y] : at) cells.SetEvent(static_cast<u32>(x), static_cast<u32>(y), code);
}

}  // namespace

content::Bytes AddVillageEvents(MapFiles& village) {
  village.header.entries[kVillageWestEntry] = {static_cast<u32>(kVillageWestX), static_cast<u32>(kVillageWestY)};
  // The west road's end, a little past the last house.
  const std::pair<int, int> exit[] = {{kVillageWestExitX, 255}, {kVillageWestExitX, 256}, {kVillageWestExitX, 257}};
  MarkCells(village.cells, exit, kCodeOf0);
  // The road's end lies in the strip along the edge that nobody else walks.
  for (auto [x, y] : exit) village.cells.SetCollision(static_cast<u32>(x), static_cast<u32>(y), 0);
  const MapEvent toForest = content::MapExitEvent(static_cast<u16>(kForestMap), static_cast<u8>(kForestEastEntry));
  return content::EncodeEventFile(std::span(&toForest, 1));
}

content::Bytes AddForestEvents(MapFiles& forest) {
  // The path's east end, a few steps past where travellers from the village
  // come in.
  const std::pair<int, int> exit[] = {{kForestEastExitX, 260}, {kForestEastExitX, 261}, {kForestEastExitX, 262}};
  MarkCells(forest.cells, exit, kCodeOf0);
  // Something left on the pond's shore, found once.
  const std::pair<int, int> find[] = {{kForestFindX, kForestFindY}};
  MarkCells(forest.cells, find, kCodeOf1);

  std::array<MapEvent, 2> events{};
  events[0] = content::MapExitEvent(static_cast<u16>(kVillageMap), static_cast<u8>(kVillageWestEntry));
  const u8 gifts[] = {kForestFindObjects[0], kForestFindObjects[1]};
  events[1] = content::ReceiveItemsEvent(gifts);
  events[1].needClear[0] = kForestFindFlag;
  events[1].setOnFire[0] = kForestFindFlag;
  return content::EncodeEventFile(std::span<const MapEvent>(events));
}

}  // namespace velqara::demo
