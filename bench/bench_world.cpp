// Drawing the world: a view whose four layers are all full.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/data_path.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/sprite.h"
#include "shell/app.h"
#include "game/game_state.h"
#include "world/character_images.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/movement.h"
#include "world/path_finding.h"
#include "world/view.h"

namespace {

using namespace velqara;

// A 64 x 32 diamond palette sprite anchored at its top-left corner, in runs.
std::vector<u8> Diamond(u8 index) {
  std::vector<u8> s(521, 0);
  for (int i = 1; i < 256; ++i) {
    s[2 * i] = static_cast<u8>(i * 3);
    s[2 * i + 1] = static_cast<u8>(i);
  }
  s[512] = 0x88;
  s[513] = 0x13;  // x offset 5000
  s[514] = 0x88;
  s[515] = 0x13;  // y offset 5000
  s[516] = 0xFF;  // marker
  s[517] = 64;
  s[519] = 32;
  for (int row = 0; row < 32; ++row) {
    const int half = row < 16 ? row : 31 - row;
    const int solid = 4 + half * 4;
    const int gap = (64 - solid) / 2;
    for (int part : {gap, solid, 64 - gap - solid}) {
      if (part == 0) continue;
      s.push_back(0xFF);
      s.push_back(static_cast<u8>(part));
      s.push_back(part == solid ? index : 0);
    }
  }
  return s;
}

// The demo's people standing in the middle of the view, drawn in the third
// layer's pass: `count` of them with the demo's character sets, from
// VELQARA_DEMO_DIR. False without the demo.
bool PlacePeople(u32 count) {
  const char* dir = std::getenv("VELQARA_DEMO_DIR");
  if (dir == nullptr) return false;
  datapath::SetDataDirectory(dir);
  static const u32 kShapes[] = {2, 3, 4, 60, 61, 62, 130};
  characterCount = static_cast<u16>(count);
  for (u32 i = 0; i < count; ++i) {
    CharacterRecord& c = characters[i];
    const u32 shape = kShapes[i % 7];
    if (!LoadCharacterAnimation(c, shape) || !LoadCharacterImages(c, shape, 2)) return false;
    // Cells (x + y, y - x) spread over the screen's middle.
    const u32 sum = 420 + 3 * (i % 6);
    u32 diff = 30 + 5 * (i / 6);
    diff += (sum - diff) & 1;
    const MapPixel p = CellToPixel((sum - diff) / 2, (sum + diff) / 2);
    PlaceAtPixel(c, p.x, p.y);
    c.facing = static_cast<u8>(i % 8);
    c.action = static_cast<u8>(i % 3);
  }
  return true;
}

void DrawWorldFullLayers(benchmark::State& state, u32 people) {
  std::vector<u16> page(1280 * 960, 0);
  std::vector<u8> tables(kBlendBlockSize);
  SetSpriteLayout(2);
  BuildBlendTables(tables.data(), tables.data() + kScaleTableSize);
  SetShadowCount(4);
  u8* p = reinterpret_cast<u8*>(page.data());
  SetSpriteBounds(p, p + 2456000);
  SetSpriteBlock(p, p + page.size() * 2);
  pagePixels = page.data();

  currentMap = std::make_unique<MapRecord>();
  MapRecord& m = *currentMap;
  m.cells.assign(kCellDataBytes, 0);
  m.cellsHeight = 511;
  std::vector<u8> table, data;
  for (u8 i = 1; i <= 4; ++i) {
    const u32 at = static_cast<u32>(data.size());
    for (int b = 0; b < 4; ++b) table.push_back(static_cast<u8>(at >> (8 * b)));
    const auto d = Diamond(i * 40);
    data.insert(data.end(), d.begin(), d.end());
  }
  AdoptImageSet(m.tiles, table, data, 2, 0);
  for (u32 layer = 0; layer < 4; ++layer)
    for (u32 y = 0; y < 511; ++y)
      for (u32 x = 0; x < 512; ++x)
        StoreU16(&m.cells[4 + layer * kLayerBytes + (y * 512 + x) * 2],
                 static_cast<u16>((layer + 1) | (layer == 3 ? 0x4000 : 0)));
  viewX = viewY = 200;
  if (people != 0 && !PlacePeople(people)) {
    state.SkipWithError("set VELQARA_DEMO_DIR to a directory made by velqara-tool make-demo");
    ResetMapState();
    return;
  }
  for (auto _ : state) {
    DrawWorld();
    benchmark::ClobberMemory();
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ResetMapState();
  ResetCharacters();
  pagePixels = nullptr;
}

void BM_DrawWorldFullLayers(benchmark::State& state) { DrawWorldFullLayers(state, 0); }
BENCHMARK(BM_DrawWorldFullLayers)->Unit(benchmark::kMicrosecond);
// The demo's busiest view: all four layers full and 30 people.
void BM_DrawWorldFullLayers30People(benchmark::State& state) { DrawWorldFullLayers(state, 30); }
BENCHMARK(BM_DrawWorldFullLayers30People)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Loading the demo's village: header, animations, the cells' run-length
// stream, the tile set and the path costs. Needs the demo's data directory
// in VELQARA_DEMO_DIR (velqara-tool make-demo DIR); skipped without it.
void BM_LoadDemoMap(benchmark::State& state) {
  const char* dir = std::getenv("VELQARA_DEMO_DIR");
  if (dir == nullptr) {
    state.SkipWithError("set VELQARA_DEMO_DIR to a directory made by velqara-tool make-demo");
    return;
  }
  velqara::datapath::SetDataDirectory(dir);
  velqara::newGameFlag = 1;
  velqara::targetEntry = 10;
  for (auto _ : state) {
    velqara::LoadMap(110);
    benchmark::ClobberMemory();
  }
  velqara::ResetMapState();
}
BENCHMARK(BM_LoadDemoMap)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A world update with 95 people wandering in their boxes on an open map
// (the party of five standing), one update per 16 ms of game time.
void BM_FreeWorldUpdate95Wanderers(benchmark::State& state) {
  using namespace velqara;
  UseVirtualClock(1000);
  ResetCharacters();
  ResetMovement();
  currentMap = std::make_unique<MapRecord>();
  currentMap->cells.assign(kCellDataBytes, 0);
  currentMap->scrollMaxX = currentMap->scrollMaxY = 0x7FFFFFFF;
  pathCost.assign(512 * 512, 1);
  std::fill(pathCost.begin(), pathCost.begin() + 128, kBlockedCost);
  std::fill(pathCost.begin() + 511 * 512, pathCost.end(), u16{0});
  characterCount = 100;
  for (u32 slot = 0; slot < 100; ++slot) {
    CharacterRecord& c = characters[slot];
    const u32 x = 100 + (slot % 10) * 20, y = 100 + (slot / 10) * 20;
    const MapPixel p = CellToPixel(x + 5, y + 5);
    PlaceAtPixel(c, p.x, p.y);
    SaveCurrentPosition(c);
    c.targetPixelX = c.pixelX;
    c.targetPixelY = c.pixelY;
    c.actionFrames = {20, 4, 8, 8, 0, 0};
    c.walkFrameMs = 36;
    c.runFrameMs = 27;
    c.recordTag = slot < 5 ? slot : 60;
    if (slot >= 5) {
      c.profile.behaviour = 2;
      c.wanderMinX = static_cast<u16>(x);
      c.wanderMaxX = static_cast<u16>(x + 12);
      c.wanderMinY = static_cast<u16>(y);
      c.wanderMaxY = static_cast<u16>(y + 12);
    }
  }
  for (auto _ : state) {
    FreeWorldUpdate();
    AdvanceVirtualClock(16);
    benchmark::ClobberMemory();
  }
  ResetCharacters();
  ResetMovement();
  ResetMapState();
  UseRealClock();
}
BENCHMARK(BM_FreeWorldUpdate95Wanderers)->Unit(benchmark::kMicrosecond);

}  // namespace
