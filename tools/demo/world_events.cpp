// The demo's map events: the road out of the village's west side leads to
// the pine wood and back, and the clearing in the wood holds a small find
// and an ambush; the opening has the companion join and hands over to the
// square; the old crates by the square open with a key; a peddler by the
// north road keeps a shop, and a purse lies on the road; the elder's house
// opens into his hall.
#include "content/event_files.h"
#include "demo/demo.h"
#include "demo/places.h"
#include "demo/story.h"
#include "demo/story_events.h"
#include "demo/tables.h"

namespace velqara::demo {
namespace {

// Event codes are 1 + the event's index in the map's event file.
constexpr u8 kCodeOf0 = 1, kCodeOf1 = 2;

void MarkCells(content::MapCells& cells, std::span<const std::pair<int, int>> at, u8 code) {
  for (auto [x, y] : at) cells.SetEvent(static_cast<u32>(x), static_cast<u32>(y), code);
}

// An event that fires once, when flag `after` is set (0: at once): it sets
// `done`, which it needs clear.
MapEvent Once(u8 type, u32 p0, u32 after, u32 done) {
  MapEvent e;
  e.type = type;
  e.p[0] = p0;
  e.needSet[0] = after;
  e.needClear[0] = done;
  e.setOnFire[0] = done;
  return e;
}

}  // namespace

content::Bytes AddVillageEvents(MapFiles& village) {
  village.header.entries[kVillageWestEntry] = {static_cast<u32>(kVillageWestX), static_cast<u32>(kVillageWestY)};
  // The west road's end, a little past the last house.
  const std::pair<int, int> exit[] = {{kVillageWestExitX, 255}, {kVillageWestExitX, 256}, {kVillageWestExitX, 257}};
  MarkCells(village.cells, exit, kCodeOf0);
  // The road's end lies in the strip along the edge that nobody else walks.
  for (auto [x, y] : exit) village.cells.SetCollision(static_cast<u32>(x), static_cast<u32>(y), 0);
  // The old crates east of the square open with the bronze key.
  constexpr u8 kCodeOf3 = 4;
  village.cells.SetEvent(static_cast<u32>(kCratesX), static_cast<u32>(kCratesY), kCodeOf3);
  // The peddler's shop, in front of the stall, and the purse on the road.
  constexpr u8 kCodeOf5 = 6, kCodeOf6 = 7;
  village.cells.SetEvent(static_cast<u32>(kShopX), static_cast<u32>(kShopY), kCodeOf5);
  village.cells.SetEvent(static_cast<u32>(kPurseX), static_cast<u32>(kPurseY), kCodeOf6);
  std::vector<MapEvent> events(8);
  events[0] = content::MapExitEvent(static_cast<u16>(kForestMap), static_cast<u8>(kForestEastEntry));
  // The companion joins once the opening has brought them together.
  events[1] = Once(11, kCompanionSlot, kCompanionMeetsFlag, kCompanionJoinedFlag);
  // The opening's end hands over to the script that brings the party to the
  // square.
  events[2] = Once(7, kAfterOpeningScript, kOpeningDoneFlag, kOpeningSeenFlag);
  // An item-use point that takes the key once; inside lies a sword manual,
  // which teaches the hero its form as soon as the crates are open.
  events[3] = Once(6, kBronzeKey, 0, kCratesOpenedFlag);
  events[4] = Once(14, 0, kCratesOpenedFlag, kCratesManualFlag);
  events[4].p[1] = kCratesMove;
  events[5].type = 8;  // a shop: stepping on its cell opens it, again after leaving it
  for (std::size_t k = 0; k < kShopObjects.size(); ++k) events[5].p[k] = kShopObjects[k];
  events[6] = content::ReceiveMoneyEvent(kPurseMoney);
  events[6].needClear[0] = kPurseFoundFlag;
  events[6].setOnFire[0] = kPurseFoundFlag;
  // The door of the elder's house: its cell, inside the house's footprint,
  // opens, and leads into the hall; the party comes back out on the cell
  // before it.
  constexpr u8 kCodeOf7 = 8;
  village.header.entries[kVillageHallEntry] = {static_cast<u32>(kVillageHallEntryX), static_cast<u32>(kVillageHallEntryY)};
  village.cells.SetCollision(static_cast<u32>(kVillageHallDoorX), static_cast<u32>(kVillageHallDoorY), 0);
  village.cells.SetEvent(static_cast<u32>(kVillageHallDoorX), static_cast<u32>(kVillageHallDoorY), kCodeOf7);
  events[7] = content::MapExitEvent(static_cast<u16>(kHallMap), static_cast<u8>(kHallDoorEntry));
  AddVillageStoryEvents(events, village.cells);
  return content::EncodeEventFile(std::span<const MapEvent>(events));
}

content::Bytes AddForestEvents(MapFiles& forest) {
  // The path's east end, a few steps past where travellers from the village
  // come in.
  const std::pair<int, int> exit[] = {{kForestEastExitX, 260}, {kForestEastExitX, 261}, {kForestEastExitX, 262}};
  MarkCells(forest.cells, exit, kCodeOf0);
  // Something left on the pond's shore, found once.
  const std::pair<int, int> find[] = {{kForestFindX, kForestFindY}};
  MarkCells(forest.cells, find, kCodeOf1);

  // The clearing's east edge, across the path: the ambush waits there.
  constexpr u8 kCodeOf2 = 3;
  for (int x = kAmbushBandX - 1; x <= kAmbushBandX; ++x)
    for (int y = 255; y <= 260; ++y) forest.cells.SetEvent(static_cast<u32>(x), static_cast<u32>(y), kCodeOf2);

  // The north track's end, a few steps past the entry from the fort: the
  // track's cells in the row level across the screen there.
  constexpr u8 kCodeOf4 = 5;
  forest.header.entries[kForestFortEntry] = {static_cast<u32>(kForestFortX), static_cast<u32>(kForestFortY)};
  for (int dx = -3; dx <= 3; ++dx) {
    const int x = kForestFortX + 3 + dx, y = kForestFortY - 1 + dx;  // y - x = kForestFortY - kForestFortX - 4
    const u16 logic = forest.cells.Get(4, static_cast<u32>(x), static_cast<u32>(y));
    if (forest.cells.Get(0, static_cast<u32>(x), static_cast<u32>(y)) != 0 && (logic & 0xFF) == 0)
      forest.cells.SetEvent(static_cast<u32>(x), static_cast<u32>(y), kCodeOf4);
  }

  std::vector<MapEvent> events(5);
  events[0] = content::MapExitEvent(static_cast<u16>(kVillageMap), static_cast<u8>(kVillageWestEntry));
  const u8 gifts[] = {kForestFindObjects[0], kForestFindObjects[1]};
  events[1] = content::ReceiveItemsEvent(gifts);
  events[1].needClear[0] = kForestFindFlag;
  events[1].setOnFire[0] = kForestFindFlag;
  // Stepping into the band marks it (once), when the party is on its way
  // to the bandits' fort; the mark starts the ambush.
  events[2] = Once(9, 0, kQuestFlag, kWoodAmbushFlag);
  events[3] = Once(7, kAmbushScript, kWoodAmbushFlag, kWoodAmbushSeenFlag);
  events[4] = content::MapExitEvent(static_cast<u16>(kFortMap), static_cast<u8>(kFortGateEntry));
  events[4].needSet[0] = kNorthPathFlag;
  AddForestStoryEvents(events, forest.cells);
  return content::EncodeEventFile(std::span<const MapEvent>(events));
}

}  // namespace velqara::demo
