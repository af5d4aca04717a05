// The battle's set-up: its two file operations, the background and portrait
// lists, the pose files with their fallbacks, and BattleSetup over a small
// GW directory (answers, released buffers, fighters, deck and hand).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_files.h"
#include "battle/battle_setup.h"
#include "content/battle_files.h"
#include "content/files.h"
#include "content/images.h"
#include "core/clock.h"
#include "core/debug.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/input.h"
#include "game/modes.h"
#include "gfx/blend_tables.h"
#include "gfx/text.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "shell/options.h"
#include "test_support.h"
#include "world/characters.h"
#include "world/story_flags.h"

namespace velqara {
namespace {

using content::Bytes;

// A w x h palette sprite of index 1 (colour `c`) with index 255 white, so
// that preparation's clearing of the shadow entries shows.
Bytes Sprite(u16 c, u32 w = 2, u32 h = 3, bool compact = false) {
  content::Palette555 palette{};
  palette[1] = c;
  palette[255] = 0x7FFF;
  const content::IndexedImage image(w, h, 1);
  return compact ? content::EncodeCompactSprite(image, palette) : content::EncodePaletteSprite(image, palette, 0, 0);
}

content::ImageSetFiles Set(u32 count, bool compact) {
  std::vector<content::SetPicture> pictures;
  for (u32 k = 0; k < count; ++k) pictures.push_back({Sprite(static_cast<u16>(0x0400 + k), 3, 4, compact), false});
  return content::BuildImageSetPair(pictures);
}

const Bytes& Background() {
  static const Bytes tga = [] {
    std::vector<content::Rgb> px(1280 * 500, content::Rgb{200, 120, 64});
    return content::EncodeTga(1280, 500, px);
  }();
  return tga;
}

// A character's person values for the fighters.
void Person(u8 c, u8 shape, u16 gaugeBase, u16 defeatFlag = 0, u8 dropBase = 0) {
  PersonRecord& p = characters[c].profile;
  p = PersonRecord{};
  std::snprintf(p.name, sizeof p.name, "fighter%u", c);
  p.shapeId = shape;
  p.level = 0x0107;
  p.exp = 500;
  p.money = 70;
  p.affinity1 = 30;
  p.affinity4 = 80;
  p.hp = 90;
  p.maxHp = 120;
  p.ie = 40;
  p.maxIe = 50;
  p.strike = 33;
  p.agility = 21;
  p.gaugeBase = gaugeBase;
  p.defeatFlag = defeatFlag;
  p.dropBase = dropBase;
}

// Every file a battle needs, with background 7 for map 12 and map 110.
void WriteRequired(const testing::ScratchDataDir& dir) {
  auto w = [&](const std::string& name, const Bytes& bytes) { dir.Write(content::GamePath(name), bytes); };
  w("GW\\FONT\\CFONT", Bytes(300, 0x55));
  w("GW\\GROUND.MZP", Sprite(0x1234, 8, 2, true));
  const auto mouse = Set(4, true);
  w("GW\\MOUSE\\MOUSE.TAB", mouse.table);
  w("GW\\MOUSE\\MOUSE.DAT", mouse.data);
  const std::vector<content::BackgroundListRecord> list = {{3, {5, 6}}, {7, {40, 12, 110}}, {9, {12}}};
  w("GW\\BK\\AAAA", content::BuildBackgroundList(list));
  w("GW\\BK\\007_", Background());
  for (const char* n : {"Number1", "Number2"}) {
    const auto digits = Set(10, true);
    w(std::string("GW\\") + n + ".tab", digits.table);
    w(std::string("GW\\") + n + ".dat", digits.data);
  }
  const auto icons = Set(33, false);
  w("GW\\Many.tab", icons.table);
  w("GW\\Many.dat", icons.data);
}

class BattleSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseVirtualClock(5000);
    ResetBattleState();
    ResetCharacters();
    ResetGameState();
    storyFlags.fill(0);
    ClearDebugLines();
    ResetRandom();
    page = std::make_unique<testing::DrawingPage>();
    dir = std::make_unique<testing::ScratchDataDir>("battle-setup");
    worldLower = SpriteLowerBound();
    worldUpper = SpriteUpperBound();
    targetMap = 12;
    Person(0, 11, 40);
    Person(1, 4, 50);
    Person(20, 7, 60);
    Person(21, 8, 70);
  }
  void TearDown() override {
    ResetBattleState();
    UseRealClock();
    dir.reset();
    page.reset();
    ResetRandom();
  }

  void W(const std::string& name, const Bytes& bytes) { dir->Write(content::GamePath(name), bytes); }

  void WriteRequired() { velqara::WriteRequired(*dir); }

  // A pose of `frames` frames for a set.
  void WritePose(bool party, u32 set, u32 pose, u32 frames, std::array<u8, 4> hits = {}) {
    std::vector<content::PoseFrame> fs;
    for (u32 f = 0; f < frames; ++f) fs.push_back({Sprite(static_cast<u16>(pose * 16 + f + 1)), std::nullopt});
    const auto files = content::BuildPoseFiles(fs, {hits, -30, 45});
    const std::string name = PoseFileName(party, set, pose);
    W(name, files.data);
    W(name + "t", files.table);
    W(name + "z", files.info);
  }

  std::unique_ptr<testing::DrawingPage> page;
  std::unique_ptr<testing::ScratchDataDir> dir;
  const u8* worldLower = nullptr;
  const u8* worldUpper = nullptr;
};

// ---------------------------------------------------------------- file operations

TEST_F(BattleSetupTest, FileRangeReadsWithinSizeOffsetAndMaximum) {
  W("GW\\x", Bytes{1, 2, 3, 4, 5, 6});
  EXPECT_EQ(QueryFileSize("GW\\x"), 6);
  EXPECT_EQ(QueryFileSize("GW\\missing"), -1);
  EXPECT_EQ(QueryFileSize("GW"), -1);  // a folder is no file
  struct Case {
    u32 offset, maximum, buffer, count;
  };
  for (const Case c : {Case{0, 100, 10, 6}, Case{2, 3, 10, 3}, Case{4, 100, 10, 2}, Case{6, 100, 10, 0},
                       Case{9, 100, 10, 0}, Case{0, 100, 4, 4}}) {
    std::vector<u8> buf(c.buffer, 0xEE);
    EXPECT_EQ(ReadFileRange("GW\\x", buf, c.offset, c.maximum), c.count) << c.offset << " " << c.maximum;
    for (u32 i = 0; i < c.count; ++i) EXPECT_EQ(buf[i], c.offset + i + 1);
    for (u32 i = c.count; i < c.buffer; ++i) EXPECT_EQ(buf[i], 0xEE);
  }
  std::vector<u8> buf(4);
  EXPECT_EQ(ReadFileRange("GW\\missing", buf, 0, 4), 0u);
}

// ---------------------------------------------------------------- background and portrait lists

TEST(BattleLists, BackgroundFromTheFirstRecordListingTheMapElseRandom) {
  const std::vector<content::BackgroundListRecord> list = {{3, {5, 6}}, {255, {8}}, {7, {40, 12}}, {9, {12}}};
  Bytes bytes = content::BuildBackgroundList(list);
  ResetRandom();
  EXPECT_EQ(ChooseBackground(bytes, 12), 7);
  EXPECT_EQ(ChooseBackground(bytes, 5), 3);
  EXPECT_EQ(RandomState(), 1u);  // a listed map draws no number

  // A map listed by no record, or by a record without a background, or an
  // empty list: a random background. A cut-off record is not read.
  Bytes cut = bytes;
  cut.resize(bytes.size() - 1);  // the last record (map 12 -> 9) is cut
  for (const auto& [list2, map] : std::vector<std::pair<Bytes, u32>>{{bytes, 77}, {bytes, 8}, {Bytes{}, 12}}) {
    ResetRandom(99);
    const u32 expected = NextRandom() / 936;
    ResetRandom(99);
    EXPECT_EQ(ChooseBackground(list2, map), expected == 34 ? 0 : expected);
  }
  ResetRandom();
  EXPECT_EQ(ChooseBackground(cut, 40), 7);
  EXPECT_EQ(RandomState(), 1u);

  // Background 34 is never chosen: 0 takes its place.
  u32 state = 1;
  for (;; ++state) {
    ResetRandom(state);
    if (NextRandom() / 936 == 34) break;
  }
  ResetRandom(state);
  EXPECT_EQ(ChooseBackground(bytes, 77), 0);
  ResetRandom();
}

TEST(BattleLists, PortraitFromTheListElseTheSetItself) {
  const std::vector<content::PortraitListRecord> list = {{100, {3, 4}}, {101, {21, 20}}, {102, {4}}};
  const Bytes bytes = content::BuildPortraitList(list);
  EXPECT_EQ(PortraitForSet(bytes, 4), 100);
  EXPECT_EQ(PortraitForSet(bytes, 20), 101);
  EXPECT_EQ(PortraitForSet(bytes, 55), 55);
  EXPECT_EQ(PortraitForSet(bytes, kNoSpriteSet), kNoPortrait);  // padding names no set
  EXPECT_EQ(PortraitForSet({}, 4), 4);
  const Bytes cut(bytes.begin(), bytes.begin() + 31);  // record 1 incomplete
  EXPECT_EQ(PortraitForSet(cut, 20), 20);
}

// ---------------------------------------------------------------- pose files

// Pose files held in memory: set 5, with the poses a case lists.
struct PoseCase {
  const char* what;
  std::vector<std::pair<u32, u32>> poses;  // (pose, frames); frames 0 = only the "t" file
  std::array<PoseRange, 7> ranges;
  u32 frames;
  u32 filled;  // pose slots that got frames
};

TEST(BattlePoses, FallbacksFillThePoseSlots) {
  const std::vector<PoseCase> cases = {
      {"all seven", {{0, 2}, {1, 1}, {2, 3}, {3, 1}, {4, 1}, {5, 1}, {6, 2}},
       {{{0, 1}, {2, 2}, {3, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 10}}}, 11, 7},
      {"pose 07 not read", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 4}},
       {{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}}, 7, 7},
      {"no pose 0: pose 2 stands, is hurt and attacks", {{1, 4}, {2, 2}, {3, 1}},
       {{{0, 1}, {0, 1}, {0, 1}, {2, 2}, {0, 0}, {0, 0}, {0, 0}}}, 3, 4},
      {"no pose 1: pose 0 again", {{0, 2}, {2, 1}},
       {{{0, 1}, {0, 1}, {2, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}, 3, 3},
      {"a gap ends the set", {{0, 1}, {1, 1}, {2, 1}, {4, 1}},
       {{{0, 0}, {1, 1}, {2, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}, 3, 3},
      {"a table without its data is dropped", {{0, 1}, {1, 0}, {2, 1}},
       {{{0, 0}, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}, 2, 3},
      {"frame numbers stop at 255", {{0, 200}, {1, 50}, {2, 6}, {3, 1}},
       {{{0, 199}, {200, 249}, {250, 255}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}, 256, 3},
      {"frame numbers past 255 end the set", {{0, 200}, {1, 50}, {2, 7}},
       {{{0, 199}, {200, 249}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}, 250, 2},
      {"nothing", {}, {}, 0, 0},
  };
  for (const PoseCase& c : cases) {
    std::map<std::string, Bytes> files;
    for (auto [pose, frames] : c.poses) {
      const u32 n = frames;
      std::vector<content::PoseFrame> fs;
      for (u32 f = 0; f < std::max(n, 1u); ++f) fs.push_back({Sprite(static_cast<u16>(pose * 64 + f + 1)), std::nullopt});
      const auto pf = content::BuildPoseFiles(fs, {{1, 0, 0, 0}, 0, 0});
      const std::string name = PoseFileName(false, 5, pose);
      files[name + "t"] = pf.table;
      if (n > 0) files[name] = pf.data;
      files[name + "z"] = pf.info;
    }
    const BattleFileSource source = [&](const std::string& name, u32 maximum) {
      auto it = files.find(name);
      if (it == files.end()) return Bytes{};
      Bytes b = it->second;
      if (b.size() > maximum) b.resize(maximum);
      return b;
    };
    SpriteSide side;
    side.table = Bytes(8, 0);  // another set's frames first
    SpriteSetEntry entry;
    LoadSpriteSet(side, entry, false, 5, source);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(entry.setNumber, 5);
    EXPECT_EQ(entry.frameTable, 8u);
    EXPECT_EQ(entry.frameCount, c.frames);
    EXPECT_EQ(side.table.size(), 8 + 4 * static_cast<std::size_t>(c.frames));
    for (u32 p = 0; p < 7; ++p) {
      EXPECT_EQ(entry.poseRanges[p].first, c.ranges[p].first) << "pose " << p;
      EXPECT_EQ(entry.poseRanges[p].last, c.ranges[p].last) << "pose " << p;
      // Each loaded pose hits on its own second frame; an empty slot never.
      EXPECT_EQ(entry.poses[p].hitFrames[0], p < c.filled ? c.ranges[p].first + 1 : 0) << "pose " << p;
    }
    // Every frame entry leads to its own picture of the side's data.
    PrepareSpriteFrames(side, 8, kLayout565);
    for (u32 f = 0; f < c.frames; ++f) EXPECT_TRUE(ReadSpriteHeader(FrameAt(side, 8, f).first, false)) << f;
    EXPECT_TRUE(FrameAt(side, 8, c.frames).first.empty());
  }
}

TEST(BattlePoses, PoseInfoHitPointsAndShortFiles) {
  const auto pf = content::BuildPoseFiles(std::vector<content::PoseFrame>(3, {Sprite(1), std::nullopt}),
                                          {{1, 2, 0, 250}, -30, 45});
  std::map<std::string, Bytes> files;
  for (u32 pose : {0u, 1u}) {
    const std::string name = PoseFileName(true, 9, pose);
    files[name] = pf.data;
    files[name + "t"] = pf.table;
    files[name + "z"] = pose == 0 ? pf.info : Bytes(pf.info.begin(), pf.info.begin() + 6);
  }
  const BattleFileSource source = [&](const std::string& name, u32) {
    auto it = files.find(name);
    return it == files.end() ? Bytes{} : it->second;
  };
  SpriteSide side;
  SpriteSetEntry e;
  LoadSpriteSet(side, e, true, 9, source);
  EXPECT_EQ(e.poses[0].hitFrames, (std::array<u8, 4>{1, 2, 0, 250}));
  EXPECT_EQ(HitPointShift(e.poses[0].hitX), -30);
  EXPECT_EQ(HitPointShift(e.poses[0].hitY), 45);
  // Pose 1 starts at frame 3: its hit frames move with it, past 255 is none,
  // and its cut "z" file gives only what it holds.
  EXPECT_EQ(e.poses[1].hitFrames, (std::array<u8, 4>{4, 5, 0, 253}));
  EXPECT_EQ(e.poses[1].hitX, 0u);
  EXPECT_EQ(e.poses[1].hitY, 0u);
  EXPECT_EQ(HitPointShift(0), 0);
  EXPECT_EQ(HitPointShift(5000), -5000);
  EXPECT_EQ(HitPointShift(5001), 1);
}

TEST(BattlePoses, FramesPreparedOnceAndTwoPartFramesKeepTheSecondPalette) {
  // Frame 0 one-part; frame 1 two-part; frame 2 the same picture as frame 0.
  const std::vector<content::PoseFrame> frames = {{Sprite(0x0421), std::nullopt},
                                                  {Sprite(0x0842), Sprite(0x0C63)}};
  auto pf = content::BuildPoseFiles(frames, {});
  pf.table.insert(pf.table.end(), pf.table.begin(), pf.table.begin() + 4);
  SpriteSide side;
  side.table = pf.table;
  side.data = pf.data;
  PrepareSpriteFrames(side, 0, kLayout565);
  auto palette = [](ByteSpan s, u32 i) { return LoadU16(&s[2 * i]); };
  const FrameSprites f0 = FrameAt(side, 0, 0), f1 = FrameAt(side, 0, 1), f2 = FrameAt(side, 0, 2);
  EXPECT_EQ(palette(f0.first, 1), Convert555To565(0x0421));  // converted once
  EXPECT_EQ(f2.first.data(), f0.first.data());
  EXPECT_TRUE(f0.second.empty());
  EXPECT_EQ(palette(f0.first, 255), 0);  // shadow entries cleared
  EXPECT_EQ(palette(f1.first, 1), Convert555To565(0x0842));
  EXPECT_EQ(palette(f1.first, 255), 0);
  ASSERT_FALSE(f1.second.empty());
  EXPECT_EQ(palette(f1.second, 1), Convert555To565(0x0C63));
  EXPECT_EQ(palette(f1.second, 255), Convert555To565(0x7FFF));
  // A two-part frame whose length runs past the data, and a frame past the
  // table, are no frames.
  StoreU32(&side.data[f1.first.data() - side.data.data() - 4], 1u << 30);
  EXPECT_TRUE(FrameAt(side, 0, 1).first.empty());
  EXPECT_TRUE(FrameAt(side, 0, 3).first.empty());
}

// ---------------------------------------------------------------- party sprite sets

TEST(BattleParty, SpriteSetFromShapeAndFlags) {
  struct Case {
    u8 shape;
    std::vector<u32> flags;
    u8 set;
  };
  const std::vector<Case> cases = {
      {11, {}, 0},      {12, {}, 1},     {11, {18}, 2},   {12, {19}, 3}, {11, {18, 19}, 3},
      {2, {}, 21},      {2, {44}, 20},   {3, {}, 80},     {3, {44}, 80}, {4, {}, 40},
      {4, {49}, 41},    {5, {}, 60},     {5, {47}, 61},   {5, {49}, 60}, {7, {}, 7},
  };
  for (const Case& c : cases) {
    storyFlags.fill(0);
    for (u32 f : c.flags) storyFlags[f] = 1;
    EXPECT_EQ(PartySpriteSet(c.shape), c.set) << "shape " << int(c.shape);
  }
  storyFlags.fill(0);
}

// ---------------------------------------------------------------- BattleSetup

TEST_F(BattleSetupTest, ReadyBattleHoldsItsResources) {
  WriteRequired();
  W("GW\\BK\\007M", Sprite(0x7C00, 5, 9));
  const auto spark = Set(3, false);
  W("GW\\H\\HITB000T", spark.table);
  W("GW\\H\\HITB000", spark.data);
  W("GW\\H\\HITB001T", spark.table);
  W("GW\\H\\HITB001", spark.data);
  W("GW\\H\\HITB003T", spark.table);  // after a gap: not read
  W("GW\\H\\HITB003", spark.data);
  WritePose(true, 0, 0, 2);
  WritePose(true, 0, 1, 1);
  WritePose(false, 7, 0, 1);
  WritePose(false, 7, 2, 3, {2, 0, 0, 0});
  inBattle = 1;
  ASSERT_EQ(BattleSetup(0, 1, 20, 21, 0, 0), kBattleReady);
  EXPECT_EQ(inBattle, 1u);
  EXPECT_EQ(backgroundNumber, 7);
  EXPECT_EQ(backgroundPicture.size(), 1280u * 500);
  EXPECT_NE(backgroundPicture[0], 0);
  EXPECT_EQ(battleField.size(), 1920u * 980);
  EXPECT_TRUE(std::all_of(battleField.begin(), battleField.end(), [](u16 p) { return p == 0; }));
  EXPECT_EQ(page->pixels()[0], 0xFFFF);
  EXPECT_EQ(SpriteUpperBound(), reinterpret_cast<const u8*>(battleField.data()) + 3755520);

  // The overlay stands on its point: its y offset is its height.
  const auto overlay = ReadSpriteHeader(foregroundOverlay, false);
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->yOffset, 9);

  EXPECT_EQ(hitEffectCount, 2u);
  EXPECT_EQ(hitEffectRange[0].first, 0u);
  EXPECT_EQ(hitEffectRange[0].last, 8u);
  EXPECT_EQ(hitEffectRange[1].first, 12u);
  EXPECT_EQ(hitEffectRange[1].last, 20u);
  EXPECT_EQ(hitEffectSet.Count(), 6u);
  for (u32 k = 0; k < 6; ++k) EXPECT_TRUE(ReadSpriteHeader(hitEffectSet.Picture(k), false)) << k;

  // Sprite sets: party shape 11 -> set 0, shape 4 -> set 40 (no files);
  // the opponents by their shapes.
  EXPECT_EQ(spriteSetNumbers, (std::array<u8, 4>{0, 40, 7, 8}));
  EXPECT_EQ(fighterMotion[0].poseRanges[1].first, 2);
  EXPECT_EQ(fighterMotion[2].poseRanges[1].last, 0);  // hurt: the standing pose
  EXPECT_EQ(fighterMotion[2].poseRanges[2].last, 3);
  EXPECT_EQ(fighterMotion[2].poses[2].hitFrames[0], 3);
  EXPECT_EQ(fighterMotion[3].frameTable, enemySpriteSet.entries[1].frameTable);
  EXPECT_FALSE(FrameAt(enemySpriteSet, fighterMotion[2].frameTable, 3).first.empty());

  // The fighters' values.
  const FighterStats& s = fighterStats[0];
  EXPECT_EQ(s.charIndex, 0);
  EXPECT_EQ(s.level, 7);
  EXPECT_EQ(s.expValue, 500u);
  EXPECT_EQ(s.hp, 90u);
  EXPECT_EQ(s.maxHp, 120u);
  EXPECT_EQ(s.affinity2, 70);
  EXPECT_EQ(s.affinity8, 20);
  EXPECT_STREQ(s.name.data(), "fighter0");
  EXPECT_EQ(s.gaugeFull, 24u * 40);
  EXPECT_EQ(s.gaugeRate, 1000u);
  EXPECT_EQ(s.strikePct, 100);
  const std::array<std::array<u32, 2>, 4> homes = {{{560, 878}, {460, 918}, {1360, 878}, {1460, 918}}};
  for (u32 k = 0; k < 4; ++k) {
    EXPECT_EQ(fighterMotion[k].x, homes[k][0]);
    EXPECT_EQ(fighterMotion[k].y, homes[k][1]);
    EXPECT_EQ(fighterMotion[k].holdSteps, k >= 2 ? 1 : 0);
    EXPECT_EQ(fighterMotion[k].target, 255);
    EXPECT_EQ(fighterMotion[k].choice, 255);
  }
  EXPECT_EQ(escapeState, 0x80);
  EXPECT_EQ(settleCounters, (std::array<u8, 2>{80, 80}));
  EXPECT_EQ(speedSteps, 0);  // battle speed 2

  // Esc and F9 leave the battle and free it all, once a battle frame runs:
  // at least 43 ms after the last one. Esc alone does nothing.
  AdvanceVirtualClock(43);
  keyDown[1] = 1;
  RunBattleFrame();
  EXPECT_EQ(inBattle, 1u);
  keyDown[67] = 1;
  AdvanceVirtualClock(42);
  RunBattleFrame();
  EXPECT_EQ(inBattle, 1u);
  EXPECT_EQ(keyDown[1], 1u);
  AdvanceVirtualClock(1);
  RunBattleFrame();
  EXPECT_EQ(inBattle, 0u);
  EXPECT_EQ(battleAllocBits, 0u);
  EXPECT_TRUE(battleField.empty());
  EXPECT_EQ(SpriteUpperBound(), worldUpper);
}

// Through the game modes: after the fade the battle is set up and stays,
// with touch battles not held, until Esc and F9 bring the world back.
TEST_F(BattleSetupTest, AReadyBattleStaysUntilLeftThenTheWorldComesBack) {
  WriteRequired();
  battleArgs = {0, 255, 20, 255};
  inBattle = 1;
  frameCallback = &BattleEnter;
  for (int pass = 1; pass <= 14; ++pass) frameCallback();
  ASSERT_EQ(frameCallback, &BattleFrame);
  EXPECT_EQ(inBattle, 1u);
  EXPECT_EQ(touchBattlesHeld, 0u);
  EXPECT_NE(battleAllocBits, 0u);
  for (int pass = 0; pass < 2; ++pass) {
    AdvanceVirtualClock(43);
    frameCallback();
  }
  EXPECT_EQ(frameCallback, &BattleFrame);
  keyDown[1] = 1;
  keyDown[67] = 1;
  AdvanceVirtualClock(43);
  frameCallback();
  EXPECT_EQ(frameCallback, &WorldFrame);
  EXPECT_EQ(inBattle, 0u);
  EXPECT_EQ(battleAllocBits, 0u);
  EXPECT_TRUE(DebugHasLine("exit fight idle\n"));
  // Whoever touched the party waits until the leader is out of reach.
  EXPECT_EQ(touchBattlesHeld, 1u);
  ResetGameModes();
  ResetShell();
}

TEST_F(BattleSetupTest, FightersForNormalAndAutomaticBattles) {
  WriteRequired();
  struct Case {
    u8 extra, closeUp;
    u32 full, rate;
  };
  for (const Case c : {Case{0, 0, 24 * 40, 1000}, Case{0, 1, 24 * 40, 1000}, Case{1, 0, 24000, 1600},
                       Case{3, 1, 12000, 800}}) {
    ASSERT_EQ(BattleSetup(0, 255, 20, 255, c.extra, c.closeUp), kBattleReady);
    EXPECT_EQ(fighterStats[0].gaugeFull, c.full);
    EXPECT_EQ(fighterStats[0].gaugeRate, c.rate);
    // Empty second places: no fighter, no sprites, no portrait; the first
    // places keep their homes.
    for (u32 k : {1u, 3u}) {
      EXPECT_EQ(fighterMotion[k].x, kNoPosition);
      EXPECT_EQ(fighterStats[k].hp, 0u);
      EXPECT_EQ(spriteSetNumbers[k], kNoSpriteSet);
      EXPECT_TRUE(PortraitOf(k).empty());
    }
    EXPECT_EQ(fighterMotion[2].x, 1360u);
    ReleaseBattle();
  }
  // The battle speed setting: steps of 3.
  for (const auto& [setting, steps] : std::vector<std::pair<i8, u8>>{{0, 0}, {2, 0}, {3, 1}, {8, 2}, {10, 3}}) {
    battleSpeed = setting;
    ASSERT_EQ(BattleSetup(0, 255, 20, 255, 0, 0), kBattleReady);
    EXPECT_EQ(speedSteps, steps);
    ReleaseBattle();
  }
}

TEST_F(BattleSetupTest, CloseUpDimsTheBackground) {
  WriteRequired();
  ASSERT_EQ(BattleSetup(0, 255, 20, 255, 0, 0), kBattleReady);
  const u16 plain = backgroundPicture[1000];
  ReleaseBattle();
  ASSERT_EQ(BattleSetup(0, 255, 20, 255, 0, 1), kBattleReady);
  const u16 dim = backgroundPicture[1000];
  // 565: each channel to 31/64 of itself.
  EXPECT_EQ(dim >> 11, (plain >> 11) * 31 / 64);
  EXPECT_EQ((dim >> 5) & 63, ((plain >> 5) & 63) * 31 / 64);
  EXPECT_EQ(dim & 31, (plain & 31) * 31 / 64);
}

TEST_F(BattleSetupTest, MissingRequiredFileAnswersMinus12WithEverythingReleased) {
  for (const char* name : {"GW\\FONT\\CFONT", "GW\\GROUND.MZP", "GW\\MOUSE\\MOUSE.DAT", "GW\\MOUSE\\MOUSE.TAB",
                           "GW\\BK\\AAAA", "GW\\BK\\007_", "GW\\Number1.tab", "GW\\Number1.dat",
                           "GW\\Number2.tab", "GW\\Number2.dat", "GW\\Many.tab", "GW\\Many.dat"}) {
    SCOPED_TRACE(name);
    WriteRequired();
    dir->Remove(content::GamePath(name));
    inBattle = 1;
    EXPECT_EQ(BattleSetup(0, 1, 20, 21, 0, 0), kBattleMissingFile);
    EXPECT_EQ(inBattle, 0u);
    EXPECT_EQ(battleAllocBits, 0u);
    EXPECT_TRUE(battleWork.empty() && backgroundPicture.empty() && battleField.empty() && battleFont.empty() &&
                groundPanel.empty() && portraitSet.empty() && foregroundOverlay.empty());
    EXPECT_FALSE(cursorSet.ready || digitSet1.ready || digitSet2.ready || iconSet.ready);
    EXPECT_EQ(SpriteUpperBound(), worldUpper);
    EXPECT_EQ(SpriteLowerBound(), worldLower);
  }
  // The number fonts are unregistered with the battle: a released battle's
  // digits draw nothing.
  WriteRequired();
  ASSERT_EQ(BattleSetup(0, 1, 20, 21, 0, 0), kBattleReady);
  const u8* p = reinterpret_cast<const u8*>(page->pixels().data());
  SetSpriteBounds(p, p + 2456000);
  std::fill(page->pixels().begin(), page->pixels().end(), 0);
  DrawNumber(10, 10, 7, page->window(), 1280, 0, 0);
  EXPECT_TRUE(std::any_of(page->pixels().begin(), page->pixels().end(), [](u16 p) { return p != 0; }));
  ReleaseBattle();
  std::fill(page->pixels().begin(), page->pixels().end(), 0);
  DrawNumber(10, 10, 7, page->window(), 1280, 0, 0);
  EXPECT_TRUE(std::all_of(page->pixels().begin(), page->pixels().end(), [](u16 p) { return p == 0; }));
}

TEST_F(BattleSetupTest, BadBackgroundsAndOverlaysAndFighters) {
  WriteRequired();
  // A background of another size fails with a debug line.
  W("GW\\BK\\007_", content::EncodeTga(4, 4, std::vector<content::Rgb>(16)));
  EXPECT_EQ(BattleSetup(0, 1, 20, 21, 0, 0), kBattleMissingFile);
  EXPECT_TRUE(DebugHasLine("Battle background GW\\BK\\007_ is not a 1280 x 500 picture\n"));
  Bytes cut = Background();
  cut.resize(cut.size() - 2);
  W("GW\\BK\\007_", cut);
  EXPECT_EQ(BattleSetup(0, 1, 20, 21, 0, 0), kBattleMissingFile);
  W("GW\\BK\\007_", Background());

  // An overlay too short for its header counts as none.
  W("GW\\BK\\007M", Bytes(100, 7));
  ASSERT_EQ(BattleSetup(0, 1, 20, 21, 0, 0), kBattleReady);
  EXPECT_TRUE(foregroundOverlay.empty());
  ReleaseBattle();

  // A first place past the characters fails; a second one means empty.
  ClearDebugLines();
  EXPECT_EQ(BattleSetup(100, 1, 20, 21, 0, 0), kBattleBadFighter);
  EXPECT_EQ(BattleSetup(0, 1, 254, 21, 0, 0), kBattleBadFighter);
  EXPECT_TRUE(DebugHasLine("Battle set-up: no fighter 254 for the first place of a side\n"));
  EXPECT_EQ(battleAllocBits, 0u);
  ASSERT_EQ(BattleSetup(0, 100, 20, 200, 0, 0), kBattleReady);
  EXPECT_EQ(battleParams[1], kNoCharacter);
  EXPECT_EQ(fighterMotion[1].x, kNoPosition);
  EXPECT_EQ(fighterMotion[3].x, kNoPosition);
}

TEST_F(BattleSetupTest, EscapeRuleAndDrops) {
  WriteRequired();
  Person(21, 8, 70, /*defeatFlag=*/300, /*dropBase=*/10);
  Person(20, 7, 60, 0, 4);
  ResetRandom(5);
  ASSERT_EQ(BattleSetup(0, 1, 20, 21, 0, 0), kBattleReady);
  EXPECT_EQ(escapeState, 0);  // the second opponent's defeat flag holds the party
  ResetRandom(5);
  const u32 r0 = NextRandom() / 8192, r1 = NextRandom() / 8192;
  EXPECT_EQ(drops[0], 4 + r0);
  EXPECT_EQ(drops[1], 10 + r1);
  ReleaseBattle();
  ASSERT_EQ(BattleSetup(0, 1, 20, 255, 0, 0), kBattleReady);
  EXPECT_EQ(escapeState, 0x80);
  EXPECT_EQ(drops[1], 0);
}

// The generator, written out here so that the test does not lean on the
// code it checks.
struct Lcg {
  u32 state;
  u32 next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
  }
};

TEST_F(BattleSetupTest, DeckAndHandFromAKnownGeneratorState) {
  WriteRequired();
  ResetRandom(1234);
  ASSERT_EQ(BattleSetup(0, 255, 20, 255, 0, 0), kBattleReady);
  // One number for the drop, then the shuffle, then the music.
  Lcg g{1234};
  g.next();
  std::array<u8, 100> expected{};
  for (u32 i = 0; i < 100; ++i) expected[i] = static_cast<u8>((1 + i % 9) * 16 + (i / 9) % 5);
  for (u32 n = 0; n < 200; ++n) {
    const u32 a = g.next() / 328, b = g.next() / 328;
    std::swap(expected[a], expected[b]);
  }
  g.next();
  EXPECT_EQ(deck, expected);
  EXPECT_EQ(RandomState(), g.state);
  for (u32 i = 0; i < 5; ++i) {
    EXPECT_EQ(hand[i].card, expected[i]);
    EXPECT_EQ(hand[i].flash, 0);
    EXPECT_EQ(hand[i].inUse, 0);
  }
  EXPECT_EQ(deckPos, 5u);
  // Runs of nine values take the suits in turn: suit 0 gets three runs,
  // suit 1 two and the last card.
  std::array<u32, 5> suits{};
  std::array<u32, 10> values{};
  for (u8 c : deck) {
    ++suits[CardSuit(c)];
    ++values[CardValue(c)];
  }
  EXPECT_EQ(suits, (std::array<u32, 5>{27, 19, 18, 18, 18}));
  EXPECT_EQ(values, (std::array<u32, 10>{0, 12, 11, 11, 11, 11, 11, 11, 11, 11}));
  // Drawing on past the last card starts the deck over.
  for (u32 i = 5; i < 100; ++i) EXPECT_EQ(DrawCard(), expected[i]);
  EXPECT_EQ(DrawCard(), expected[0]);
  EXPECT_EQ(deckPos, 1u);
}

TEST_F(BattleSetupTest, PortraitsFromListSetNumberAndDefaults) {
  WriteRequired();
  const std::vector<content::PortraitListRecord> list = {{120, {0, 3}}, {121, {7}}};
  W("GW\\Photo\\Plist", content::BuildPortraitList(list));
  W("GW\\Photo\\120.MZP", Sprite(0x0011, 4, 4, true));  // slot 0 by the list
  W("GW\\Photo\\040.MZP", Sprite(0x0022, 4, 4, true));  // slot 1 by its set number 40
  W("GW\\Photo\\252.MZP", Sprite(0x0033, 4, 4, true));  // the only default
  // Slot 2: portrait 121 is missing -> a default; slot 3: set 8, missing too.
  ASSERT_EQ(BattleSetup(0, 1, 20, 21, 0, 0), kBattleReady);
  EXPECT_EQ(portraitNumbers, (std::array<u8, 4>{120, 40, 252, 252}));
  auto colour = [](ByteSpan s) { return LoadU16(&s[2]); };
  for (u32 k = 0; k < 4; ++k) ASSERT_TRUE(ReadSpriteHeader(PortraitOf(k), true)) << k;
  EXPECT_EQ(colour(PortraitOf(0)), Convert555To565(0x0011));
  EXPECT_EQ(colour(PortraitOf(1)), Convert555To565(0x0022));
  EXPECT_EQ(colour(PortraitOf(2)), Convert555To565(0x0033));
  ReleaseBattle();

  // No default portrait at all: the slots without one show none, and the
  // set-up ends.
  dir->Remove(content::GamePath("GW\\Photo\\252.MZP"));
  ASSERT_EQ(BattleSetup(0, 1, 20, 21, 0, 0), kBattleReady);
  EXPECT_EQ(portraitNumbers, (std::array<u8, 4>{120, 40, kNoPortrait, kNoPortrait}));
  EXPECT_FALSE(PortraitOf(0).empty());
  EXPECT_TRUE(PortraitOf(2).empty());
  EXPECT_TRUE(PortraitOf(3).empty());
  ReleaseBattle();

  // Without the list every slot looks for its own set number.
  dir->Remove(content::GamePath("GW\\Photo\\Plist"));
  W("GW\\Photo\\000.MZP", Sprite(0x0044, 4, 4, true));
  ASSERT_EQ(BattleSetup(0, 1, 20, 21, 0, 0), kBattleReady);
  EXPECT_EQ(portraitNumbers, (std::array<u8, 4>{0, 40, kNoPortrait, kNoPortrait}));
  EXPECT_EQ(colour(PortraitOf(0)), Convert555To565(0x0044));
}


TEST(BattleCommandLine, BattleNeedsFourToSixNumbersAndAStartMap) {
  const auto parse = [](std::vector<std::string> args) { return ParseCommandLine(args); };
  auto ok = parse({"--start-map", "110", "--battle", "0,1,8,255"});
  ASSERT_EQ(ok.error, "");
  EXPECT_EQ(ok.options.startBattle, (std::array<u8, 6>{0, 1, 8, 255, 0, 0}));
  ok = parse({"--start-map", "110", "--battle", "0,255,8,9,1,1"});
  ASSERT_EQ(ok.error, "");
  EXPECT_EQ(ok.options.startBattle, (std::array<u8, 6>{0, 255, 8, 9, 1, 1}));
  for (const char* bad : {"0,1,8", "0,1,8,256", "0,1,,8", "0,1,8,9,0,0,0", "a,b,c,d", "0,1,8,9,"}) {
    EXPECT_NE(parse({"--start-map", "110", "--battle", bad}).error, "") << bad;
  }
  EXPECT_NE(parse({"--battle", "0,1,8,255"}).error, "");
}

#ifdef VELQARA_TEST_DEMO
// The demo with its battle files: --battle starts the battle after the game
// start, the state lists it, and Esc with F9 leaves it.
TEST(BattleProgram, BattleStartsFromTheCommandLineAndEscF9LeavesIt) {
  namespace fs = std::filesystem;
  testing::ScratchDataDir dir("battle-program");
  const fs::path state = dir.root() / "state.json", input = dir.root() / "input.txt";
  const auto run = [&](u32 frames) {
    const std::string cmd = std::string(VELQARA_BINARY) + " --data " + testing::DemoDataDir::root().string() +
                            " --headless --frames " + std::to_string(frames) +
                            " --start-map 110 --battle 0,255,8,255 --input " + input.string() + " --state-out " +
                            state.string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(state);
    return nlohmann::json::parse(in);
  };
  dir.WriteText("input.txt", "60 keydown Esc\n60 keydown F9\n61 keyup Esc\n61 keyup F9\n");
  auto j = run(20);
  ASSERT_EQ(j["mode"], "BattleFrame") << j.dump();
  ASSERT_TRUE(j.contains("battle")) << j.dump();
  const auto& b = j["battle"];
  EXPECT_EQ(b["setup"], 0);
  EXPECT_EQ(b["background"], 0);  // the village's
  EXPECT_EQ(b["deckPos"], 5);
  EXPECT_EQ(b["hand"].size(), 5u);
  EXPECT_EQ(b["fighters"][0]["character"], 0);
  EXPECT_EQ(b["fighters"][0]["position"], nlohmann::json({560, 878}));
  EXPECT_TRUE(b["fighters"][1]["position"].is_null());
  EXPECT_EQ(b["fighters"][2]["character"], 8);
  EXPECT_EQ(b["fighters"][2]["position"][1], 878);
  j = run(70);
  EXPECT_EQ(j["mode"], "WorldFrame") << j.dump();
  EXPECT_FALSE(j.contains("battle"));
}
#endif


#ifdef VELQARA_TOOL
// The toolkit reads the battle's lists and pose info back, and warns about
// an attack pose that can never strike.
TEST(BattleTool, DumpListsAndPoseInfo) {
  testing::ScratchDataDir dir("battle-tool");
  const std::vector<content::BackgroundListRecord> backgrounds = {{3, {5, 6}}, {7, {12}}};
  Bytes aaaa = content::BuildBackgroundList(backgrounds);
  aaaa.push_back(1);
  const std::vector<content::PortraitListRecord> portraits = {{120, {0, 3}}};
  const auto attack = content::BuildPoseFiles({}, {{0, 0, 0, 0}, -30, 45});
  const auto hurt = content::BuildPoseFiles({}, {{0, 0, 0, 0}, 0, 0});
  const auto strike = content::BuildPoseFiles({}, {{2, 3, 0, 0}, 12, -7});
  dir.Write("AAAA", aaaa);
  dir.Write("Plist", content::BuildPortraitList(portraits));
  dir.Write("E005_02z", attack.info);
  dir.Write("P003_01z", hurt.info);
  dir.Write("P003_04z", strike.info);
  const auto r = testing::RunTool("dump " + (dir.root() / "AAAA").string() + " " + (dir.root() / "Plist").string() + " " +
                         (dir.root() / "E005_02z").string() + " " + (dir.root() / "P003_01z").string() + " " +
                         (dir.root() / "P003_04z").string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j.size(), 5u);
  EXPECT_EQ(j[0]["kind"], "background-list");
  EXPECT_EQ(j[0]["records"][0]["background"], 3);
  EXPECT_EQ(j[0]["records"][0]["maps"], nlohmann::json({5, 6}));
  EXPECT_EQ(j[0]["records"][1]["maps"], nlohmann::json({12}));
  EXPECT_EQ(j[0]["trailingBytes"], 1);
  EXPECT_EQ(j[1]["kind"], "portrait-list");
  EXPECT_EQ(j[1]["records"][0]["portrait"], 120);
  EXPECT_EQ(j[1]["records"][0]["sets"], nlohmann::json({0, 3}));
  EXPECT_EQ(j[2]["kind"], "pose-info");
  EXPECT_EQ(j[2]["hitPoint"], nlohmann::json({-30, 45}));
  EXPECT_TRUE(j[2].contains("warnings"));
  EXPECT_FALSE(j[3].contains("warnings"));  // a hurt pose has no hits
  EXPECT_EQ(j[4]["hitFrames"], nlohmann::json({2, 3, 0, 0}));
  EXPECT_EQ(j[4]["hitPoint"], nlohmann::json({12, -7}));
  EXPECT_FALSE(j[4].contains("warnings"));
  EXPECT_NE(r.err.find("E005_02z: attack pose 2 has no hit frames"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("P003_0"), std::string::npos) << r.err;
}
#endif

}  // namespace
}  // namespace velqara
