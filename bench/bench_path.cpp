// The path search's worst cases on a whole 512 x 511 map: a far goal on an
// open map, a far goal behind a long wall, and an unreachable goal in a maze
// that fills the map. Each reports the allocations made per search (after
// the first search, which makes the work areas): it must stay 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "world/path_finding.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Counting replacements of the global allocation functions.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace velqara;

std::vector<u16> OpenGrid() {
  std::vector<u16> grid(512 * 512, 1);
  std::fill(grid.begin() + 511 * 512, grid.end(), u16{0});
  return grid;
}

void Block(std::vector<u16>& grid, u32 x, u32 y) { grid[y * 512 + x] = kBlockedCost; }

// A perfect maze: rooms on odd cells, walls between them knocked through by
// a depth-first walk with a fixed generator, so every room is reachable.
std::vector<u16> Maze() {
  std::vector<u16> grid(512 * 512, kBlockedCost);
  std::fill(grid.begin() + 511 * 512, grid.end(), u16{0});
  constexpr u32 kRooms = 254;  // rooms at 1, 3, ..., 507 on both axes
  std::vector<u8> seen(kRooms * kRooms, 0);
  std::vector<std::pair<u32, u32>> stack{{0, 0}};
  seen[0] = 1;
  grid[1 * 512 + 1] = 1;
  u32 state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  while (!stack.empty()) {
    const auto [i, j] = stack.back();
    std::pair<u32, u32> options[4];
    u32 n = 0;
    if (i > 0 && !seen[j * kRooms + i - 1]) options[n++] = {i - 1, j};
    if (i + 1 < kRooms && !seen[j * kRooms + i + 1]) options[n++] = {i + 1, j};
    if (j > 0 && !seen[(j - 1) * kRooms + i]) options[n++] = {i, j - 1};
    if (j + 1 < kRooms && !seen[(j + 1) * kRooms + i]) options[n++] = {i, j + 1};
    if (n == 0) {
      stack.pop_back();
      continue;
    }
    const auto [ni, nj] = options[next() % n];
    seen[nj * kRooms + ni] = 1;
    grid[(2 * nj + 1) * 512 + 2 * ni + 1] = 1;
    grid[(j + nj + 1) * 512 + i + ni + 1] = 1;  // the wall between
    stack.push_back({ni, nj});
  }
  return grid;
}

void Run(benchmark::State& state, const std::vector<u16>& grid, u32 fx, u32 fy, u32 tx, u32 ty) {
  PathSteps out;
  u32 steps = FindPath(grid, fx, fy, tx, ty, out);  // makes the work areas
  const long before = allocations.load();
  long searches = 0;
  for (auto _ : state) {
    steps = FindPath(grid, fx, fy, tx, ty, out);
    benchmark::DoNotOptimize(out.data());
    ++searches;
  }
  state.counters["steps"] = steps;
  state.counters["allocs_per_search"] =
      searches ? static_cast<double>(allocations.load() - before) / static_cast<double>(searches) : 0.0;
}

void BM_FindPathOpenFar(benchmark::State& state) {
  static const std::vector<u16> grid = OpenGrid();
  Run(state, grid, 0, 0, 511, 510);
}
BENCHMARK(BM_FindPathOpenFar)->Unit(benchmark::kMicrosecond);

void BM_FindPathOpenFarBehindWall(benchmark::State& state) {
  // A wall across most of the map between the start and the goal.
  static const std::vector<u16> grid = [] {
    std::vector<u16> g = OpenGrid();
    for (u32 x = 0; x < 480; ++x) Block(g, x, 300);
    return g;
  }();
  Run(state, grid, 100, 10, 100, 500);
}
BENCHMARK(BM_FindPathOpenFarBehindWall)->Unit(benchmark::kMicrosecond);

void BM_FindPathMazeUnreachable(benchmark::State& state) {
  // The far corner's room walled in on all sides.
  static const std::vector<u16> grid = [] {
    std::vector<u16> g = Maze();
    for (u32 y = 506; y <= 508; ++y)
      for (u32 x = 506; x <= 508; ++x)
        if (x != 507 || y != 507) Block(g, x, y);
    return g;
  }();
  Run(state, grid, 1, 1, 507, 507);
}
BENCHMARK(BM_FindPathMazeUnreachable)->Unit(benchmark::kMicrosecond);

void BM_FindPathMazeFar(benchmark::State& state) {
  static const std::vector<u16> grid = Maze();
  Run(state, grid, 1, 1, 507, 507);
}
BENCHMARK(BM_FindPathMazeFar)->Unit(benchmark::kMicrosecond);

}  // namespace
