// The demo's battle from make-demo's files: the village's battle set up as
// a run that starts with --battle sets it up, each fighter with a sprite set
// of its own in all four poses and a portrait of its own, the pieces of the
// panel complete, and the numbers that pace and limit the fight; and the
// background every demo map fights on.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "battle/battle_effects.h"
#include "battle/battle_field.h"
#include "battle/battle_files.h"
#include "battle/battle_setup.h"
#include "core/clock.h"
#include "core/random.h"
#include "gfx/image_formats.h"
#include "gfx/text.h"
#include "game/game_state.h"
#include "game/modes.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "shell/title.h"
#include "test_support.h"
#include "ui/data/tables.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/map_people.h"
#include "world/movement.h"

#if defined(VELQARA_TEST_DEMO) && defined(VELQARA_TOOL)
#include "demo/demo.h"
#include "demo/places.h"

namespace velqara {
namespace {

class DemoBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetShell();
    ResetCharacters();
    ResetMapPeople();
    ResetMovement();
    ResetBattleState();
    ResetRandom();
    UseVirtualClock(10000);
  }
  void TearDown() override {
    ResetBattleState();
    ResetGameModes();
    ResetGameState();
    ResetShell();
    ResetMapState();
    ResetMapPeople();
    ResetMovement();
    ResetCharacters();
    FreeTables();
    UseRealClock();
  }
};

// A frame's sprite: a palette sprite of a fighter's size.
void ExpectFighterFrame(ByteSpan sprite, const std::string& what) {
  const auto h = ReadSpriteHeader(sprite, false);
  ASSERT_TRUE(h) << what;
  EXPECT_GE(h->height, 120) << what;
  EXPECT_LE(h->height, 240) << what;
  EXPECT_GE(h->width, 30) << what;
}

// The hero and his companion against the village's bandit, as
// `--start-map 110 --battle 0,1,8,255` starts it.
TEST_F(DemoBattle, TheVillageBattleSetsUpWithEveryFightersPosesAndPortrait) {
  testing::DemoDataDir demo;
  testing::DrawingPage drawing;
  SetStartMap(demo::kVillageMap, demo::kVillageEntry);
  SetStartBattle({0, 1, 8, 255, 0, 0});
  StartOnMap();
  ASSERT_EQ(frameCallback, &BattleEnter);
  for (int pass = 0; pass < 40 && frameCallback == &BattleEnter; ++pass) frameCallback();
  ASSERT_EQ(frameCallback, &BattleFrame);
  ASSERT_EQ(battleSetupAnswer, kBattleReady);
  EXPECT_EQ(backgroundNumber, demo::kVillageBackground);
  EXPECT_TRUE(foregroundOverlay.empty());  // the village has none

  // Sets of their own: the hero's, the companion's, the bandit's.
  EXPECT_EQ(spriteSetNumbers, (std::array<u8, 4>{21, 80, demo::kBanditShape, kNoSpriteSet}));
  EXPECT_EQ(portraitNumbers, (std::array<u8, 4>{2, 3, demo::kBanditShape, kNoPortrait}));
  for (u32 k = 0; k < 3; ++k) {
    SCOPED_TRACE("slot " + std::to_string(k));
    const bool party = k < 2;
    const SpriteSetEntry& set = party ? partySpriteSet.entries[k] : enemySpriteSet.entries[k - 2];
    const SpriteSide& side = party ? partySpriteSet : enemySpriteSet;
    const FighterMotion& m = fighterMotion[k];
    // Poses 0..3 each drawn (not the fallbacks that repeat another pose),
    // every frame a fighter's picture, the first standing one at the feet.
    std::set<u8> firsts;
    for (u32 pose = 0; pose < 4; ++pose) {
      const PoseRange r = m.poseRanges[pose];
      EXPECT_TRUE(firsts.insert(r.first).second) << "pose " << pose << " repeats another";
      ASSERT_LE(r.first, r.last);
      ASSERT_LT(r.last, set.frameCount);
      for (u32 f = r.first; f <= r.last; ++f)
        ExpectFighterFrame(FrameAt(side, m.frameTable, f).first, "pose " + std::to_string(pose) + " frame " + std::to_string(f));
    }
    const auto stand = ReadSpriteHeader(FrameAt(side, m.frameTable, 0).first, false);
    ASSERT_TRUE(stand);
    // Drawn at its feet: the point lies inside the picture, below it only
    // the front half of the shadow on the ground.
    EXPECT_LT(stand->xOffset, stand->width);
    EXPECT_LT(stand->yOffset, stand->height);
    EXPECT_LE(stand->height - stand->yOffset, 24);
    // The attacks strike inside their own frames, toward the other side,
    // from more than a body's width away.
    for (u32 pose = 2; pose < 4; ++pose) {
      const PoseInfo& hit = m.poses[pose];
      EXPECT_GE(hit.hitFrames[0], m.poseRanges[pose].first + 1) << "attack " << pose;
      EXPECT_LE(hit.hitFrames[0], m.poseRanges[pose].last) << "attack " << pose;
      const i32 reach = HitPointShift(hit.hitX) * (party ? 1 : -1);
      EXPECT_GE(reach, 60) << "attack " << pose;
      EXPECT_LT(HitPointShift(hit.hitY), 0) << "attack " << pose;
    }
    // The portrait: a 70 x 60 compact sprite.
    const auto portrait = ReadSpriteHeader(PortraitOf(k), true);
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->width, 70);
    EXPECT_EQ(portrait->height, 60);
  }
  // The hero's cuts glow: some of his attack frames have a second part.
  bool glows = false;
  for (u32 f = fighterMotion[0].poseRanges[2].first; f <= fighterMotion[0].poseRanges[3].last; ++f)
    glows = glows || !FrameAt(partySpriteSet, fighterMotion[0].frameTable, f).second.empty();
  EXPECT_TRUE(glows);

  // The panel's pieces.
  EXPECT_EQ(cursorSet.Count(), 4u);
  EXPECT_EQ(iconSet.Count(), 33u);
  EXPECT_EQ(digitSet1.Count(), 10u);
  EXPECT_EQ(digitSet2.Count(), 10u);
  EXPECT_EQ(hitEffectCount, demo::kHitSparkSets);
  const auto panel = ReadSpriteHeader(groundPanel, true);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->width, 640);
  EXPECT_EQ(panel->height, 156);
  // The battle font holds the fighters' names and the panel's labels.
  std::string texts = "\xC5\xE9\xA4\x4F\xA4\xBA\xA4\x4F";  // 體力內力
  for (u32 k = 0; k < 3; ++k) texts += fighterStats[k].name.data();
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
    const auto g = Big5GlyphIndex(static_cast<u8>(texts[i]), static_cast<u8>(texts[i + 1]));
    ASSERT_TRUE(g) << i;
    EXPECT_TRUE(std::any_of(battleFont.begin() + *g * 30, battleFont.begin() + *g * 30 + 28, [](u8 b) { return b != 0; }))
        << "no glyph for the character at " << i;
  }

  // The pace: ready in 2.5 to 4 s of 43 ms frames at the default speed,
  // the companion sooner than the hero, the bandit later.
  auto seconds = [](u32 k) { return fighterStats[k].gaugeFull / fighterStats[k].gaugeRate * 0.043; };
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_GE(seconds(k), 2.5) << k;
    EXPECT_LE(seconds(k), 4.0) << k;
  }
  EXPECT_LT(seconds(1), seconds(0));
  EXPECT_GT(seconds(2), seconds(0));
  // The bandit fights with two attacks, cannot be fled from, and leaves
  // his defeat flag behind.
  const PersonRecord& bandit = characters[8].profile;
  for (const PersonAttack& a : bandit.attacks) EXPECT_GE(a.cardValue, 1);
  EXPECT_GT(bandit.attacks[1].power, bandit.attacks[0].power);
  EXPECT_EQ(bandit.defeatFlag, demo::kBanditDefeatedFlag);
  EXPECT_EQ(escapeState, 0);
  // The move lists: moves of three suits or more, and moves the fighter's
  // internal energy pays for.
  for (u32 k = 0; k < 2; ++k) {
    std::set<u8> suits;
    bool within = false;
    for (u16 id : characters[k].skills) {
      if (id == 0) continue;
      suits.insert(MoveRecord(id).category);
      within = within || MoveRecord(id).cost <= fighterStats[k].ie;
    }
    EXPECT_GE(suits.size(), 3u) << k;
    EXPECT_TRUE(within) << k;
  }
  ReleaseBattle();
}

// Every opponent's fighter set as the battle loads it from make-demo's
// files: four poses of its own, every frame a fighter's picture, every
// attack landing inside its own pose and reaching across to the party, and
// a portrait of its own in the portrait list (not a stand-in).
TEST_F(DemoBattle, EveryOpponentSetLoadsWithItsPosesHitsAndPortrait) {
  testing::DemoDataDir demo;
  const std::vector<u8> plist = ReadFileUpTo("GW\\Photo\\Plist", kPortraitRecords * kPortraitRecordBytes);
  ASSERT_FALSE(plist.empty());
  const std::vector<u32> drawn = demo::BattleSpriteSets();
  for (u32 set : {u32{demo::kBanditShape}, demo::kChiefFighterSet, demo::kLackeyFighterSet}) {
    SCOPED_TRACE("set " + std::to_string(set));
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), set), drawn.end());
    SpriteSide side;
    SpriteSetEntry& entry = side.entries[0];
    LoadSpriteSet(side, entry, false, static_cast<u8>(set), DataDirectoryFiles());
    PrepareSpriteFrames(side, 0, kLayout565);
    std::set<u8> firsts;
    for (u32 pose = 0; pose < 4; ++pose) {
      const PoseRange r = entry.poseRanges[pose];
      EXPECT_TRUE(firsts.insert(r.first).second) << "pose " << pose << " repeats another";
      ASSERT_LE(r.first, r.last);
      ASSERT_LT(r.last, entry.frameCount);
      for (u32 f = r.first; f <= r.last; ++f)
        ExpectFighterFrame(FrameAt(side, entry.frameTable, f).first, "pose " + std::to_string(pose) + " frame " + std::to_string(f));
    }
    for (u32 pose = 2; pose < 4; ++pose) {
      const PoseInfo& hit = entry.poses[pose];
      const PoseRange r = entry.poseRanges[pose];
      EXPECT_NE(hit.hitFrames[0], 0) << "attack " << pose << " never lands";
      for (u8 h : hit.hitFrames)
        if (h != 0) {
          EXPECT_GT(h, r.first) << "attack " << pose;
          EXPECT_LE(h, r.last) << "attack " << pose;
        }
      EXPECT_LE(HitPointShift(hit.hitX), -60) << "attack " << pose;
      EXPECT_LT(HitPointShift(hit.hitY), 0) << "attack " << pose;
    }
    const u8 portrait = PortraitForSet(plist, static_cast<u8>(set));
    EXPECT_EQ(portrait, set);
    const std::vector<u8> picture = ReadFileUpTo(PortraitName(portrait), 60000);
    const auto header = ReadSpriteHeader(picture, true);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 70);
    EXPECT_EQ(header->height, 60);
  }
}

// The chief's own effect, loaded as the battle loads an attack's effect:
// it rises on the one he strikes (he walks up and strikes first, so it
// waits for his blow) and plays out in about a second of battle frames.
TEST_F(DemoBattle, TheChiefsWhirlwindRisesOnHisTarget) {
  testing::DemoDataDir demo;
  fighterMotion[0].x = 560;
  fighterMotion[0].y = 878;
  fighterMotion[2].x = 1360;
  fighterMotion[2].y = 878;
  fighterMotion[2].target = 0;
  noApproachEffect = 1;
  ASSERT_TRUE(LoadEffect(demo::kChiefEffect, 2));
  ASSERT_EQ(effectPhase, kEffectWaiting) << "the effect's files load";
  EXPECT_EQ(effectX, 560u);
  EXPECT_EQ(effectY, 878u);
  EXPECT_EQ(noApproachEffect, 0);
  effectPhase = kEffectPlaying;
  int shown = 0;
  for (; effectPhase == kEffectPlaying && shown < 1000; ++shown) PlayEffectFrame();
  EXPECT_EQ(effectPhase, kEffectEnded);
  EXPECT_EQ(shown - 1, demo::kChiefEffectFrames);
  EXPECT_GE(shown * 43, 800) << "milliseconds";
}

// Every demo map fights on a background of its own, a 1280 x 500 picture;
// the wood's has a foreground that stands on the field's last row.
TEST_F(DemoBattle, EveryMapHasABackgroundPicture) {
  testing::DemoDataDir demo;
  const std::vector<u8> list = ReadFileUpTo("GW\\BK\\AAAA", kBackgroundListLimit);
  ASSERT_FALSE(list.empty());
  const struct {
    u32 map;
    u8 background;
    bool overlay;
  } cases[] = {{demo::kVillageMap, demo::kVillageBackground, false},
               {demo::kForestMap, demo::kForestBackground, true},
               {demo::kFortMap, demo::kFortBackground, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("map " + std::to_string(c.map));
    EXPECT_EQ(ChooseBackground(list, c.map), c.background);
    const std::vector<u8> tga = ReadFileUpTo(BackgroundPictureName(c.background), 2000000);
    std::vector<u8> picture(4 + 1280 * 500 * 2);
    ASSERT_TRUE(DecodeTga(tga, picture, 0, 0, 0, kLayout565));
    EXPECT_EQ(LoadU16(picture.data()), 1280);
    EXPECT_EQ(LoadU16(picture.data() + 2), 500);
    const std::vector<u8> overlay = ReadFileUpTo(OverlayName(c.background), 1 << 20);
    EXPECT_EQ(!overlay.empty(), c.overlay);
    if (c.overlay) {
      const auto h = ReadSpriteHeader(overlay, false);
      ASSERT_TRUE(h);
      EXPECT_EQ(h->width, 1280);
      EXPECT_EQ(HotSpotShift(h->xOffset), 0);
    }
  }
}

// The village battle played with the mouse (scripts/demo-battle.input) as a
// program run, twice: the same debug lines and the same pictures each time;
// the party wins, the hero gains experience and a level, and the world comes
// back with the bandit gone and his defeat flag set.
TEST(DemoBattleReplay, TheRecordedFightReplaysExactlyAndIsWon) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("velqara-battle-replay-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const u32 shots[] = {598, 940, 2360};  // a strike in one view, the hero's approach, the results
  auto run = [&](const std::string& tag) {
    std::string cmd = std::string(VELQARA_BINARY) + " --data " + VELQARA_TEST_DEMO +
                      " --start-map 110 --entry 10 --battle 0,1,8,255 --headless --frames 2400 --verbose --input " +
                      VELQARA_SOURCE_DIR + "/scripts/demo-battle.input --state-out " + (dir / (tag + ".json")).string();
    for (u32 f : shots) cmd += " --shot " + std::to_string(f) + ":" + (dir / (tag + std::to_string(f) + ".png")).string();
    cmd += " >/dev/null 2>" + (dir / (tag + ".log")).string();
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  };
  run("a");
  run("b");
  EXPECT_EQ(bytes(dir / "a.log"), bytes(dir / "b.log"));
  for (u32 f : shots) {
    const std::string a = bytes(dir / ("a" + std::to_string(f) + ".png"));
    EXPECT_FALSE(a.empty()) << f;
    EXPECT_EQ(a, bytes(dir / ("b" + std::to_string(f) + ".png"))) << f;
  }
  std::ifstream in(dir / "a.json");
  const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(state.is_object());
  EXPECT_EQ(state["mode"], "WorldFrame");
  const auto& flags = state["storyFlags"];
  EXPECT_NE(std::find(flags.begin(), flags.end(), demo::kBanditDefeatedFlag), flags.end());
  for (const auto& c : state["characters"]) EXPECT_NE(c["slot"], 8) << "the bandit is still on the map";
  const auto& hero = state["party"][0];
  EXPECT_EQ(hero["level"], 7);  // from 6
  EXPECT_GT(hero["money"], 120);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velqara
#endif
