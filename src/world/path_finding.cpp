#include "world/path_finding.h"

#include <algorithm>
#include <vector>

namespace velqara {

PathSteps pathBuffer{};

namespace {

constexpr u32 kWidth = 512;
constexpr u32 kLastX = 511;
constexpr u32 kLastY = 510;  // row 511 of the grid is not part of the map
constexpr u16 kUnknown = 32767;

// The greatest heuristic between two cells of the map, and so the greatest
// push limit: the heap never holds more than the limit, the last
// expansion's eight pushes and the start.
constexpr u32 kMaxHeuristic = 10 * kLastX + 4 * kLastY;
constexpr u32 kHeapCapacity = 2 * kMaxHeuristic + 8 + 1;
// Every step of a walk-back lowers the best known cost by at least 1, and
// costs stay below 32767: no walk-back is longer than this.
constexpr u32 kMaxWalkBack = 32768;

struct HeapEntry {
  i32 priority;
  u32 cell;
};

// The search's work areas, made on the first search and kept. The best
// known cost of a cell is stored with the number of the search that set it
// (high 16 bits), so a new search starts without clearing the grid: a cell
// stamped by an earlier search reads as unknown (32767).
struct SearchState {
  std::vector<u32> best;          // per cell: search number << 16 | cost
  std::vector<HeapEntry> heap;    // 1-based
  std::vector<u8> walkBack;       // step codes, end first
  u32 search = 0;                 // 1..65535
  u32 count = 0;

  void Prepare() {
    if (best.empty()) {
      best.assign(kPathGridCells, 0);
      heap.resize(kHeapCapacity + 1);
      walkBack.resize(kMaxWalkBack);
      search = 0;
    }
    if (++search > 0xFFFF) {
      std::fill(best.begin(), best.end(), 0u);
      search = 1;
    }
    count = 0;
  }
  u32 G(u32 cell) const {
    const u32 v = best[cell];
    return (v >> 16) == search ? (v & 0xFFFF) : kUnknown;
  }
  void SetG(u32 cell, u32 cost) { best[cell] = search << 16 | cost; }

  // A pushed entry moves up while its parent's priority is greater.
  void Push(u32 cell, i32 priority) {
    if (count == kHeapCapacity) return;  // cannot happen: see kHeapCapacity
    u32 i = ++count;
    while (i > 1 && heap[i / 2].priority > priority) {
      heap[i] = heap[i / 2];
      i /= 2;
    }
    heap[i] = {priority, cell};
  }
  // The last entry moves down toward the smaller child (the left one on
  // equal priorities) while that child's priority is smaller than its own.
  void Pop() {
    const HeapEntry last = heap[count--];
    if (count == 0) return;
    u32 i = 1;
    for (;;) {
      u32 child = 2 * i;
      if (child > count) break;
      if (child + 1 <= count && heap[child + 1].priority < heap[child].priority) ++child;
      if (heap[child].priority >= last.priority) break;
      heap[i] = heap[child];
      i = child;
    }
    heap[i] = last;
  }
};

SearchState& State() {
  static SearchState state;
  return state;
}

u32 Diff(u32 a, u32 b) { return a > b ? a - b : b - a; }

// The neighbours in search order: (x, y-1), (x+1, y), (x, y+1), (x-1, y),
// then the diagonals (x+1, y-1), (x+1, y+1), (x-1, y+1), (x-1, y-1).
constexpr i32 kNeighbourOffset[8] = {-512, 1, 512, -1, -511, 513, 511, -513};
constexpr i32 kNeighbourDx[8] = {0, 1, 0, -1, 1, 1, -1, -1};
constexpr i32 kNeighbourDy[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
// The step code that leads from neighbour k back into the cell.
constexpr u8 kCodeFromNeighbour[8] = {5, 7, 1, 3, 6, 8, 2, 4};

// Which of a cell's eight neighbours the search may enter: on the map, cost
// 1..9999 (the start counts as cost 1 whatever the grid holds), and for a
// diagonal both cells beside it as well.
struct Neighbourhood {
  const u16* grid;
  u32 start;

  bool Open(u32 cell) const {
    const u16 c = cell == start ? 1 : grid[cell];
    return static_cast<u16>(c - 1) < kBlockedCost - 1;
  }
  // Bit k set: neighbour k counts.
  u32 Mask(u32 n) const {
    const u32 x = n & kLastX, y = n / kWidth;
    const bool up = y > 0 && Open(n - kWidth);
    const bool right = x < kLastX && Open(n + 1);
    const bool down = y < kLastY && Open(n + kWidth);
    const bool left = x > 0 && Open(n - 1);
    u32 mask = u32{up} | u32{right} << 1 | u32{down} << 2 | u32{left} << 3;
    if (up && right && Open(n - 511)) mask |= 1u << 4;
    if (right && down && Open(n + 513)) mask |= 1u << 5;
    if (down && left && Open(n + 511)) mask |= 1u << 6;
    if (left && up && Open(n - 513)) mask |= 1u << 7;
    return mask;
  }
};

}  // namespace

u32 PathHeuristic(u32 ax, u32 ay, u32 bx, u32 by) {
  const u32 dx = Diff(ax, bx), dy = Diff(ay, by);
  return dx > dy ? 10 * dx + 4 * dy : 4 * dx + 10 * dy;
}

CellStep StepOfCode(u8 code) {
  static constexpr CellStep kSteps[9] = {{0, 0},  {0, -1}, {1, -1}, {1, 0}, {1, 1},
                                         {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
  return code <= 8 ? kSteps[code] : CellStep{};
}

u32 FindPath(std::span<const u16> grid, u32 fx, u32 fy, u32 tx, u32 ty, PathSteps& out) {
  out.fill(0);
  if (grid.size() < kWidth * (kLastY + 1)) return 0;
  if (fx > kLastX || fy > kLastY || tx > kLastX || ty > kLastY) return 0;
  const u32 s = fy * kWidth + fx, g = ty * kWidth + tx;
  const u32 dx = Diff(fx, tx), dy = Diff(fy, ty);
  if (((dx == 1 && dy == 0) || (dx == 0 && dy == 1)) && grid[g] >= kBlockedCost) return 0;
  if (s == g) return 0;

  SearchState& st = State();
  st.Prepare();
  const Neighbourhood hood{grid.data(), s};
  const u32 h0 = PathHeuristic(fx, fy, tx, ty);
  st.SetG(s, 0);
  st.Push(s, static_cast<i32>(h0));
  const u32 limit = 2 * h0;
  u32 pushes = 0;
  u32 best = kUnknown;
  u32 bestNode = s;

  u32 current = s;
  while (current != g) {
    st.Pop();
    const u32 base = st.G(current);
    const u32 mask = hood.Mask(current);
    const u32 cx = current & kLastX, cy = current / kWidth;
    for (u32 k = 0; k < 8; ++k) {
      if (!(mask >> k & 1)) continue;
      const u32 m = static_cast<u32>(static_cast<i32>(current) + kNeighbourOffset[k]);
      const u32 cost = base + (m == s ? 1u : grid[m]);
      if (cost >= st.G(m)) continue;
      ++pushes;
      st.SetG(m, cost);
      const u32 h = PathHeuristic(tx, ty, static_cast<u32>(static_cast<i32>(cx) + kNeighbourDx[k]),
                                  static_cast<u32>(static_cast<i32>(cy) + kNeighbourDy[k]));
      st.Push(m, static_cast<i32>(cost + h));
      if (h < best) {
        best = h;
        bestNode = m;
      }
    }
    if (pushes > limit) {
      current = bestNode;
      break;
    }
    if (st.count == 0) break;
    current = st.heap[1].cell;
  }
  if (current == s) return 0;

  // Walk back to the start, always to the counted neighbour with the lowest
  // known cost (the first in neighbour order on ties).
  u32 steps = 0;
  u32 node = current;
  while (st.G(node) != 0 && steps < kMaxWalkBack) {
    const u32 mask = hood.Mask(node);
    u32 lowest = kUnknown + 1, next = node;
    u8 code = 0;
    for (u32 k = 0; k < 8; ++k) {
      if (!(mask >> k & 1)) continue;
      const u32 m = static_cast<u32>(static_cast<i32>(node) + kNeighbourOffset[k]);
      const u32 v = st.G(m);
      if (v < lowest) {
        lowest = v;
        next = m;
        code = kCodeFromNeighbour[k];
      }
    }
    if (next == node) break;  // cannot happen: the cell's predecessor counts
    st.walkBack[steps++] = code;
    node = next;
  }
  if (node != s) return 0;

  // The first steps from the start, at most 1023.
  const u32 k = std::min(steps, kMaxPathSteps);
  for (u32 i = 0; i < k; ++i) out[i] = st.walkBack[steps - 1 - i];
  return k;
}

u32 FindPath(std::span<const u16> grid, u32 fx, u32 fy, u32 tx, u32 ty) {
  return FindPath(grid, fx, fy, tx, ty, pathBuffer);
}

void ResetPathFinding() {
  SearchState& st = State();
  st = SearchState{};
  pathBuffer.fill(0);
}

}  // namespace velqara
