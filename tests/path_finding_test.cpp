// The path search over hand-made grids. Expected step codes were worked out
// by hand from the search's rules (neighbour order, heap order and its tie
// rules, the give-up rule, the walk-back's tie rule).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

struct PathCase {
  const char* name;
  Cells blocked;
  u32 fx, fy, tx, ty;
  std::vector<u8> steps;
};

TEST(PathFinding, HandWorkedGrids) {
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

TEST(PathFinding, OffTheMapOrTooSmallGridFindsNothing) {
  const std::vector<u16> grid = OpenGrid();
  PathSteps out;
  EXPECT_EQ(FindPath(grid, 512, 10, 10, 10, out), 0u);
  EXPECT_EQ(FindPath(grid, 10, 511, 10, 10, out), 0u);
  EXPECT_EQ(FindPath(grid, 10, 10, 512, 10, out), 0u);
  EXPECT_EQ(FindPath(grid, 10, 10, 10, 511, out), 0u);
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
}

TEST(PathFinding, OneArgumentFormWritesPathBuffer) {
  pathBuffer.fill(0xEE);
  const u32 k = FindPath(OpenGrid(), 10, 10, 13, 10);
  EXPECT_EQ(Steps(pathBuffer, k), (std::vector<u8>{3, 3, 3}));
  EXPECT_EQ(pathBuffer[3], 0);
  EXPECT_EQ(FindPath(OpenGrid(), 10, 10, 10, 10), 0u);
  EXPECT_EQ(pathBuffer[0], 0);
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
