// Character pictures and animation: the animation list, the picture index,
// loading a shape's image set, drawing and the per-frame step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/files.h"
#include "content/images.h"
#include "core/clock.h"
#include "core/debug.h"
#include "gfx/blend_tables.h"
#include "gfx/sprite.h"
#include "shell/app.h"
#include "test_support.h"
#include "world/character_images.h"
#include "world/characters.h"
#include "world/characters_draw.h"
#include "world/view.h"

namespace velqara {
namespace {

using content::IndexedImage;

// Each case pairs raw file text with the byte values ParseCharacterAnimation should return. The
// cases show that values wrap to a byte (300 gives 44, -1 gives 255) and that at most 12 lines
// count. They also show that a line longer than 20 characters is split: 19 spaces then "45" yields
// 4 from the first 20 characters and 5 from the rest.
TEST(CharacterAnimation, ListValues) {
  struct Case {
    const char* what;
    // A std::string keeps the embedded NUL that a plain literal would end at, which is why the NUL
    // case gives an explicit length of 8. That case's literal is split after \x1a because a hex
    // escape would otherwise take in the following 1.
    std::string text;
    std::vector<u8> want;
  } cases[] = {
      {"plain lines", "20\n4\n8\n8\n0\n0\n", {20, 4, 8, 8, 0, 0}},
      {"a comment first", ";block, stand, walk\n20\n4\n", {20, 4}},
      {"blanks, tabs, words after the number", "  12 frames\n\t3\tx\n7\r\n", {12, 3, 7}},
      {"no number gives 0", "abc\n\n5\n", {0, 0, 5}},
      {"byte 26 and NUL end the word", std::string("9\x1a" "1\n6\0" "2\n", 8), {9, 6}},
      {"a line past 20 characters goes on as the next", std::string(19, ' ') + "45\n", {4, 5}},
      {"only 12 lines are read", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"a byte's worth", "300\n-1\n", {44, 255}},
      {"no line end at the file's end", "3", {3}},
  };
  for (const Case& c : cases) {
    // Copying the characters byte by byte keeps NUL and byte 26, so the parser sees exactly the
    // file's bytes.
    const std::vector<u8> bytes(c.text.begin(), c.text.end());
    EXPECT_EQ(ParseCharacterAnimation(bytes), c.want) << c.what;
  }
}

TEST(CharacterAnimation, LoadFillsActionFramesOrKeepsThem) {
  testing::ScratchDataDir dir("char-ani");
  CharacterRecord r;
  r.actionFrames = {1, 2, 3, 4, 5, 6};
  ClearDebugLines();
  // With no Chr/ani00012 in the scratch directory, the load returns 0, logs its line and leaves
  // the earlier frame counts untouched.
  EXPECT_EQ(LoadCharacterAnimation(r, 12), 0u);
  EXPECT_TRUE(DebugHasLine("Open npc Animation File Error !"));
  EXPECT_EQ(r.actionFrames, (std::array<u8, 6>{1, 2, 3, 4, 5, 6}));
  // The comment line is skipped, so only three values follow.
  dir.WriteText("Chr/ani00012", "; shape 12\n20\n4\n8\n");
  EXPECT_EQ(LoadCharacterAnimation(r, 12), 1u);
  // The three values fill the first three counts, and the other three are cleared to 0 rather than
  // kept.
  EXPECT_EQ(r.actionFrames, (std::array<u8, 6>{20, 4, 8, 0, 0, 0}));
}

// The expected indices follow facing × actionFrames[0] + the sum of actionFrames[1] through
// actionFrames[action] + frameTick. For the first case that is 2 × 20 + 4 + 3 = 47.
TEST(CharacterPictures, IndexByActionFacingAndFrame) {
  struct Case {
    std::array<u8, 6> frames;
    u8 action, facing;
    u16 tick, want;
  } cases[] = {
      {{20, 4, 8, 8, 0, 0}, 1, 2, 3, 47},  // 2 x 20 + 4 + 3
      {{20, 4, 8, 8, 0, 0}, 0, 0, 2, 2},
      {{20, 4, 8, 8, 0, 0}, 2, 7, 5, 7 * 20 + 4 + 8 + 5},
      {{24, 4, 8, 8, 2, 2}, 3, 1, 1, 24 + 4 + 8 + 8 + 1},
      {{24, 4, 8, 8, 2, 2}, 4, 1, 1, 24 + 4 + 8 + 8 + 2 + 1},
      {{255, 255, 255, 255, 255, 255}, 4, 7, 65535, static_cast<u16>(7 * 255 + 4 * 255 + 65535)},  // 16 bits
  };
  // The last case overflows 16 bits: 7 × 255 + 4 × 255 + 65535 = 68340, which wraps to 2804, so
  // the index is kept modulo 65536.
  for (const Case& c : cases) {
    CharacterRecord r;
    r.actionFrames = c.frames;
    r.action = c.action;
    r.facing = c.facing;
    r.frameTick = c.tick;
    EXPECT_EQ(PictureIndex(r), c.want) << int(c.action) << " " << int(c.facing) << " " << c.tick;
  }
}

// A shape whose picture k is a 2 x 3 sprite of palette colour k + 1, with
// its top-left pixel at the point it is drawn (hot spot stored as 0, 0).
content::ImageSetFiles ShapeFiles(u32 pictures, u32 width = 2, u32 height = 3) {
  std::vector<content::SetPicture> set;
  for (u32 k = 0; k < pictures; ++k) {
    content::Palette555 palette{};
    // Palette entry 1 holds k + 1, so a pixel drawn from picture k reads back as k + 1 on the
    // page, and the drawing tests can tell which picture landed.
    palette[1] = static_cast<u16>(k + 1);
    set.push_back({content::EncodePaletteSprite(IndexedImage(width, height, 1), palette, 0, 0), false});
  }
  return content::BuildImageSetPair(set);
}

TEST(CharacterPictures, LoadKeepsThePreviousPairUntilBothFilesLoad) {
  testing::ScratchDataDir dir("char-images");
  CharacterRecord r;
  const auto first = ShapeFiles(3, 5, 7);
  dir.Write("Chr/cwd00002", first.data);
  dir.Write("Chr/cwt00002", first.table);
  // Data and table come from Chr/cwd and Chr/cwt with a five-digit shape number. The sprite width
  // and height fields take the pictures' 5 × 7 size.
  ASSERT_EQ(LoadCharacterImages(r, 2, kLayout555), 1u);
  EXPECT_TRUE(r.images.ready);
  EXPECT_EQ(r.images.Count(), 3u);
  EXPECT_EQ(r.spriteWidth, 5);
  EXPECT_EQ(r.spriteHeight, 7);
  EXPECT_EQ(r.spriteOffsetX, 0u);

  // Both files of shape 3 missing: both lines, the old set and fields stay.
  ClearDebugLines();
  // Each missing file logs its own line, and neither the loaded set nor its size fields change.
  EXPECT_EQ(LoadCharacterImages(r, 3, kLayout555), 0u);
  EXPECT_TRUE(DebugHasLine("Open NPC Image Data 3 File Error !\n"));
  EXPECT_TRUE(DebugHasLine("Open NPC Image Table 3 File Error !\n"));
  EXPECT_EQ(r.images.Count(), 3u);
  EXPECT_TRUE(r.images.ready);
  EXPECT_EQ(r.spriteWidth, 5);

  // Only the data file of shape 4: no half-new pair.
  const auto other = ShapeFiles(9, 4, 4);
  dir.Write("Chr/cwd00004", other.data);
  ClearDebugLines();
  // A pair with only one file is rejected as a whole: the present data file logs nothing, the
  // missing table logs its line, and the three-picture set and height 7 remain.
  EXPECT_EQ(LoadCharacterImages(r, 4, kLayout555), 0u);
  EXPECT_TRUE(DebugHasLine("Open NPC Image Table 4 File Error !\n"));
  EXPECT_FALSE(DebugHasLine("Open NPC Image Data 4 File Error !\n"));
  EXPECT_EQ(r.images.Count(), 3u);
  EXPECT_EQ(r.spriteHeight, 7);

  // Only the table: the data line, and again the old pair stays.
  dir.Remove("Chr/cwd00004");
  dir.Write("Chr/cwt00004", other.table);
  ClearDebugLines();
  EXPECT_EQ(LoadCharacterImages(r, 4, kLayout555), 0u);
  EXPECT_TRUE(DebugHasLine("Open NPC Image Data 4 File Error !\n"));
  EXPECT_EQ(r.images.Count(), 3u);

  // A data block too short for a picture header: fields read as 0, drawing
  // finds nothing to draw.
  dir.Write("Chr/cwd00004", std::vector<u8>(100, 0));
  // With both files present the load succeeds even though the data is 100 zero bytes, and the size
  // and offset fields then read 0.
  EXPECT_EQ(LoadCharacterImages(r, 4, kLayout555), 1u);
  EXPECT_EQ(r.spriteWidth, 0);
  EXPECT_EQ(r.spriteOffsetY, 0u);
}

class CharacterDrawing : public ::testing::Test {
 protected:
  // The globals point the sprite drawer at this fixture's buffers: the blend tables, the bounds
  // and the sprite block. TearDown clears those pointers again after each test.
  void SetUp() override {
    ResetCharacters();
    SetSpriteLayout(0);
    BuildBlendTables(tables_.data(), tables_.data() + kScaleTableSize);
    SetShadowCount(4);
    u8* p = reinterpret_cast<u8*>(page_.data());
    SetSpriteBounds(p, p + 2456000);
    SetSpriteBlock(p, p + page_.size() * 2);
    pagePixels = page_.data();
    viewX = viewY = 100;
    scrollX = scrollY = 0;
    // Eighty one-colour pictures cover the indices these tests reach; facing 200 below points past
    // them.
    const auto files = ShapeFiles(8 * 10);
    AdoptImageSet(characters[0].images, files.table, files.data, kLayout555, 4);
    characters[0].actionFrames = {10, 2, 4, 4, 0, 0};
  }
  void TearDown() override {
    ResetCharacters();
    pagePixels = nullptr;
    SetSpriteBlock(nullptr, nullptr);
    SetSpriteBounds(nullptr, nullptr);
    viewX = viewY = 0;
  }
  u16 Page(i64 x, i64 y) const { return page_[static_cast<std::size_t>(y * 1280 + x)]; }

  std::vector<u8> tables_ = std::vector<u8>(kBlendBlockSize);
  // Every pixel starts at 0x7777, which no picture colour (1 to 80) matches, so an untouched pixel
  // is told apart from a drawn one.
  std::vector<u16> page_ = std::vector<u16>(1280 * 960, 0x7777);
};

TEST_F(CharacterDrawing, DrawsThePictureOfItsActionAndRemembersIt) {
  CharacterRecord& r = characters[0];
  r.action = 1;
  r.facing = 3;
  r.frameTick = 1;
  DrawCharacter(r, 1500, 600, pagePixels);
  // Facing 3, action 1 and tick 1 give 3 × 10 + 2 + 1 = 33, which is stored in frame; picture 33
  // draws colour 34.
  EXPECT_EQ(r.frame, 3 * 10 + 2 + 1);
  EXPECT_EQ(Page(1500, 600), 3 * 10 + 2 + 1 + 1);
  // (1501, 602) is the 2 × 3 sprite's bottom-right pixel, and one column further stays untouched.
  EXPECT_EQ(Page(1501, 602), 34);
  EXPECT_EQ(Page(1502, 600), 0x7777);
  // A picture index past the table draws nothing.
  r.facing = 200;
  // Facing 200 gives an index of 2003, past the 80 pictures.
  DrawCharacter(r, 1600, 600, pagePixels);
  EXPECT_EQ(Page(1600, 600), 0x7777);
}

TEST_F(CharacterDrawing, BandBoundsAreInclusiveAndOnlySetUpSlotsDraw) {
  CharacterRecord& r = characters[0];
  characterCount = 5;
  PlaceAtPixel(r, 7000, 16500);
  const i64 x = 7000 - 200 * 32 + 704, y = 16500 - 1024 * 16 + 48;
  // Band bounds are inclusive: a band of exactly x 7000 and y 16500 draws the character standing
  // on that pixel, while a band starting at 7001 does not.
  DrawCharactersInBand(7000, 7000, 16500, 16500);
  EXPECT_EQ(Page(x, y), 1);
  page_.assign(page_.size(), 0x7777);
  DrawCharactersInBand(7001, 8000, 16000, 17000);
  EXPECT_EQ(Page(x, y), 0x7777);
  // Only slots below characterCount are drawn, however wide the band.
  characterCount = 0;
  DrawCharactersInBand(0, 0xFFFFFFFF, 0, 0xFFFFFFFF);
  EXPECT_EQ(Page(x, y), 0x7777);
  // Off the map: never drawn.
  characterCount = 5;
  // Pixel (0, 0) counts as off the map, so even the widest band skips the character.
  PlaceAtPixel(r, 0, 0);
  DrawCharactersInBand(0, 0xFFFFFFFF, 0, 0xFFFFFFFF);
  EXPECT_EQ(Page(704 - 6400, 48), 0x7777);
}

class CharacterFrames : public ::testing::Test {
 protected:
  // The virtual clock starts at 1000, the value the walking test stores in stepLast, so all timing
  // depends only on AdvanceVirtualClock.
  void SetUp() override { UseVirtualClock(1000); }
  void TearDown() override { UseRealClock(); }
};

// Action a takes its frame count from actionFrames[a + 1]. Standing (action 0) and the one-shot
// actions 3 and 4 step on every call, not on the timer.
TEST_F(CharacterFrames, StandingAndOneShotActionsStepEveryFrame) {
  CharacterRecord r;
  r.actionFrames = {20, 3, 8, 8, 2, 2};
  // Standing cycles through actionFrames[1] = 3 ticks, giving 1, 2, 0, 1.
  for (u16 want : {1, 2, 0, 1}) {
    AdvanceFrame(r);
    EXPECT_EQ(r.frameTick, want);
  }
  r.actionFrames[1] = 1;  // one standing frame: back to 0 every frame
  for (int i = 0; i < 3; ++i) {
    AdvanceFrame(r);
    EXPECT_EQ(r.frameTick, 0);
  }
  r.actionFrames[1] = 0;  // no standing frames at all: stays at 0
  AdvanceFrame(r);
  EXPECT_EQ(r.frameTick, 0);
  // Actions 3 and 4 each have 2 frames (actionFrames[4] and actionFrames[5]); reaching the end
  // drops the character back to standing at tick 0.
  for (u8 action : {3, 4}) {
    r.action = action;
    r.frameTick = 0;
    AdvanceFrame(r);
    EXPECT_EQ(r.action, action);
    EXPECT_EQ(r.frameTick, 1);
    AdvanceFrame(r);
    EXPECT_EQ(r.action, 0) << "a one-shot action ends in standing";
    EXPECT_EQ(r.frameTick, 0);
  }
}

// Walking (action 1) steps once walkFrameMs has passed since stepLast, and running (action 2)
// steps after runFrameMs.
TEST_F(CharacterFrames, WalkingStepsOnItsTimer) {
  CharacterRecord r;
  r.actionFrames = {20, 3, 4, 2, 0, 0};
  r.action = 1;
  r.walkFrameMs = 36;
  r.runFrameMs = 27;
  r.stepLast = 1000;
  AdvanceVirtualClock(35);
  AdvanceFrame(r);
  // 35 ms is one short of the 36 ms walking time, so no step yet.
  EXPECT_EQ(r.frameTick, 0);
  AdvanceVirtualClock(1);
  // Four walking frames (actionFrames[2]) give 1, 2, 3 and back to 0. A second call at the same
  // clock reading does not step, so the timer restarts at each step.
  for (u16 want : {1, 2, 3, 0}) {
    AdvanceFrame(r);
    EXPECT_EQ(r.frameTick, want);
    AdvanceFrame(r);  // no time passed: no step
    EXPECT_EQ(r.frameTick, want);
    AdvanceVirtualClock(36);
  }
  r.action = 2;
  r.frameTick = 0;
  AdvanceVirtualClock(27);
  AdvanceFrame(r);
  AdvanceVirtualClock(27);
  AdvanceFrame(r);
  // Running has actionFrames[3] = 2 frames, so two 27 ms steps bring the tick back to 0.
  EXPECT_EQ(r.frameTick, 0);  // two running frames
  // A clock reading below the stored time counts as no time passed.
  r.stepLast = TimeGetTime() + 500;
  AdvanceFrame(r);
  EXPECT_EQ(r.frameTick, 0);
}

}  // namespace
}  // namespace velqara
