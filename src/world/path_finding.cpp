#include "world/path_finding.h"

#include "world/characters.h"
#include "world/map.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

namespace velqara {

PathSteps pathBuffer{};

// The search's small helpers are forced inline: they run for every cell.
#define PATH_INLINE [[gnu::always_inline]] inline

namespace {

constexpr u32 kWidth = 512;
constexpr u32 kLastX = 511;
constexpr u32 kLastY = 510;  // row 511 of the grid is not part of the map
constexpr u16 kUnknown = 32767;

// The greatest heuristic between two cells of the map, and so the greatest
// push limit of a search toward a goal on the map: the heap never holds
// more than the limit, the last expansion's eight pushes and the start. A
// goal beside the map makes the limit larger, and the work areas grow to it
// (once; they are kept).
constexpr u32 kMaxHeuristic = 10 * kLastX + 4 * kLastY;
constexpr u32 kHeapCapacity = 2 * kMaxHeuristic + 8 + 1;
// Goals are cells as the game counts them (16 bits); beyond that no caller
// can name one, and the heuristic's arithmetic stays well inside 32 bits.
constexpr u32 kGoalRange = 0xFFFF;
// The goal's cell number when the goal lies off the map: no cell has it.
constexpr u32 kNoCell = 0xFFFFFFFFu;
// Every step of a walk-back lowers the best known cost by at least 1, and
// costs stay below 32767: no walk-back is longer than this.
constexpr u32 kMaxWalkBack = 32768;

struct HeapEntry {
  i32 priority;
  u32 cell;
};

// The search's work areas, made on the first search and kept.
//
// pathG holds the best known cost of every cell, 32767 when unknown; bit 15
// marks a cell expanded at its present cost (costs stay below 32767). The
// cells a search gave a cost are listed in `touched` and put back to
// unknown before the next search, so no search clears the whole grid.
struct SearchState {
  std::vector<u16> pathG;
  std::vector<u8> masks;        // neighbour masks of the cells expanded (bit 15 set)
  std::vector<u32> touched;
  u32 touchedCount = 0;
  std::vector<HeapEntry> heap;  // 1-based, with room for a sentinel after the last entry
  std::vector<u8> walkBack;     // step codes, end first

  // Ready for a search whose push limit is `limit`.
  void Prepare(u32 limit) {
    if (pathG.empty()) {
      pathG.assign(kPathGridCells, kUnknown);
      masks.assign(kPathGridCells, 0);
      touched.resize(kHeapCapacity + 1);
      heap.resize(kHeapCapacity + 2);
      walkBack.resize(kMaxWalkBack);
    }
    const u32 capacity = std::max(kHeapCapacity, limit + 8 + 1);
    if (heap.size() < capacity + 2) heap.resize(capacity + 2);
    // Each cell is listed once, the first time it gets a cost.
    const u32 cells = std::min(capacity, kPathGridCells);
    if (touched.size() < cells + 1) touched.resize(cells + 1);
    for (u32 i = 0; i < touchedCount; ++i) pathG[touched[i]] = kUnknown;
    touchedCount = 0;
  }
};

SearchState& State() {
  static SearchState state;
  return state;
}

// The open list: a binary min-heap on priority, 1-based. A pushed entry
// moves up while its parent's priority is greater; after a pop the last
// entry moves down toward the smaller child (the left one on equal
// priorities) while that child's priority is smaller than its own.
class OpenHeap {
 public:
  OpenHeap(HeapEntry* entries, u32 capacity) : heap_(entries), capacity_(capacity) {}

  u32 size() const { return count_; }
  u32 top() const { return heap_[1].cell; }

  PATH_INLINE void Push(u32 cell, i32 priority) {
    if (count_ == capacity_) return;  // cannot happen: see kHeapCapacity
    u32 i = ++count_;
    while (i > 1 && heap_[i / 2].priority > priority) {
      heap_[i] = heap_[i / 2];
      i /= 2;
    }
    heap_[i] = {priority, cell};
  }
  PATH_INLINE void Pop() {
    const HeapEntry last = heap_[count_];
    // The slot after the remaining entries holds a priority no entry has,
    // so a lone left child needs no test of its own.
    heap_[count_].priority = std::numeric_limits<i32>::max();
    if (--count_ == 0) return;
    // The hole left at the top follows the smaller children down to the
    // bottom, then the last entry climbs back over those not smaller than
    // itself: the same places as moving it down while a child is smaller,
    // since the priorities along that path never decrease.
    u32 i = 1;
    for (u32 child = 2; child <= count_; child = 2 * i) {
      child += heap_[child + 1].priority < heap_[child].priority ? 1 : 0;
      heap_[i] = heap_[child];
      i = child;
    }
    while (i > 1 && heap_[i / 2].priority >= last.priority) {
      heap_[i] = heap_[i / 2];
      i /= 2;
    }
    heap_[i] = last;
  }

 private:
  HeapEntry* heap_;
  u32 capacity_;
  u32 count_ = 0;
};

PATH_INLINE u32 Diff(u32 a, u32 b) { return a > b ? a - b : b - a; }
// 10 x dx + 4 x dy when dx > dy, else 4 x dx + 10 x dy: either way 10 x the
// longer axis and 4 x the shorter.
PATH_INLINE u32 Heuristic(u32 ax, u32 ay, u32 bx, u32 by) {
  const u32 dx = Diff(ax, bx), dy = Diff(ay, by);
  return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
}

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
template <bool kStartOpen>
struct Neighbourhood {
  const u16* grid;
  u32 start;

  PATH_INLINE u32 Cost(u32 cell) const {
    if constexpr (kStartOpen) return grid[cell];
    return cell == start ? 1u : grid[cell];
  }
  PATH_INLINE u32 Open(u32 cell) const { return Cost(cell) - 1u < kBlockedCost - 1u ? 1u : 0u; }
  // Bit k set: neighbour k counts.
  PATH_INLINE u32 Mask(u32 n) const {
    const u32 x = n & kLastX, y = n / kWidth;
    if (x - 1u < kLastX - 1u && y - 1u < kLastY - 1u) {
      // Away from the map's edges every neighbour is on the map.
      const u32 up = Open(n - kWidth), right = Open(n + 1), down = Open(n + kWidth), left = Open(n - 1);
      const u32 upRight = up & right & Open(n - 511);
      const u32 downRight = right & down & Open(n + 513);
      const u32 downLeft = down & left & Open(n + 511);
      const u32 upLeft = left & up & Open(n - 513);
      return up | right << 1 | down << 2 | left << 3 | upRight << 4 | downRight << 5 | downLeft << 6 | upLeft << 7;
    }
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

// Best known costs of this search.
struct Costs {
  u16* pathG;
  u32* touched;
  u32& touchedCount;

  PATH_INLINE u32 G(u32 cell) const { return pathG[cell] & 0x7FFFu; }
  // `known` is G(cell) before the change.
  PATH_INLINE void Set(u32 cell, u32 cost, u32 known) {
    if (known == kUnknown) touched[touchedCount++] = cell;
    pathG[cell] = static_cast<u16>(cost);
  }
  PATH_INLINE bool Expanded(u32 cell) const { return (pathG[cell] & 0x8000u) != 0; }
  PATH_INLINE void MarkExpanded(u32 cell) { pathG[cell] |= 0x8000u; }
};

// The search proper. With `kStartOpen` the start's own grid cost is
// already 1..9999, so it needs no special case.
template <bool kStartOpen>
u32 Search(std::span<const u16> grid, u32 fx, u32 fy, u32 tx, u32 ty, PathSteps& out);

}  // namespace

u32 PathHeuristic(u32 ax, u32 ay, u32 bx, u32 by) { return Heuristic(ax, ay, bx, by); }

CellStep StepOfCode(u8 code) {
  static constexpr CellStep kSteps[9] = {{0, 0},  {0, -1}, {1, -1}, {1, 0}, {1, 1},
                                         {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
  return code <= 8 ? kSteps[code] : CellStep{};
}

u32 FindPath(std::span<const u16> grid, u32 fx, u32 fy, u32 tx, u32 ty, PathSteps& out) {
  out.fill(0);
  if (grid.size() < kWidth * (kLastY + 1)) return 0;
  if (fx > kLastX || fy > kLastY || tx > kGoalRange || ty > kGoalRange) return 0;
  // A goal beside the map is searched toward like any other; it is no cell,
  // so it is neither blocked nor the start.
  const u32 s = fy * kWidth + fx;
  if (tx <= kLastX && ty <= kLastY) {
    const u32 g = ty * kWidth + tx;
    const u32 dx = Diff(fx, tx), dy = Diff(fy, ty);
    if (((dx == 1 && dy == 0) || (dx == 0 && dy == 1)) && grid[g] >= kBlockedCost) return 0;
    if (s == g) return 0;
  }
  if (grid[s] - 1u < kBlockedCost - 1u) return Search<true>(grid, fx, fy, tx, ty, out);
  return Search<false>(grid, fx, fy, tx, ty, out);
}

namespace {

// One expansion's updates of the neighbours: a neighbour that counts and
// is reached cheaper than before gets the new cost and is pushed; the
// pushes are counted and the pushed cell nearest the goal by the heuristic
// is remembered (the first of equals).
template <bool kStartOpen>
struct Relaxer {
  const Neighbourhood<kStartOpen>& hood;
  Costs& costs;
  OpenHeap& open;
  u32 tx, ty;
  u32 pushes = 0;
  u32 best = kUnknown;
  u32 bestNode = 0;
  u32 current = 0, base = 0, cx = 0, cy = 0;

  template <u32 k>
  PATH_INLINE void Neighbour(u32 mask) {
    if (!(mask >> k & 1)) return;
    const u32 m = current + static_cast<u32>(kNeighbourOffset[k]);
    const u32 cost = base + hood.Cost(m);
    const u32 known = costs.G(m);
    if (cost >= known) return;
    ++pushes;
    costs.Set(m, cost, known);
    const u32 h = Heuristic(tx, ty, cx + static_cast<u32>(kNeighbourDx[k]), cy + static_cast<u32>(kNeighbourDy[k]));
    open.Push(m, static_cast<i32>(cost + h));
    if (h < best) {
      best = h;
      bestNode = m;
    }
  }
};

template <bool kStartOpen>
u32 Search(std::span<const u16> grid, u32 fx, u32 fy, u32 tx, u32 ty, PathSteps& out) {
  // A goal off the map is never reached: the search ends at its limit or
  // when nothing is left to expand, at the cell nearest the goal.
  const bool goalOnMap = tx <= kLastX && ty <= kLastY;
  const u32 s = fy * kWidth + fx, g = goalOnMap ? ty * kWidth + tx : kNoCell;
  const u32 h0 = Heuristic(fx, fy, tx, ty);
  const u32 limit = 2 * h0;
  SearchState& st = State();
  st.Prepare(limit);
  const Neighbourhood<kStartOpen> hood{grid.data(), s};
  Costs costs{st.pathG.data(), st.touched.data(), st.touchedCount};
  OpenHeap open(st.heap.data(), static_cast<u32>(st.heap.size() - 2));
  costs.Set(s, 0, kUnknown);
  open.Push(s, static_cast<i32>(h0));
  Relaxer<kStartOpen> relax{hood, costs, open, tx, ty};
  relax.bestNode = s;
  u32& pushes = relax.pushes;
  const u32& bestNode = relax.bestNode;

  u32 current = s;
  while (current != g) {
    open.Pop();
    // A cell popped again after it was expanded at its present cost (an
    // older entry, pushed before its cost improved) would push nothing:
    // every neighbour already holds that cost or better.
    if (!costs.Expanded(current)) {
      costs.MarkExpanded(current);
      const u32 mask = hood.Mask(current);
      st.masks[current] = static_cast<u8>(mask);
      // The neighbours in order, each written out.
      relax.base = costs.G(current);
      relax.current = current;
      relax.cx = current & kLastX;
      relax.cy = current / kWidth;
      relax.template Neighbour<0>(mask);
      relax.template Neighbour<1>(mask);
      relax.template Neighbour<2>(mask);
      relax.template Neighbour<3>(mask);
      relax.template Neighbour<4>(mask);
      relax.template Neighbour<5>(mask);
      relax.template Neighbour<6>(mask);
      relax.template Neighbour<7>(mask);
      if (pushes > limit) {
        current = bestNode;
        break;
      }
    }
    // Every cell the start reaches has been searched and the goal was not
    // among them (a small walled-in place, a goal beyond its walls): the
    // path leads to the cell found closest to the goal, as when the search
    // gives up, not to whichever cell happened to be searched last.
    if (open.size() == 0) {
      current = bestNode;
      break;
    }
    current = open.top();
  }
  if (current == s) return 0;

  // Walk back to the start, always to the counted neighbour with the lowest
  // known cost (the first in neighbour order on ties).
  u32 steps = 0;
  u32 node = current;
  while (costs.G(node) != 0 && steps < kMaxWalkBack) {
    const u32 mask = costs.Expanded(node) ? st.masks[node] : hood.Mask(node);
    u32 lowest = kUnknown + 1, next = node;
    u8 code = 0;
    for (u32 bits = mask; bits != 0; bits &= bits - 1) {
      const u32 k = static_cast<u32>(std::countr_zero(bits));
      const u32 m = node + static_cast<u32>(kNeighbourOffset[k]);
      const u32 v = costs.G(m);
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


}  // namespace

u32 FindPath(std::span<const u16> grid, u32 fx, u32 fy, u32 tx, u32 ty) {
  return FindPath(grid, fx, fy, tx, ty, pathBuffer);
}

u32 PathTo(const CharacterRecord& record, u32 x, u32 y) {
  return FindPath(pathCost, record.cellX, record.cellY, x, y);
}

u32 PathToPixel(const CharacterRecord& record, u32 px, u32 py) {
  const MapCell c = PixelToCell(px, py);
  return PathTo(record, c.x, c.y);
}

void ResetPathFinding() {
  State() = SearchState{};
  pathBuffer.fill(0);
}

}  // namespace velqara
