// The demo's second act on its maps: the elder's hall and the Black Wind
// fort as the game loads them from the demo's data, the places the story
// names on them, the fort's palisade, and the doors and tracks that join
// them to the village and the wood.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/debug.h"
#include "demo/demo.h"
#include "demo/places.h"
#include "test_support.h"
#include "world/map.h"
#include "world/map_events.h"
#include "world/path_finding.h"

namespace velqara {
namespace {

#ifdef VELQARA_TEST_DEMO

struct Cell {
  int x, y;
};

std::string Name(Cell c) { return std::to_string(c.x) + "," + std::to_string(c.y); }

bool Open(int x, int y) {
  return x >= 0 && y >= 0 && x < static_cast<int>(kMapWidth) && y < static_cast<int>(kMapHeight) &&
         CollisionAt(static_cast<u32>(x), static_cast<u32>(y)) == 0;
}

// Every cell the party can walk to from `from` on the loaded map, stepping
// as the path search steps (a diagonal only past two open cells), with
// `closed` taken as blocked.
std::vector<bool> Reach(Cell from, Cell closed = {-1, -1}) {
  std::vector<bool> seen(kMapWidth * kMapHeight, false);
  auto open = [&](int x, int y) { return Open(x, y) && !(x == closed.x && y == closed.y); };
  std::vector<Cell> todo;
  if (open(from.x, from.y)) {
    seen[static_cast<std::size_t>(from.y) * kMapWidth + static_cast<std::size_t>(from.x)] = true;
    todo.push_back(from);
  }
  while (!todo.empty()) {
    const Cell c = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = c.x + dx, y = c.y + dy;
        if ((dx == 0 && dy == 0) || !open(x, y)) continue;
        if (dx != 0 && dy != 0 && (!open(c.x + dx, c.y) || !open(c.x, c.y + dy))) continue;
        auto at = seen.begin() + static_cast<std::ptrdiff_t>(y) * kMapWidth + x;
        if (*at) continue;
        *at = true;
        todo.push_back({x, y});
      }
  }
  return seen;
}
bool Reached(const std::vector<bool>& seen, Cell c) { return seen[static_cast<std::size_t>(c.y) * kMapWidth + static_cast<std::size_t>(c.x)]; }

// Where the game's own path search leads from one cell toward another.
Cell Walk(Cell from, Cell to) {
  PathSteps steps{};
  const u32 n = FindPath(pathCost, static_cast<u32>(from.x), static_cast<u32>(from.y), static_cast<u32>(to.x), static_cast<u32>(to.y), steps);
  static constexpr int kDx[] = {0, 0, 1, 1, 1, 0, -1, -1, -1}, kDy[] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
  Cell at = from;
  for (u32 i = 0; i < n; ++i) {
    at.x += kDx[steps[i]];
    at.y += kDy[steps[i]];
  }
  return at;
}

const MapEvent* EventAt(Cell c) {
  const u8 code = EventCodeAt(static_cast<u32>(c.x), static_cast<u32>(c.y));
  return code == 0 || code > eventCount ? nullptr : &mapEvents[code - 1u];
}

// The places the story's events and people stand on are open ground the
// party reaches from where it comes in, and the game's path search finds
// its way there in one click from the nearest entry.
TEST(DemoPlaces, TheStorysPlacesAreOpenAndTheGameFindsTheWayToThem) {
  testing::DemoDataDir demo;
  struct Case {
    u32 map;
    Cell entry;
    std::vector<Cell> places;
  };
  const Case cases[] = {
      {demo::kHallMap, {demo::kHallDoorX, demo::kHallDoorY - 2}, {{demo::kElderX, demo::kElderY}, {demo::kHallChestX, demo::kHallChestY}}},
      {demo::kFortMap,
       {demo::kFortInnerX, demo::kFortInnerY},
       {{demo::kChiefX, demo::kChiefY},
        {demo::kCageX, demo::kCageY},
        {demo::kFortGuardPosts[0][0], demo::kFortGuardPosts[0][1]},
        {demo::kFortGuardPosts[1][0], demo::kFortGuardPosts[1][1]},
        {demo::kFortChestX, demo::kFortChestY},
        {demo::kFortGateX, demo::kFortGateY}}},
  };
  ClearDebugLines();
  for (const Case& c : cases) {
    SCOPED_TRACE("map " + std::to_string(c.map));
    LoadMap(c.map);
    ASSERT_TRUE(currentMap && currentMap->tiles.ready);
    const std::vector<bool> seen = Reach(c.entry);
    ASSERT_TRUE(Reached(seen, c.entry)) << "the entry " << Name(c.entry) << " is blocked";
    for (const Cell& place : c.places) {
      EXPECT_TRUE(Reached(seen, place)) << Name(place) << " cannot be reached from " << Name(c.entry);
      EXPECT_EQ(Walk(c.entry, place).x, place.x) << "the path search stops short of " << Name(place);
      EXPECT_EQ(Walk(c.entry, place).y, place.y) << "the path search stops short of " << Name(place);
    }
  }
  // From the foot of the ravine the path search climbs to the gate.
  LoadMap(demo::kFortMap);
  Cell at{demo::kFortFootX, demo::kFortFootY};
  for (int click = 0; click < 3 && !(at.x == demo::kFortGateX && at.y == demo::kFortGateY); ++click) at = Walk(at, {demo::kFortGateX, demo::kFortGateY});
  EXPECT_EQ(Name(at), Name({demo::kFortGateX, demo::kFortGateY})) << "three clicks on the gate from the foot";
  EXPECT_EQ(DebugLines(), std::vector<std::string>{});
  ResetMapState();
}

// The palisade closes the camp: with its gate cell shut nothing inside is
// reached from the ravine, with it open everything is, and the gate is the
// one cell of the palisade's row that lets anyone through.
TEST(DemoPlaces, OnlyTheGateLeadsIntoTheFort) {
  testing::DemoDataDir demo;
  LoadMap(demo::kFortMap);
  ASSERT_TRUE(currentMap);
  const Cell foot{demo::kFortFootX, demo::kFortFootY}, gate{demo::kFortGateX, demo::kFortGateY};
  const std::vector<Cell> inside = {{demo::kFortInnerX, demo::kFortInnerY},
                                    {demo::kChiefX, demo::kChiefY},
                                    {demo::kCageX, demo::kCageY},
                                    {demo::kFortGuardPosts[0][0], demo::kFortGuardPosts[0][1]},
                                    {demo::kFortGuardPosts[1][0], demo::kFortGuardPosts[1][1]},
                                    {demo::kFortChestX, demo::kFortChestY}};
  const std::vector<bool> shut = Reach(foot, gate), open = Reach(foot);
  ASSERT_TRUE(Reached(shut, foot));
  EXPECT_TRUE(Reached(open, gate));
  for (const Cell& c : inside) {
    EXPECT_FALSE(Reached(shut, c)) << Name(c) << " is reached past the palisade";
    EXPECT_TRUE(Reached(open, c)) << Name(c) << " is not reached through the gate";
  }
  // Shutting the gate splits the open ground in two: whatever the gate
  // opened to is every cell it now cuts off.
  std::size_t cutOff = 0, walkable = 0;
  for (std::size_t i = 0; i < open.size(); ++i) {
    cutOff += open[i] && !shut[i];
    walkable += open[i];
  }
  EXPECT_GT(cutOff, 100u) << "the camp is a yard, not a cell or two";
  EXPECT_LT(cutOff, walkable);
  ResetMapState();
}

// The doors and tracks: the village's door of the elder's house and the
// hall's door lead into each other; the wood's north track and the path at
// the foot of the ravine lead into each other; each exit is reached from
// where the party arrives on its map, and each arrival is open ground with
// no event under it.
TEST(DemoPlaces, TheNewExitsJoinTheMapsBothWays) {
  testing::DemoDataDir demo;
  struct Exit {
    u32 from, arrival;  // the map and the entry on it the exit is reached from
    u32 to, entry;
  };
  const Exit exits[] = {
      {demo::kVillageMap, demo::kVillageHallEntry, demo::kHallMap, demo::kHallDoorEntry},
      {demo::kHallMap, demo::kHallDoorEntry, demo::kVillageMap, demo::kVillageHallEntry},
      {demo::kForestMap, demo::kForestFortEntry, demo::kFortMap, demo::kFortGateEntry},
      {demo::kFortMap, demo::kFortGateEntry, demo::kForestMap, demo::kForestFortEntry},
  };
  ClearDebugLines();
  for (const Exit& e : exits) {
    SCOPED_TRACE("map " + std::to_string(e.from) + " to " + std::to_string(e.to));
    LoadMap(e.from);
    ResetMapEvents();
    LoadEvents(e.from);
    const EntryPoint& start = currentMap->entries[e.arrival];
    const std::vector<bool> seen = Reach({static_cast<int>(start.x), static_cast<int>(start.y)});
    u32 cells = 0, reached = 0;
    for (u32 y = 0; y < kMapHeight; ++y)
      for (u32 x = 0; x < kMapWidth; ++x) {
        const MapEvent* event = EventAt({static_cast<int>(x), static_cast<int>(y)});
        if (!event || event->type != kEventMapExit || event->p[1] != e.to) continue;
        ++cells;
        EXPECT_EQ(event->p[0], e.entry) << x << "," << y;
        reached += Reached(seen, {static_cast<int>(x), static_cast<int>(y)});
      }
    EXPECT_GE(cells, 1u);
    EXPECT_GE(reached, 1u) << "no exit is reached from entry " << e.arrival;
    LoadMap(e.to);
    const Cell arrive{static_cast<int>(currentMap->entries[e.entry].x), static_cast<int>(currentMap->entries[e.entry].y)};
    EXPECT_TRUE(Open(arrive.x, arrive.y)) << "arrival " << Name(arrive);
    EXPECT_EQ(EventCodeAt(static_cast<u32>(arrive.x), static_cast<u32>(arrive.y)), 0) << "arrival " << Name(arrive);
  }
  // The wood's north track runs from the clearing to its entry from the fort.
  LoadMap(demo::kForestMap);
  const EntryPoint& north = currentMap->entries[demo::kForestFortEntry];
  EXPECT_EQ(Name({static_cast<int>(north.x), static_cast<int>(north.y)}), Name({demo::kForestFortX, demo::kForestFortY}));
  EXPECT_TRUE(Reached(Reach({demo::kForestFortX, demo::kForestFortY}), {demo::kForestClearingX, demo::kForestClearingY}));
  EXPECT_EQ(DebugLines(), std::vector<std::string>{});
  ResetMapState();
  ResetMapEvents();
}

#endif

}  // namespace
}  // namespace velqara
