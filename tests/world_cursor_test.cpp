// The world cursor: its files, its map position, its shapes and animation.
#include <gtest/gtest.h>


#include "core/clock.h"
#include "core/debug.h"
#include "game/game_state.h"
#include "game/input.h"
#include "world/world_cursor.h"
#include "world/map.h"
#include "test_support.h"
#include "world/view.h"

namespace velqara {
namespace {

// Each test starts with the cursor, input and debug lines reset and a virtual clock at 1000 ms;
// tear-down also resets map and game state, view and scroll, so globals a test sets do not reach
// the next test.
class WorldCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldCursor();
    ResetInput();
    ClearDebugLines();
    UseVirtualClock(1000);
  }
  void TearDown() override {
    ResetWorldCursor();
    ResetInput();
    ResetMapState();
    ResetGameState();
    viewX = viewY = 0;
    scrollX = scrollY = 0;
    UseRealClock();
  }
  void Write(const std::string& name, const std::vector<u8>& bytes) { dir_.Write(name, bytes); }
  void WriteText(const std::string& name, const std::string& text) { dir_.WriteText(name, text); }
  // A cursor file of `count` entries, all naming one tiny palette sprite.
  void WriteCursorImages(u16 count) {
    // Layout: a little-endian u16 count, then count little-endian u32 offsets, all equal to the
    // header's own size, so every entry names the one sprite appended after it; with 4 entries the
    // header is 18 bytes and each offset is 18.
    std::vector<u8> file(2 + 4 * count);
    file[0] = static_cast<u8>(count);
    file[1] = static_cast<u8>(count >> 8);
    const u32 at = static_cast<u32>(file.size());
    for (u16 i = 0; i < count; ++i)
      for (int b = 0; b < 4; ++b) file[2 + 4 * i + b] = static_cast<u8>(at >> (8 * b));
    std::vector<u8> sprite(521, 0);
    sprite[512] = 0x88;  // offsets 5000: the hot spot is the top-left pixel
    sprite[513] = 0x13;
    sprite[514] = 0x88;
    sprite[515] = 0x13;
    sprite[517] = 1;  // 1 x 1
    sprite[519] = 1;
    // The appended byte is the lone pixel, palette index 7, whose palette entry stays zero.
    sprite.push_back(7);
    file.insert(file.end(), sprite.begin(), sprite.end());
    Write("Misc/Curd00002", file);
  }

  velqara::testing::ScratchDataDir dir_{"cursor"};
};

TEST_F(WorldCursorTest, MissingFilesGiveTheirLines) {
  EXPECT_EQ(LoadWorldCursor(), 0);
  EXPECT_TRUE(DebugHasLine("Open Cursor Image Data File Error !"));
  WriteCursorImages(4);
  ClearDebugLines();
  // Known values, so the check below can tell that the failed load left them alone.
  worldCursor.shapeFrames = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(LoadWorldCursor(), 0);
  EXPECT_TRUE(DebugHasLine("Open cursor Animation File Error !"));
  // The frame counts keep their previous values.
  EXPECT_EQ(worldCursor.shapeFrames[8], 9);
}

TEST_F(WorldCursorTest, FramesOfEachShapeFollowEachOther) {
  WriteCursorImages(30);
  // The line starting with ';' is skipped; the nine numbers after it are the frame counts of the
  // nine shapes in order.
  WriteText("Misc/CAni02", ";cursor frames\n4\n2\n3\n1\n1\n1\n1\n1\n1\n");
  ASSERT_EQ(LoadWorldCursor(), 1);
  EXPECT_EQ(worldCursor.shapeFrames, (std::array<u8, 9>{4, 2, 3, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(cursorShape, 0);
  SetCursorShape(2);
  EXPECT_EQ(WorldCursorPicture(), 6u);  // 4 + 2 frames before shape 2
  AdvanceVirtualClock(101);
  UpdateWorldCursor();
  EXPECT_EQ(WorldCursorPicture(), 7u);
}

// A frame advances once 101 ms have passed since lastTick, which then moves to the current time:
// 1050 and 1100 give nothing, 1101 gives frame 1, 1201 nothing, 1202 frame 2, and a 5000 ms jump
// still gives only one frame.
TEST_F(WorldCursorTest, AtMostOneFramePer101Ms) {
  worldCursor.shapeFrames = {4, 1, 1, 1, 1, 1, 1, 1, 1};
  worldCursor.lastTick = 1000;
  std::vector<u16> frames;
  for (u32 step : {50u, 50u, 1u, 100u, 1u, 5000u, 0u}) {
    AdvanceVirtualClock(step);
    UpdateWorldCursor();
    frames.push_back(worldCursor.frame);
  }
  EXPECT_EQ(frames, (std::vector<u16>{0, 0, 1, 1, 2, 3, 3}));
  // Wraps at the shape's frame count.
  AdvanceVirtualClock(101);
  UpdateWorldCursor();
  EXPECT_EQ(worldCursor.frame, 0);
}

TEST_F(WorldCursorTest, MapPositionUnderTheMouse) {
  viewX = 300;
  viewY = 200;
  scrollX = -10;
  scrollY = -20;
  mouseX = 100;
  mouseY = 50;
  UpdateWorldCursor();
  // With these values: (200 + 300 + 18) * 32 + 100 + 10 = 16686 and (200 + 1051 - 300) * 16 + 50 +
  // 20 = 15286; the mouse is added and the negative scroll subtracted.
  EXPECT_EQ(worldCursor.cursorMapX, (200u + 300 + 18) * 32 + 100 + 10);
  EXPECT_EQ(worldCursor.cursorMapY, (200u + 1051 - 300) * 16 + 50 + 20);
  const MapCell c = PixelToCell(worldCursor.cursorMapX, worldCursor.cursorMapY);
  EXPECT_EQ(worldCursor.cursorCellX, c.x);
  EXPECT_EQ(worldCursor.cursorCellY, c.y);
}

}  // namespace
}  // namespace velqara
