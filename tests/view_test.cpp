// The map view: scroll normalising, the row count and where tiles land.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "shell/app.h"
#include "game/game_state.h"
#include "world/map.h"
#include "world/view.h"

namespace velqara {
namespace {

TEST(ViewScroll, NormaliseMovesTheViewCellOneStep) {
  struct Case {
    i32 sx, sy;
    i32 wantSx, wantSy;
    i32 dx, dy;  // view cell change
  } cases[] = {
      {-70, 0, -6, 0, +1, +1},   // right
      {5, 0, -59, 0, -1, -1},    // left
      {0, -40, 0, -8, -1, +1},   // down
      {0, 3, 0, -29, +1, -1},    // up
      {-10, -20, -10, -20, 0, 0},
      {-63, -31, -63, -31, 0, 0},
      {-64, -32, 0, 0, 0, +2},   // both at once
      {-200, 0, -136, 0, +1, +1},  // each test once per call
  };
  for (const auto& c : cases) {
    viewX = 100;
    viewY = 100;
    scrollX = c.sx;
    scrollY = c.sy;
    NormaliseScroll();
    EXPECT_EQ(scrollX, c.wantSx) << c.sx << "," << c.sy;
    EXPECT_EQ(scrollY, c.wantSy) << c.sx << "," << c.sy;
    EXPECT_EQ(viewX, 100 + c.dx) << c.sx << "," << c.sy;
    EXPECT_EQ(viewY, 100 + c.dy) << c.sx << "," << c.sy;
  }
  viewX = viewY = 0;
  scrollX = scrollY = 0;
}

TEST(ViewRows, FewerRowsNearTheBottomOfTheMap) {
  EXPECT_EQ(WorldRowCount(511, 100, 100), 90u);
  // H - viewY + viewX - 255 below 90: (viewX - viewY + H + 1) as a byte.
  EXPECT_EQ(WorldRowCount(300, 100, 100), 45u);   // 300 - 255 = 45 < 90 -> 301 & 255 = 45
  EXPECT_EQ(WorldRowCount(344, 100, 100), 89u);
  EXPECT_EQ(WorldRowCount(345, 100, 100), 90u);
}

class ViewDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSpriteLayout(2);
    BuildBlendTables(tables_.data(), tables_.data() + kScaleTableSize);
    SetShadowCount(4);
    u8* p = reinterpret_cast<u8*>(page_.data());
    SetSpriteBounds(p, p + 2456000);
    SetSpriteBlock(p, p + page_.size() * 2);
    pagePixels = page_.data();
    currentMap = std::make_unique<MapRecord>();
    currentMap->cells.assign(kCellDataBytes, 0);
    currentMap->cellsHeight = 511;
    // One 1 x 1 sprite whose hot spot is its pixel, palette entry 9 = 0x1234.
    std::vector<u8> sprite(521, 0);
    sprite[18] = 0x34;
    sprite[19] = 0x12;
    sprite[512] = 0x88;
    sprite[513] = 0x13;
    sprite[514] = 0x88;
    sprite[515] = 0x13;
    sprite[517] = 1;
    sprite[519] = 1;
    sprite.push_back(9);
    AdoptImageSet(currentMap->tiles, {0, 0, 0, 0}, sprite, 0, 0);  // palette kept as stored
    viewX = viewY = 100;
    scrollX = scrollY = 0;
  }
  void TearDown() override {
    ResetMapState();
    pagePixels = nullptr;
    SetSpriteBlock(nullptr, nullptr);
    SetSpriteBounds(nullptr, nullptr);
    viewX = viewY = 0;
  }
  void SetCell(u32 layer, u32 x, u32 y, u16 v) {
    StoreU16(&currentMap->cells[4 + layer * kLayerBytes + (y * 512 + x) * 2], v);
  }
  u16 Screen(u32 x, u32 y) const { return page_[(480 + y) * 1280 + x]; }

  std::vector<u8> tables_ = std::vector<u8>(kBlendBlockSize);
  std::vector<u16> page_ = std::vector<u16>(1280 * 960, 0x7777);
};

TEST_F(ViewDraw, BandsAreBlackAndATileLandsWhereItsRowPutsIt) {
  // Row 30 starts at (viewX - 15, viewY + 15) with X = 704; its cell 10 is
  // (95, 125) at page (1344, 512): screen column 64 of row 33.
  SetCell(1, 95, 125, 1);
  DrawWorld();
  EXPECT_EQ(Screen(64, 33), 0x1234);
  EXPECT_EQ(Screen(0, 0), 0);      // top band
  EXPECT_EQ(Screen(10, 100), 0);   // left band
  EXPECT_EQ(Screen(600, 100), 0);  // right band
  EXPECT_EQ(Screen(300, 470), 0);  // bottom band
  EXPECT_EQ(Screen(300, 200), 0x7777);
  // An odd row starts 32 pixels further right: row 31, cell 10 is
  // (viewX - 15 + 10, viewY + 16 + 10) at page (1376, 528).
  SetCell(0, 95, 126, 1);
  DrawWorld();
  EXPECT_EQ(Screen(96, 49), 0x1234);
}

TEST_F(ViewDraw, TheDrawStyleBitsChooseTheRule) {
  // Row 32 starts at (viewX - 16, viewY + 16); its cell 12, (96, 128), is
  // at page (1472, 544): screen (192, 65), clear of the bands.
  page_.assign(page_.size(), 0x0841);
  SetCell(0, 96, 128, 1 | 0x4000);  // blended: added to the destination
  DrawWorld();
  EXPECT_EQ(Screen(192, 65), 0x1234 + 0x0841);
  SetCell(0, 96, 128, 1);  // plain: the colour itself
  page_.assign(page_.size(), 0x0841);
  DrawWorld();
  EXPECT_EQ(Screen(192, 65), 0x1234);
}

}  // namespace
}  // namespace velqara
