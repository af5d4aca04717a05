// The path search over hand-made grids. Expected step codes were worked out
// by hand from the search's rules (neighbour order, heap order and its tie
// rules, the give-up rule, the walk-back's tie rule).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "world/characters.h"
#include "world/map.h"
#include "world/path_finding.h"

namespace velqara {
namespace {

using Cells = std::vector<std::pair<u32, u32>>;

// A grid as LoadMap leaves it on an open map: cost 1 on rows 0..510, row
// 511 never rebuilt (0).
std::vector<u16> OpenGrid(const Cells& blocked = {}) {
  std::vector<u16> grid(512 * 512, 1);
  std::fill(grid.begin() + 511 * 512, grid.end(), u16{0});
  for (const auto& [x, y] : blocked) grid[y * 512 + x] = kBlockedCost;
  return grid;
}

std::vector<u8> Steps(const PathSteps& out, u32 k) { return std::vector<u8>(out.begin(), out.begin() + k); }

// Follows a path from the start: every cell entered is on the map and open,
// no diagonal passes a blocked cell beside it. Answers the end cell.
std::pair<u32, u32> Follow(const std::vector<u16>& grid, u32 x, u32 y, const std::vector<u8>& steps) {
  auto open = [&](i64 cx, i64 cy) {
    return cx >= 0 && cx < 512 && cy >= 0 && cy < 511 && grid[cy * 512 + cx] >= 1 && grid[cy * 512 + cx] < kBlockedCost;
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const CellStep d = StepOfCode(steps[i]);
    EXPECT_TRUE(d.dx != 0 || d.dy != 0) << "step " << i << " code " << int(steps[i]);
    const i64 nx = i64{x} + d.dx, ny = i64{y} + d.dy;
    EXPECT_TRUE(open(nx, ny)) << "step " << i << " enters " << nx << "," << ny;
    if (d.dx != 0 && d.dy != 0) {
      EXPECT_TRUE(open(i64{x} + d.dx, y) && open(x, i64{y} + d.dy)) << "diagonal step " << i << " cuts a corner";
    }
    x = static_cast<u32>(nx);
    y = static_cast<u32>(ny);
  }
  return {x, y};
}


// The search written out plainly, step by step as the game describes it
// (with the same guards: on the map only, cost 1..9999, 1023 steps), to
// hold the fast search to the same answers.
u32 ReferencePath(const std::vector<u16>& gridIn, u32 fx, u32 fy, u32 tx, u32 ty, std::vector<u8>& out) {
  out.clear();
  if (fx > 511 || fy > 510 || tx > 65535 || ty > 65535) return 0;
  std::vector<u16> grid = gridIn;
  // A goal off the map is no cell: the search never reaches it.
  const bool goalOnMap = tx <= 511 && ty <= 510;
  const i64 s = i64{fy} * 512 + fx, g = goalOnMap ? i64{ty} * 512 + tx : -1;
  auto heuristic = [&](i64 a) {  // from cell a to the goal
    const i64 dx = std::abs(a % 512 - i64{tx}), dy = std::abs(a / 512 - i64{ty});
    return dx > dy ? 10 * dx + 4 * dy : 4 * dx + 10 * dy;
  };
  const i64 dx = std::abs(i64{fx} - i64{tx}), dy = std::abs(i64{fy} - i64{ty});
  if (goalOnMap && ((dx == 1 && dy == 0) || (dx == 0 && dy == 1)) && grid[g] >= 10000) return 0;
  if (s == g) return 0;
  std::vector<i64> pathG(512 * 512, 32767);
  grid[s] = 1;
  pathG[s] = 0;
  std::vector<std::pair<i64, i64>> heap(1);  // (cell, priority), 1-based
  auto push = [&](i64 cell, i64 priority) {
    heap.push_back({cell, priority});
    std::size_t i = heap.size() - 1;
    while (i > 1 && heap[i / 2].second > heap[i].second) {
      std::swap(heap[i], heap[i / 2]);
      i /= 2;
    }
  };
  auto pop = [&] {
    heap[1] = heap.back();
    heap.pop_back();
    std::size_t i = 1;
    for (;;) {
      std::size_t c = 2 * i;
      if (c >= heap.size()) break;
      if (c + 1 < heap.size() && heap[c + 1].second < heap[c].second) ++c;
      if (!(heap[c].second < heap[i].second)) break;
      std::swap(heap[i], heap[c]);
      i = c;
    }
  };
  auto counted = [&](i64 n, int k) {
    static const int ddx[8] = {0, 1, 0, -1, 1, 1, -1, -1}, ddy[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
    const i64 x = n % 512 + ddx[k], y = n / 512 + ddy[k];
    if (x < 0 || x > 511 || y < 0 || y > 510) return false;
    const u16 c = grid[y * 512 + x];
    return c >= 1 && c < 10000;
  };
  auto countedMask = [&](i64 n) {
    bool c[8];
    for (int k = 0; k < 4; ++k) c[k] = counted(n, k);
    c[4] = c[0] && c[1] && counted(n, 4);
    c[5] = c[1] && c[2] && counted(n, 5);
    c[6] = c[2] && c[3] && counted(n, 6);
    c[7] = c[3] && c[0] && counted(n, 7);
    return std::vector<bool>(c, c + 8);
  };
  static const i64 offsets[8] = {-512, 1, 512, -1, -511, 513, 511, -513};
  const i64 h0 = heuristic(s), limit = 2 * h0;
  push(s, h0);
  i64 pushes = 0, best = 32767, bestNode = s, current = s;
  while (current != g) {
    pop();
    const std::vector<bool> c = countedMask(current);
    for (int k = 0; k < 8; ++k) {
      if (!c[k]) continue;
      const i64 m = current + offsets[k];
      const i64 cost = pathG[current] + grid[m];
      if (cost < pathG[m]) {
        ++pushes;
        pathG[m] = cost;
        const i64 h = heuristic(m);
        push(m, cost + h);
        if (h < best) {
          best = h;
          bestNode = m;
        }
      }
    }
    if (pushes > limit) {
      current = bestNode;
      break;
    }
    if (heap.size() == 1) {
      current = bestNode;
      break;
    }
    current = heap[1].first;
  }
  if (current == s) return 0;
  std::vector<i64> nodes{current};
  while (pathG[nodes.back()] != 0) {
    const i64 n = nodes.back();
    const std::vector<bool> c = countedMask(n);
    i64 next = -1;
    for (int k = 0; k < 8; ++k)
      if (c[k] && (next < 0 || pathG[n + offsets[k]] < pathG[next])) next = n + offsets[k];
    nodes.push_back(next);
  }
  const std::size_t k = nodes.size() - 1;
  for (std::size_t i = 0; i < std::min<std::size_t>(k, 1023); ++i) {
    const i64 from = nodes[k - i], to = nodes[k - i - 1];
    const i64 ddx = to % 512 - from % 512, ddy = to / 512 - from / 512;
    for (u8 code = 1; code <= 8; ++code)
      if (StepOfCode(code).dx == ddx && StepOfCode(code).dy == ddy) out.push_back(code);
  }
  return static_cast<u32>(out.size());
}

struct PathCase {
  const char* name;
  Cells blocked;
  u32 fx, fy, tx, ty;
  std::vector<u8> steps;
};

TEST(PathFinding, HandWorkedGrids) {
  // A room of 5 x 5 open cells, (10..14, 10..14), walled all round.
  Cells room;
  for (u32 k = 9; k <= 15; ++k) room.insert(room.end(), {{k, 9}, {k, 15}, {9, k}, {15, k}});
  // An enclosed cell at (20, 10): its eight neighbours are blocked.
  Cells ring;
  for (u32 y = 9; y <= 11; ++y)
    for (u32 x = 19; x <= 21; ++x)
      if (x != 20 || y != 10) ring.push_back({x, y});
  const std::vector<PathCase> cases = {
      {"own cell", {}, 10, 10, 10, 10, {}},
      {"blocked right neighbour", {{11, 10}}, 10, 10, 11, 10, {}},
      {"blocked left neighbour", {{9, 10}}, 10, 10, 9, 10, {}},
      {"blocked neighbour below", {{10, 11}}, 10, 10, 10, 11, {}},
      {"blocked neighbour above", {{10, 9}}, 10, 10, 10, 9, {}},
      {"open neighbour", {}, 10, 10, 11, 10, {3}},
      {"straight along x", {}, 10, 10, 13, 10, {3, 3, 3}},
      {"straight diagonal", {}, 10, 10, 12, 12, {4, 4}},
      // The diagonal (11, 11) would cut past the blocked (10, 11); the right
      // side wins the tie with the left one (pushed first, kept first).
      {"around a blocked cell", {{10, 11}}, 10, 10, 10, 12, {3, 5, 5, 7}},
      // The way to (11, 9) between two blocked cells is closed; the search
      // goes round below and to the right.
      {"no diagonal between blocked cells", {{10, 9}, {11, 10}}, 10, 10, 11, 9, {5, 3, 3, 1, 1, 7}},
      // Blocked goals that are not one step along an axis: the path ends on
      // the cell the search found closest to them.
      {"blocked diagonal neighbour", {{11, 11}}, 10, 10, 11, 11, {3}},
      {"blocked cell further away", {{13, 10}}, 10, 10, 13, 10, {3, 3}},
      {"unreachable enclosed goal", ring, 10, 10, 20, 10, {3, 3, 3, 3, 3, 3, 3, 3}},
      // From inside a walled room to beyond its wall: every cell of the room
      // is searched before the search would give up, and the path still
      // leads to the room's cell nearest the goal, not to the last searched.
      {"goal beyond the walls of a room", room, 12, 12, 20, 12, {3, 3}},
  };
  for (int pass = 0; pass < 2; ++pass) {  // the reused work areas give the same answers
    for (const PathCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " pass " + std::to_string(pass));
      const std::vector<u16> grid = OpenGrid(c.blocked);
      PathSteps out;
      out.fill(0xEE);
      const u32 k = FindPath(grid, c.fx, c.fy, c.tx, c.ty, out);
      EXPECT_EQ(Steps(out, k), c.steps);
      for (u32 i = k; i < kPathBufferBytes; ++i) ASSERT_EQ(out[i], 0) << "byte " << i << " after the path";
      Follow(grid, c.fx, c.fy, Steps(out, k));
    }
  }
}

TEST(PathFinding, SameAnswersAsThePlainSearch) {
  // Random blocked cells of several densities around a window of the map,
  // near its edges too, and now and then a start on a blocked cell.
  u32 state = 99;
  auto next = [&](u32 n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  PathSteps out;
  std::vector<u8> want;
  u32 paths = 0;
  for (int round = 0; round < 120; ++round) {
    std::vector<u16> grid = OpenGrid();
    const u32 density = 5 + next(40);
    const u32 x0 = round % 3 == 0 ? 0 : next(470), y0 = round % 5 == 0 ? 470 : next(470);
    for (u32 y = y0; y < y0 + 41; ++y)
      for (u32 x = x0; x < x0 + 42; ++x)
        if (next(100) < density) grid[y * 512 + x] = kBlockedCost;
    for (int q = 0; q < 6; ++q) {
      const u32 fx = x0 + next(42), fy = y0 + next(41), tx = x0 + next(42), ty = y0 + next(41);
      SCOPED_TRACE(std::to_string(round) + ": " + std::to_string(fx) + "," + std::to_string(fy) + " -> " +
                   std::to_string(tx) + "," + std::to_string(ty));
      const u32 k = FindPath(grid, fx, fy, tx, ty, out);
      ASSERT_EQ(k, ReferencePath(grid, fx, fy, tx, ty, want));
      ASSERT_EQ(Steps(out, k), want);
      paths += k > 0;
    }
  }
  EXPECT_GT(paths, 400u);

  // Whole-map searches: far corners, and a wall the search must give up on.
  std::vector<u16> wall = OpenGrid();
  for (u32 x = 0; x < 480; ++x) wall[300 * 512 + x] = kBlockedCost;
  const std::vector<std::pair<const std::vector<u16>*, std::array<u32, 4>>> far = {
      {&wall, {100, 10, 100, 500}}, {&wall, {0, 0, 511, 510}}, {&wall, {511, 510, 3, 0}}};
  for (const auto& [grid, c] : far) {
    const u32 k = FindPath(*grid, c[0], c[1], c[2], c[3], out);
    ASSERT_EQ(k, ReferencePath(*grid, c[0], c[1], c[2], c[3], want));
    ASSERT_EQ(Steps(out, k), want);
  }
}

TEST(PathFinding, HeuristicAndStepCodes) {
  EXPECT_EQ(PathHeuristic(0, 0, 3, 1), 34u);  // dx > dy: 10 dx + 4 dy
  EXPECT_EQ(PathHeuristic(3, 1, 0, 0), 34u);
  EXPECT_EQ(PathHeuristic(0, 0, 1, 3), 34u);  // else 4 dx + 10 dy
  EXPECT_EQ(PathHeuristic(5, 5, 7, 7), 28u);  // equal axes: the second form
  const std::pair<i32, i32> steps[9] = {{0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (u8 code = 0; code <= 9; ++code) {
    const CellStep s = StepOfCode(code);
    const auto want = code <= 8 ? steps[code] : std::pair<i32, i32>{0, 0};
    EXPECT_EQ(s.dx, want.first) << int(code);
    EXPECT_EQ(s.dy, want.second) << int(code);
  }
}

TEST(PathFinding, StartOnABlockedCellCountsAsOpen) {
  std::vector<u16> grid = OpenGrid({{10, 10}});
  const std::vector<u16> before = grid;
  PathSteps out;
  const u32 k = FindPath(grid, 10, 10, 13, 10, out);
  EXPECT_EQ(Steps(out, k), (std::vector<u8>{3, 3, 3}));
  EXPECT_EQ(grid, before);
}

// A goal beside the map's diamond (a click in the black corners, a wander
// box past the edge) leads to the nearest cell the search finds; its cell
// number never stands for a cell of the map. A start off the map, a goal
// past 16-bit cells or a grid too small still find nothing.
TEST(PathFinding, GoalsOffTheMapLeadToTheNearestCell) {
  std::vector<u16> grid = OpenGrid();
  // (600, 10) has the cell number of (88, 11), which lies on the way: a
  // search that took the number for the cell would stop there.
  for (u32 x = 0; x < 512; ++x) grid[5 * 512 + x] = x < 500 ? kBlockedCost : 1;
  PathSteps out;
  std::vector<u8> want;
  struct Case {
    u32 fx, fy, tx, ty;
    std::pair<u32, u32> end;
  } cases[] = {
      {500, 10, 520, 10, {511, 10}},   // right of the map
      {10, 500, 10, 511, {10, 510}},   // the row below the map
      {20, 20, 600, 10, {511, 10}},
      {80, 20, 1000, 200, {511, 200}},
  };
  for (const Case& c : cases) {
    const u32 k = FindPath(grid, c.fx, c.fy, c.tx, c.ty, out);
    ASSERT_EQ(k, ReferencePath(grid, c.fx, c.fy, c.tx, c.ty, want)) << c.tx << "," << c.ty;
    EXPECT_EQ(Steps(out, k), want);
    EXPECT_EQ(Follow(grid, c.fx, c.fy, Steps(out, k)), c.end) << c.tx << "," << c.ty;
  }
  // The farthest goals a cell number can name: the search ends, and as the
  // plain search does.
  for (const auto& [tx, ty] : {std::pair<u32, u32>{10, 65535}, {65535, 65535}}) {
    const u32 k = FindPath(grid, 100, 100, tx, ty, out);
    ASSERT_EQ(k, ReferencePath(grid, 100, 100, tx, ty, want)) << tx << "," << ty;
    EXPECT_EQ(Steps(out, k), want);
    Follow(grid, 100, 100, Steps(out, k));
  }
  // The search after them is as before.
  const std::vector<u16> open = OpenGrid();
  EXPECT_EQ(Steps(out, FindPath(open, 10, 10, 13, 10, out)), (std::vector<u8>{3, 3, 3}));
}

TEST(PathFinding, OffTheMapStartOrTooSmallGridFindsNothing) {
  const std::vector<u16> grid = OpenGrid();
  PathSteps out;
  EXPECT_EQ(FindPath(grid, 512, 10, 10, 10, out), 0u);
  EXPECT_EQ(FindPath(grid, 10, 511, 10, 10, out), 0u);
  EXPECT_EQ(FindPath(grid, 10, 10, 65536, 10, out), 0u);
  EXPECT_EQ(FindPath(grid, 10, 10, 0xFFFFFFFFu, 0xFFFFFFFFu, out), 0u);
  const std::vector<u16> small(511 * 512 - 1, 1);
  EXPECT_EQ(FindPath(small, 10, 10, 12, 10, out), 0u);
  EXPECT_EQ(FindPath(std::span<const u16>(), 10, 10, 12, 10, out), 0u);
}

TEST(PathFinding, NeverWrapsAcrossARowsEnds) {
  // Cell (0, 101) is index (511, 100) + 1: a search that wrapped would take
  // one step right; the map's way is the whole row to the left.
  const std::vector<u16> grid = OpenGrid();
  PathSteps out;
  u32 k = FindPath(grid, 511, 100, 0, 100, out);
  EXPECT_EQ(Steps(out, k), std::vector<u8>(511, 7));
  k = FindPath(grid, 511, 100, 0, 101, out);
  EXPECT_GT(k, 500u);
  EXPECT_EQ(Follow(grid, 511, 100, Steps(out, k)), (std::pair<u32, u32>{0, 101}));
  k = FindPath(grid, 0, 101, 511, 100, out);
  EXPECT_GT(k, 500u);
  EXPECT_EQ(Follow(grid, 0, 101, Steps(out, k)), (std::pair<u32, u32>{511, 100}));
}

TEST(PathFinding, NeverEntersTheRowBelowTheMap) {
  // A wall down to the map's last row; row 511 (cost 0, never rebuilt)
  // would be the short way round.
  Cells wall;
  for (u32 y = 495; y <= 510; ++y) wall.push_back({105, y});
  const std::vector<u16> grid = OpenGrid(wall);
  PathSteps out;
  const u32 k = FindPath(grid, 100, 510, 110, 510, out);
  ASSERT_GT(k, 0u);
  u32 x = 100, y = 510;
  for (u32 i = 0; i < k; ++i) {
    const CellStep d = StepOfCode(out[i]);
    x = static_cast<u32>(static_cast<i32>(x) + d.dx);
    y = static_cast<u32>(static_cast<i32>(y) + d.dy);
    ASSERT_LE(y, 510u) << "step " << i;
  }
  Follow(grid, 100, 510, Steps(out, k));
  // Along the bottom row itself.
  const u32 k2 = FindPath(OpenGrid(), 10, 510, 20, 510, out);
  EXPECT_EQ(Steps(out, k2), std::vector<u8>(10, 3));
}

TEST(PathFinding, LongPathsKeepTheirFirst1023Steps) {
  // A winding corridor of about 3000 cells: walls on odd columns 101..299
  // between rows 100 and 114, with a gap alternately at the bottom and at
  // the top; the whole maze is walled in.
  Cells walls;
  for (u32 x = 99; x <= 301; ++x) {
    walls.push_back({x, 99});
    walls.push_back({x, 115});
  }
  for (u32 y = 100; y <= 114; ++y) {
    walls.push_back({99, y});
    walls.push_back({301, y});
  }
  for (u32 x = 101, n = 0; x <= 299; x += 2, ++n)
    for (u32 y = 100; y <= 114; ++y)
      if (y != (n % 2 == 0 ? 114u : 100u)) walls.push_back({x, y});
  const std::vector<u16> grid = OpenGrid(walls);
  PathSteps out;
  out.fill(0xEE);
  const u32 k = FindPath(grid, 100, 100, 300, 100, out);
  EXPECT_EQ(k, kMaxPathSteps);
  EXPECT_EQ(out[1023], 0);
  const std::vector<u8> steps = Steps(out, k);
  // The first steps run down the first corridor.
  EXPECT_EQ(std::vector<u8>(steps.begin(), steps.begin() + 14), std::vector<u8>(14, 5));
  const auto end = Follow(grid, 100, 100, steps);
  EXPECT_LT(end.first, 300u);
  std::vector<u8> want;
  EXPECT_EQ(ReferencePath(grid, 100, 100, 300, 100, want), kMaxPathSteps);
  EXPECT_EQ(steps, want);
}

TEST(PathFinding, OneArgumentFormWritesPathBuffer) {
  pathBuffer.fill(0xEE);
  const u32 k = FindPath(OpenGrid(), 10, 10, 13, 10);
  EXPECT_EQ(Steps(pathBuffer, k), (std::vector<u8>{3, 3, 3}));
  EXPECT_EQ(pathBuffer[3], 0);
  EXPECT_EQ(FindPath(OpenGrid(), 10, 10, 10, 10), 0u);
  EXPECT_EQ(pathBuffer[0], 0);
}

TEST(PathFinding, FromACharactersCell) {
  pathCost = OpenGrid({{10, 11}});
  CharacterRecord r;
  r.cellX = 10;
  r.cellY = 10;
  EXPECT_EQ(PathTo(r, 10, 12), 4u);
  EXPECT_EQ(Steps(pathBuffer, 4), (std::vector<u8>{3, 5, 5, 7}));
  const MapPixel p = CellToPixel(13, 10);
  EXPECT_EQ(PathToPixel(r, p.x, p.y), 3u);
  EXPECT_EQ(Steps(pathBuffer, 3), (std::vector<u8>{3, 3, 3}));
  pathCost.clear();  // no map: no path
  EXPECT_EQ(PathTo(r, 10, 12), 0u);
}

TEST(PathFinding, ManySearchesStayIndependent) {
  // The work areas are stamped per search; after the stamp wraps a cell
  // left from an old search must not look known.
  ResetPathFinding();
  const std::vector<u16> grid = OpenGrid({{10, 11}});
  PathSteps out;
  for (u32 i = 0; i < 70000; ++i) ASSERT_EQ(FindPath(grid, 10, 10, 11, 10, out), 1u);
  const u32 k = FindPath(grid, 10, 10, 10, 12, out);
  EXPECT_EQ(Steps(out, k), (std::vector<u8>{3, 5, 5, 7}));
}

}  // namespace
}  // namespace velqara
