// The world effects: the players' lengths and ends on the shared 60 ms
// clock, where the frames land in the page, the sets' files and their debug
// lines, the arrival on map 3400, and the demo's art for every set.
#include <gtest/gtest.h>

#include <vector>

#include "content/files.h"
#include "content/images.h"
#include "core/clock.h"
#include "core/debug.h"
#include "game/display_handles.h"
#include "game/game_state.h"
#include "game/modes.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/sprite.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "test_support.h"
#include "velqara-tool/render.h"
#include "world/characters.h"
#include "world/effects.h"
#include "world/map.h"
#include "world/view.h"

namespace velqara {
namespace {

constexpr u32 kStart = 10000;

// A set of `count` 1 x 1 pictures placed by their top-left pixel; picture k
// is the 555 pixel k + 1, so a drawn pixel names the frame drawn.
content::ImageSetFiles NumberedFrames(u32 count) {
  std::vector<content::SetPicture> pictures;
  for (u32 k = 0; k < count; ++k) {
    content::Palette555 palette{};
    palette[1] = static_cast<u16>(k + 1);
    content::IndexedImage image(1, 1, 1);
    pictures.push_back({content::EncodePaletteSprite(image, palette, 0, 0), false});
  }
  return content::BuildImageSetPair(pictures);
}

class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldEffects();
    ResetGameState();
    ClearDebugLines();
    UseVirtualClock(kStart);
    viewX = viewY = 0;
    scrollX = scrollY = 0;
  }
  void TearDown() override {
    ResetWorldEffects();
    pagePixels = nullptr;
    pixelLayoutFlag = 0;
    SetSpriteBlock(nullptr, nullptr);
    SetSpriteBounds(nullptr, nullptr);
    viewX = viewY = 0;
    scrollX = scrollY = 0;
    UseRealClock();
  }
  // A 555 page with the drawing tables, every pixel 0.
  void UsePage() {
    page.assign(1280 * 960, 0);
    tables.assign(kBlendBlockSize, 0);
    SetSpriteLayout(kLayout555);
    BuildBlendTables(tables.data(), tables.data() + kScaleTableSize);
    const u8* p = reinterpret_cast<const u8*>(page.data());
    SetSpriteBounds(p, p + page.size() * 2);
    SetSpriteBlock(p, p + page.size() * 2);
    pagePixels = page.data();
    pixelLayoutFlag = kLayout555;
  }
  // Writes every effect set as numbered frames, enough for each player.
  void WriteNumberedSets(const testing::ScratchDataDir& dir) {
    for (u32 s = 0; s < kEffectSetCount; ++s) {
      const EffectSetFiles& f = FilesOfEffectSet(static_cast<EffectSet>(s));
      const content::ImageSetFiles set = NumberedFrames(31);
      dir.Write(content::GamePath(f.table), set.table);
      dir.Write(content::GamePath(f.data), set.data);
    }
  }
  std::vector<u16> page;
  std::vector<u8> tables;
};

// Each player steps once per 60 ms however often it is called, reports its
// end on the step that reaches its length, and leaves its counter where
// the next play begins (blood rests on its last frame).
TEST_F(Effects, PlayersRunTheirLengthsThenEnd) {
  struct Case {
    const char* name;
    bool (*advance)();
    u8* counter;
    u32 steps;
    u8 after;
  } cases[] = {
      {"bomb", &AdvanceBomb, &bombFrame, 25, 0},
      {"blood", &AdvanceBlood, &bloodFrame, 30, 30},
      {"shadow", &AdvanceShadow, &shadowFrame, 27, 0},
      {"show", &AdvanceShow, &showFrame, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorldEffects();
    UseVirtualClock(kStart);
    ResetEffectClock();
    u32 steps = 0;
    bool running = true;
    while (running && steps < 100) {
      // Three passes per step: only the one 60 ms on moves the counter.
      AdvanceVirtualClock(20);
      EXPECT_TRUE(c.advance());
      AdvanceVirtualClock(20);
      EXPECT_TRUE(c.advance());
      AdvanceVirtualClock(20);
      running = c.advance();
      ++steps;
      if (running) {
        EXPECT_EQ(*c.counter, steps);
      }
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(*c.counter, c.after);
    // Called on, the others play again from the start; blood keeps its
    // last frame and keeps reporting the end.
    for (int k = 1; k <= 3; ++k) {
      AdvanceVirtualClock(60);
      EXPECT_EQ(c.advance(), c.after == 0);
      EXPECT_EQ(*c.counter, c.after == 0 ? k : 30);
    }
  }
}

// The clock steps at 60 ms, not before; a clock that goes back counts as
// standing still, and the next step is still 60 ms after the last one.
TEST_F(Effects, EffectClockStepsAt60MsAndAClockGoingBackIsNoTime) {
  ResetEffectClock();
  EXPECT_EQ(effectClockLast, kStart);
  AdvanceVirtualClock(59);
  EXPECT_FALSE(EffectTick());
  AdvanceVirtualClock(1);
  EXPECT_TRUE(EffectTick());
  EXPECT_EQ(effectClockLast, kStart + 60);
  EXPECT_FALSE(EffectTick());  // the step restarted the clock

  UseVirtualClock(kStart - 5000);  // the clock jumps back
  EXPECT_FALSE(EffectTick());
  EXPECT_EQ(effectClockLast, kStart + 60);
  EXPECT_EQ(effectClockNow, kStart + 60);
  UseVirtualClock(kStart + 119);
  EXPECT_FALSE(EffectTick());
  UseVirtualClock(kStart + 120);
  EXPECT_TRUE(EffectTick());
}

// The show and the big bomb draw the one counter the show's player steps;
// each effect draws its frame where characters stand: reference point at
// X = (22 - viewX - viewY) * 32 + scrollX + ex,
// Y = (viewX - viewY - 1021) * 16 + scrollY + ey; a frame past the set's
// pictures draws nothing.
TEST_F(Effects, FramesLandWhereCharactersStand) {
  testing::ScratchDataDir dir("effects-place");
  WriteNumberedSets(dir);
  UsePage();
  for (u32 s = 0; s < kEffectSetCount; ++s) ASSERT_TRUE(LoadEffectSet(static_cast<EffectSet>(s)));
  viewX = 300;
  viewY = 200;
  scrollX = -17;
  scrollY = -9;
  const u32 ex = 16000, ey = 15300;
  const i64 x = (22 - 300 - 200) * 32 - 17 + static_cast<i64>(ex);
  const i64 y = (300 - 200 - 1021) * 16 - 9 + static_cast<i64>(ey);
  ASSERT_TRUE(x >= 0 && y >= 0 && y < 960);
  const std::size_t at = static_cast<std::size_t>(y * 1280 + x);
  EXPECT_EQ(MapPixelToPage(ex, ey).x, x);
  EXPECT_EQ(MapPixelToPage(ex, ey).y, y);

  struct Case {
    const char* name;
    void (*draw)(u32, u32);
    u8* counter;
  } cases[] = {{"bomb", &DrawBomb, &bombFrame},
               {"blood", &DrawBlood, &bloodFrame},
               {"show", &DrawShow, &showFrame},
               {"big bomb", &DrawBigBomb, &showFrame}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *c.counter = 7;
    std::fill(page.begin(), page.end(), 0);
    c.draw(ex, ey);
    EXPECT_EQ(page[at], 8);  // picture 7
    EXPECT_EQ(std::count(page.begin(), page.end(), 0), static_cast<long>(page.size() - 1));
    *c.counter = 31;  // past the pictures
    std::fill(page.begin(), page.end(), 0);
    c.draw(ex, ey);
    EXPECT_EQ(std::count(page.begin(), page.end(), 0), static_cast<long>(page.size()));
  }
  // The shadow at its cell, the arrival at its point: the figure's frame,
  // then the light's added on top.
  const MapPixel cell = CellToPixel(300, 250);
  SetShadowCell(300, 250);
  EXPECT_EQ(shadowPixelX, cell.x);
  EXPECT_EQ(shadowPixelY, cell.y);
  shadowFrame = 4;
  std::fill(page.begin(), page.end(), 0);
  DrawShadow();
  const PagePoint sp = MapPixelToPage(cell.x, cell.y);
  ASSERT_TRUE(sp.x >= 0 && sp.y >= 0 && sp.y < 960);
  EXPECT_EQ(page[static_cast<std::size_t>(sp.y * 1280 + sp.x)], 5);

  SetArrivalPoint(ex, ey);
  figureFrame = 2;
  lightFrame = 3;
  std::fill(page.begin(), page.end(), 0);
  DrawArrival();
  EXPECT_EQ(page[at], 3 + 4);
}

// Every set's files, and the line each missing file writes; a load that
// fails leaves nothing to draw.
TEST_F(Effects, MissingFilesWriteTheirLines) {
  testing::ScratchDataDir dir("effects-missing");
  struct Case {
    EffectSet set;
    const char* table;
    const char* data;
    const char* noData;
    const char* noTable;
  } cases[] = {
      {EffectSet::Shadow, "Misc/ShadowT.dc", "Misc/ShadowD.dc", "Open ShaData Image Data File Error !",
       "Open ShaTab Image Table File Error !"},
      {EffectSet::LoadingBar, "Misc/LdBar.tbl", "Misc/LdBar.dat", "Open LdBarData Image Data File Error !",
       "Open LdBarTab Image Table File Error !"},
      {EffectSet::RotatingLight, "Misc/RotLight.tbl", "Misc/RotLight.dat",
       "Open RotLightDat Image Data File Error !", "Open RotLightTab Image Table File Error !"},
      {EffectSet::RotatingFigure, "Misc/RotRole.tbl", "Misc/RotRole.dat", "Open RotRoleDat Image Data File Error !",
       "Open RotRoleTab Image Table File Error !"},
      {EffectSet::Bomb, "Misc/Bomb.tab", "Misc/Bomb.dat", "Open BombDat Image Data File Error !",
       "Open BombTab Image Table File Error !"},
      {EffectSet::Blood, "Misc/Blood.tab", "Misc/Blood.dat", "Open BloodDat Image Data File Error !",
       "Open BloodTab Image Table File Error !"},
      {EffectSet::Show, "Misc/Show.tab", "Misc/Show.dat", "Open ShowDat Image Data File Error !",
       "Open ShowTab Image Table File Error !"},
      {EffectSet::BigBomb, "Misc/BigBomb.tab", "Misc/Bigbomb.dat", "Open BigBombDat Image Data File Error !",
       "Open BigBombTab Image Table File Error !"},
  };
  const content::ImageSetFiles set = NumberedFrames(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    for (int missing = 0; missing < 3; ++missing) {  // none, the data, the table
      dir.Remove(c.table);
      dir.Remove(c.data);
      if (missing != 1) dir.Write(c.data, set.data);
      if (missing != 2) dir.Write(c.table, set.table);
      ClearDebugLines();
      EXPECT_EQ(LoadEffectSet(c.set), missing == 0);
      EXPECT_EQ(DebugHasLine(c.noData), missing == 1);
      EXPECT_EQ(DebugHasLine(c.noTable), missing == 2);
    }
  }
  // The bar's frame is gone with its table.
  EXPECT_TRUE(LoadingBarFrame().empty());
}

// A set loaded again, the shadow placed again and a new arrival all start
// from their first frames, whatever an interrupted play left behind.
TEST_F(Effects, PlacedAgainStartsFromTheFirstFrame) {
  testing::ScratchDataDir dir("effects-restart");
  WriteNumberedSets(dir);
  struct Case {
    EffectSet set;
    u8* counter;
  } cases[] = {{EffectSet::Bomb, &bombFrame},   {EffectSet::Blood, &bloodFrame},
               {EffectSet::Show, &showFrame},   {EffectSet::BigBomb, &showFrame},
               {EffectSet::Shadow, &shadowFrame}, {EffectSet::RotatingLight, &lightFrame},
               {EffectSet::RotatingFigure, &figureFrame}};
  for (const Case& c : cases) {
    *c.counter = 12;
    EXPECT_TRUE(LoadEffectSet(c.set));
    EXPECT_EQ(*c.counter, 0);
  }
  shadowFrame = 9;
  SetShadowCell(3, 4);
  EXPECT_EQ(shadowFrame, 0);
  lightFrame = 6;
  figureFrame = 11;
  SetArrivalPoint(1, 2);
  EXPECT_EQ(lightFrame, 0);
  EXPECT_EQ(figureFrame, 0);
}

// A map exit to map 3400 with an entry holds MapChangeStart for 17 effect
// steps; the arrival plays where the leader is put, from its first frames
// even after an arrival that was cut short, the figure turning through its
// cycle. With entry 0 the fade follows at once.
TEST_F(Effects, ArrivalLasts17StepsWhereTheLeaderArrives) {
  ResetCharacters();
  ResetShell();
  SetPresentHook([] {});
  targetMap = 3400;
  targetEntry = 2;
  SetArrivalPoint(640, 16000);  // where the exit was stepped on
  lightFrame = 9;               // an arrival cut short
  figureFrame = 4;
  effectClockLast = 0;          // long ago
  frameCallback = nullptr;      // called from the world frame
  u32 passes = 0;
  u32 figureSeen = 0;
  do {
    MapChangeStart();
    if (passes == 0) {
      EXPECT_EQ(lightFrame, 0);  // no step at once
      EXPECT_EQ(arrivalPixelX, 9088u);
      EXPECT_EQ(arrivalPixelY, 13056u);
      EXPECT_EQ(characters[leaderSlot].pixelX, 9088u);
      EXPECT_EQ(characters[leaderSlot].pixelY, 13056u);
    }
    figureSeen |= 1u << figureFrame;
    ++passes;
    AdvanceVirtualClock(16);
  } while (frameCallback == &MapChangeStart && passes < 1000);
  EXPECT_EQ(frameCallback, &MapChangeFade);
  // At 16 ms a pass a step takes four passes (64 ms): the 17th comes on
  // pass 68, the 69th call.
  EXPECT_EQ(passes, 69u);
  EXPECT_EQ(figureSeen, (1u << 17) - 1);
  EXPECT_EQ(lightFrame, 0);

  targetEntry = 0;
  frameCallback = nullptr;
  MapChangeStart();
  EXPECT_EQ(frameCallback, &MapChangeFade);
  SetPresentHook(nullptr);
  ResetCharacters();
  ResetShell();
}

// velqara-tool render --add: the colours add to the background (or to
// black, where what stays black is clear).
TEST(EffectsRender, AddAddsToTheBackground) {
  content::Palette555 palette{};
  palette[1] = 0x0001;  // blue 1 of 31
  content::IndexedImage image(2, 1);
  image.pixels = {1, 0};
  const content::SetPicture pictures[] = {{content::EncodePaletteSprite(image, palette, 0, 0), false}};
  const content::ImageSetFiles set = content::BuildImageSetPair(pictures);
  tool::RenderOptions options;
  options.layout = kLayout555;
  options.shadow = 4;
  options.add = true;
  options.background = 0x000010;  // blue 2 of 31
  std::string error;
  auto over = tool::RenderSetPicture(ByteSpan(set.table), set.data, 0, options, error);
  ASSERT_TRUE(over) << error;
  EXPECT_EQ(over->rgba[2], (3 << 3) | (3 >> 2));  // 2 + 1
  EXPECT_EQ(over->rgba[6], (2 << 3) | (2 >> 2));  // the background alone
  EXPECT_EQ(over->rgba[7], 255);
  options.background.reset();
  auto alone = tool::RenderSetPicture(ByteSpan(set.table), set.data, 0, options, error);
  ASSERT_TRUE(alone) << error;
  EXPECT_EQ(alone->rgba[2], (1 << 3) | (1 >> 2));
  EXPECT_EQ(alone->rgba[3], 255);
  EXPECT_EQ(alone->rgba[7], 0);
}

#ifdef VELQARA_TEST_DEMO
// The demo's sets load by the game's own names, and every frame a player
// can show holds a picture that draws.
TEST(DemoEffects, EverySetLoadsAndEveryPlayedFrameDraws) {
  testing::DemoDataDir demo;
  ResetWorldEffects();
  std::vector<u16> page(1280 * 960, 0);
  std::vector<u8> tables(kBlendBlockSize);
  SetSpriteLayout(kLayout565);
  BuildBlendTables(tables.data(), tables.data() + kScaleTableSize);
  const u8* p = reinterpret_cast<const u8*>(page.data());
  SetSpriteBounds(p, p + page.size() * 2);
  SetSpriteBlock(p, p + page.size() * 2);
  pagePixels = page.data();
  pixelLayoutFlag = kLayout565;
  ClearDebugLines();
  for (u32 s = 0; s < kEffectSetCount; ++s) EXPECT_TRUE(LoadEffectSet(static_cast<EffectSet>(s))) << s;
  // A view that puts map pixel (ex, ey) in the middle of the screen window.
  viewX = 512;
  viewY = 512;
  scrollX = scrollY = 0;
  const u32 ex = 1280 + 320 + (512 + 512) * 32 - 704, ey = 480 + 240 + (512 + 1024 - 512) * 16 - 48;
  struct Case {
    const char* name;
    u8* counter;
    u32 frames;
    void (*draw)();
  } cases[] = {
      {"shadow", &shadowFrame, kShadowFrames, [] { DrawShadow(); }},
      {"bomb", &bombFrame, kBombFrames, [] { DrawBomb(arrivalPixelX, arrivalPixelY); }},
      {"blood", &bloodFrame, kBloodFrames + 1, [] { DrawBlood(arrivalPixelX, arrivalPixelY); }},
      {"show", &showFrame, kShowFrames, [] { DrawShow(arrivalPixelX, arrivalPixelY); }},
      {"big bomb", &showFrame, kShowFrames, [] { DrawBigBomb(arrivalPixelX, arrivalPixelY); }},
      {"light", &lightFrame, kArrivalFrames, [] { figureFrame = 200; DrawArrival(); }},
      {"figure", &figureFrame, kArrivalFrames, [] { lightFrame = 200; DrawArrival(); }},
  };
  const PagePoint at = MapPixelToPage(ex, ey);
  ASSERT_EQ(at.x, 1280 + 320);
  ASSERT_EQ(at.y, 480 + 240);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (u32 f = 0; f < c.frames; ++f) {
      SetArrivalPoint(ex, ey);
      shadowPixelX = ex;
      shadowPixelY = ey;
      std::fill(page.begin(), page.end(), 0x0841);
      *c.counter = static_cast<u8>(f);
      c.draw();
      EXPECT_LT(std::count(page.begin(), page.end(), 0x0841), static_cast<long>(page.size())) << "frame " << f;
    }
  }
  ResetWorldEffects();
  pagePixels = nullptr;
  pixelLayoutFlag = 0;
  viewX = viewY = 0;
  SetSpriteBlock(nullptr, nullptr);
  SetSpriteBounds(nullptr, nullptr);
}
#endif

}  // namespace
}  // namespace velqara
