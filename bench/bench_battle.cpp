// A whole battle frame on the demo's battle: the field with the background,
// the fighters, sparks and marks, the views and the command panel. Needs
// the demo's data directory in VELQARA_DEMO_DIR (velqara-tool make-demo DIR).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_effects.h"
#include "battle/battle_setup.h"
#include "core/clock.h"
#include "core/data_path.h"
#include "game/display_handles.h"
#include "game/game_state.h"
#include "game/input.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/sprite.h"
#include "ui/data/tables.h"
#include "world/characters.h"

namespace {

using namespace velqara;

// Clears character c's profile to a default PersonRecord before setting fixed stats, so any field
// not set here keeps that default. Current and maximum hp and ie start equal.
void Fighter(u8 c, u8 shape) {
  PersonRecord& p = characters[c].profile;
  p = PersonRecord{};
  p.shapeId = shape;
  p.level = 5;
  p.hp = p.maxHp = 60000;
  p.ie = p.maxIe = 300;
  p.strike = 40;
  p.agility = 30;
  p.affinity1 = 50;
  p.affinity4 = 50;
  p.gaugeBase = 60;
}

// The setup runs in a fixed order: data directory, sprite layout, blend tables, sprite bounds and
// block, then page pixels. After that come the clock and tables, and finally the three fighters
// before BattleSetup. Any early return clears pagePixels, because `page` is a local vector freed
// when the function exits.
void BM_BattleFrame(benchmark::State& state) {
  const char* dir = std::getenv("VELQARA_DEMO_DIR");
  if (dir == nullptr) {
    state.SkipWithError("set VELQARA_DEMO_DIR to a directory made by velqara-tool make-demo");
    return;
  }
  datapath::SetDataDirectory(dir);
  std::vector<u16> page(kPageWidth * kPageHeight, 0);
  std::vector<u8> tables(kBlendBlockSize);
  SetSpriteLayout(kLayout565);
  pixelLayoutFlag = kLayout565;
  BuildBlendTables(tables.data(), tables.data() + kScaleTableSize);
  SetShadowCount(4);
  u8* p = reinterpret_cast<u8*>(page.data());
  SetSpriteBounds(p, p + kPageSpriteBoundBytes);
  // page.size() counts u16 pixels, so doubling it gives the page's length in bytes.
  SetSpriteBlock(p, p + page.size() * 2);
  pagePixels = page.data();
  // Game time is virtual here: it starts at 1000 and moves 43 per iteration, so every
  // RunBattleFrame sees the same step whatever the real speed.
  UseVirtualClock(1000);
  LoadTables(0);
  Fighter(0, 2);
  Fighter(1, 3);
  Fighter(8, 130);
  targetMap = 110;
  if (BattleSetup(0, 1, 8, 255, 0, 0) != kBattleReady) {
    state.SkipWithError("the demo's battle could not be set up");
    pagePixels = nullptr;
    return;
  }
  inBattle = 1;
  mouseX = 230;
  mouseY = 400;  // over a card
  u32 frame = 0;
  for (auto _ : state) {
    AdvanceVirtualClock(43);
    // Post-increment makes frames 0, 8, 16, … add effects, so the first timed frame already has
    // sparks and a number mark.
    if (frame++ % 8 == 0) {
      AddHitSparks(900, 850);
      AddNumberMark(1300, 820, 1234);
    }
    RunBattleFrame();
    benchmark::ClobberMemory();
  }
  // kIsRate divides the iteration count by the elapsed seconds, giving frames per second.
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Teardown resets the shared global state: the battle, the characters, the tables and the clock.
  // pagePixels is cleared before `page` is destroyed.
  ReleaseBattle();
  ResetCharacters();
  FreeTables();
  UseRealClock();
  pagePixels = nullptr;
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
