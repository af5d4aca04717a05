// The battle's rules over battle state set up by hand: the damage formulas
// with the element rule and the spread, objects and their modifiers, the
// turn order and the player's commands, hits, beaten fighters, the end of an
// action, the rewards and level-ups, and the effect animation, sparks, marks
// and afterimages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_actions.h"
#include "battle/battle_effects.h"
#include "battle/battle_field.h"
#include "battle/battle_panel.h"
#include "battle/battle_results.h"
#include "battle/battle_setup.h"
#include "battle_fixture.h"
#include "content/files.h"
#include "content/images.h"

namespace velqara {
namespace {

class BattleRulesTest : public testing::BattleStateTest {
 protected:
  // The attacker of the formula cases: base 140 before the move's power.
  void Attacker(u32 slot) {
    FighterStats& a = fighterStats[slot];
    a.maxIe = 200;
    a.maxHp = 800;
    a.level = 10;
    a.affinity1 = 70;
    a.affinity2 = 30;
    a.affinity4 = 60;
    a.affinity8 = 40;
    a.strike = 100;
  }
  // The defender: defence 27 against cards.
  void Defender(u32 slot) {
    FighterStats& d = fighterStats[slot];
    d.agility = 40;
    d.hp = 300;
    d.maxHp = 500;
    d.maxIe = 100;
    d.level = 5;
    d.affinity1 = 20;
    d.affinity2 = 80;
    d.affinity4 = 50;
    d.affinity8 = 50;
  }
  // A battle frame, 43 ms after the last.
  void Frame() {
    AdvanceVirtualClock(43);
    RunBattleFrame();
  }
};

// The spread of a card of value 5 against a defender element code 0x4N.
u32 Spread(u32 state, u32 base) {
  ResetRandom(state);
  u32 r1 = NextRandom() / 10923 + 4;
  u32 r2 = NextRandom() / 10923 + 3;
  u32 damage = (r1 + 30 - r2) * base / 30;
  if (damage == 0) damage = NextRandom() / 10923 + 1;
  return damage;
}

TEST_F(BattleRulesTest, CardDamageFollowsTheElementRuleAndTheSpread) {
  Attacker(0);
  Defender(2);
  // atk = 140 + 50 x 140 / 100 = 210; def = 27.
  struct Case {
    const char* what;
    u8 suit, element;
    u32 base;
  };
  const Case cases[] = {
      {"a neutral card", 0, 2, 210 - 140 * 27 / 100},
      {"the defender's own element", 1, 1, 135 * 210 / 100 - 110 * 27 / 100},
      {"1 beats 2", 1, 2, 117 * 210 / 100 - 90 * 27 / 100},
      {"1 beats 2, from the other side", 2, 1, 97 * 210 / 100 - 105 * 27 / 100},
      {"opposite elements", 3, 1, 130 * 210 / 100 - 110 * 27 / 100},
  };
  for (const Case& c : cases) {
    const u8 card = static_cast<u8>(5 << 4 | c.suit);
    const u32 expected = Spread(77, c.base);
    ResetRandom(77);
    EXPECT_EQ(CardAttackDamage(0, 2, card, static_cast<u8>(0x40 | c.element), 50), expected) << c.what;
  }

  // The one-shot percentages change the next computation only.
  fighterStats[0].strikePct = 150;
  fighterStats[2].guardPct = 200;
  const u32 boosted = Spread(5, 135 * 315 / 100 - 110 * 54 / 100);
  ResetRandom(5);
  EXPECT_EQ(CardAttackDamage(0, 2, 5 << 4 | 1, 0x41, 50), boosted);
  EXPECT_EQ(fighterStats[0].strikePct, 100);
  EXPECT_EQ(fighterStats[2].guardPct, 100);

  // Blocked: 1..3 all the same.
  fighterStats[2].agility = 60000;
  for (u32 state : {1u, 2u, 3u, 99u}) {
    ResetRandom(state);
    const u32 d = CardAttackDamage(0, 2, 5 << 4 | 1, 0x41, 0);
    EXPECT_GE(d, 1u);
    EXPECT_LE(d, 3u);
  }
}

TEST_F(BattleRulesTest, OpponentAndObjectDamageAndTheDominantElement) {
  Attacker(2);
  Defender(0);
  // atk = 100 + 20 = 120; def from maxIe + maxHp: (2400 + 24000) / 800 = 33 -> 33 x 30 x 4 / 100 = 39.
  const u32 expected = Spread(8, 130 * 120 / 100 - 110 * 39 / 100);
  ResetRandom(8);
  EXPECT_EQ(OpponentAttackDamage(2, 0, 5 << 4 | 4, 0x41, 20), expected);
  Attacker(0);
  EXPECT_EQ(ObjectDamage(0, 40), 40u * 140 / 100 + 140);

  struct Case {
    u8 a1, a2, a4, a8, element;
  };
  for (const Case c : {Case{70, 30, 60, 40, 1}, Case{50, 50, 40, 40, 2}, Case{50, 50, 50, 50, 8},
                       Case{10, 90, 95, 5, 4}}) {
    FighterStats& f = fighterStats[3];
    f.affinity1 = c.a1;
    f.affinity2 = c.a2;
    f.affinity4 = c.a4;
    f.affinity8 = c.a8;
    EXPECT_EQ(DominantElement(3), 0x40 | c.element) << int(c.a1) << " " << int(c.a4);
  }
}

TEST_F(BattleRulesTest, ObjectModifiersChangeTheirValues) {
  struct Case {
    const char* what;
    std::array<u8, 8> mods;  // 天 仙 命 法 力 防 敏 時
    void (*check)(const FighterStats&);
  };
  const Case cases[] = {
      {"affinity 1 up, capped, element 2 follows", {180, 100, 100, 100, 100, 100, 100, 100},
       [](const FighterStats& f) {
         EXPECT_EQ(f.affinity1, 100);
         EXPECT_EQ(f.affinity2, 0);
       }},
      {"affinity 4 down", {100, 50, 100, 100, 100, 100, 100, 100},
       [](const FighterStats& f) {
         EXPECT_EQ(f.affinity4, 30);
         EXPECT_EQ(f.affinity8, 70);
       }},
      {"hp up to its maximum", {100, 100, 150, 100, 100, 100, 100, 100},
       [](const FighterStats& f) { EXPECT_EQ(f.hp, 200u); }},
      {"hp down never below 1", {100, 100, 1, 100, 100, 100, 100, 100},
       [](const FighterStats& f) { EXPECT_EQ(f.hp, 1u); }},
      {"ie up and down", {100, 100, 100, 40, 100, 100, 100, 100},
       [](const FighterStats& f) { EXPECT_EQ(f.ie, 0u); }},
      {"strike and guard percentages", {100, 100, 100, 100, 130, 80, 100, 100},
       [](const FighterStats& f) {
         EXPECT_EQ(f.strikePct, 130);
         EXPECT_EQ(f.guardPct, 80);
       }},
      {"agility and time", {100, 100, 100, 100, 100, 100, 120, 1},
       [](const FighterStats& f) {
         EXPECT_EQ(f.agility, 48u);
         EXPECT_EQ(f.gaugeRate, 10u);
       }},
      {"a rate of 0 becomes 1", {100, 100, 100, 100, 100, 100, 100, 0},
       [](const FighterStats& f) { EXPECT_EQ(f.gaugeRate, 1u); }},
  };
  for (const Case& c : cases) {
    FighterStats& f = fighterStats[1];
    f = FighterStats{};
    f.affinity1 = 60;
    f.affinity2 = 40;
    f.affinity4 = 60;
    f.affinity8 = 40;
    f.hp = 120;
    f.maxHp = 200;
    f.ie = 30;
    f.maxIe = 50;
    f.agility = 40;
    f.gaugeRate = 1000;
    ObjectEntry o{};
    std::memcpy(&o.mod1, c.mods.data(), 8);
    ApplyObjectModifiers(o, 1);
    SCOPED_TRACE(c.what);
    c.check(f);
  }
}

// Four ready fighters: one action at a time, in slot order 0, 2, 1, 3.
TEST_F(BattleRulesTest, TurnsGoInSlotOrderOneActionAtATime) {
  UseVirtualClock(1000);
  battleClock = 1000;
  inBattle = 1;
  for (u32 s = 0; s < 4; ++s) {
    fighterStats[s].gaugeFull = 1000;
    fighterStats[s].gaugeRate = 2000;
    fighterMotion[s].poseRanges = {{{0, 1}, {2, 2}, {3, 5}, {}, {}, {}, {}}};
  }
  for (u32 s = 0; s < 2; ++s) {
    fighterMotion[s].command = static_cast<u8>(2 + s);
    hand[s].inUse = 1;
    fighterMotion[s].choice = 0;
    fighterMotion[s].target = 2;
    fighterMotion[s].attackPose = 2;
  }
  std::vector<u32> order;
  for (int frame = 0; frame < 4; ++frame) {
    Frame();
    // Every gauge filled in the first frame; none fills again.
    for (FighterStats& f : fighterStats) f.gaugeRate = 0;
    u32 acting = 4;
    for (u32 s = 0; s < 4; ++s)
      if (fighterStats[s].acting) {
        EXPECT_EQ(acting, 4u) << "two actions at once";
        acting = s;
      }
    ASSERT_NE(acting, 4u);
    order.push_back(acting);
    EndAction(acting);
  }
  EXPECT_EQ(order, (std::vector<u32>{0, 2, 1, 3}));
}

TEST_F(BattleRulesTest, AWaitingCommandFollowsOrLosesItsTarget) {
  struct Case {
    const char* what;
    u8 target;
    bool twoStands, threeStands;
    u8 after;
  };
  const Case cases[] = {
      {"slot 2 beaten: on to slot 3", 2, false, true, 3},
      {"slot 3 beaten: on to slot 2", 3, true, false, 2},
      {"a party target gone: on to the other party fighter", 1, true, true, 0},
      {"nobody left to strike: dropped", 2, false, false, 255},
  };
  for (const Case& c : cases) {
    SetUp();
    UseVirtualClock(1000);
    battleClock = 1000;
    inBattle = 1;
    // Off the field: no longer a target, though its hp is not 0 (so that
    // the fighter's own step does not drop the command first).
    if (!c.twoStands) fighterMotion[2].x = kNoPosition;
    if (!c.threeStands) fighterMotion[3].x = kNoPosition;
    if (c.target == 1) fighterMotion[1].x = kNoPosition;
    FighterMotion& m = fighterMotion[0];
    m.command = 3;
    hand[1].inUse = 1;
    m.target = c.target;
    m.choice = 4;
    fighterStats[0].ready = 1;
    fighterStats[0].gauge = fighterStats[0].gaugeFull = 1000000;
    fighterStats[0].gaugeRate = 1;
    Frame();
    EXPECT_EQ(m.target, c.after) << c.what;
    EXPECT_EQ(fighterStats[0].acting, 0) << c.what;
    if (c.after == 255) {
      EXPECT_EQ(m.command, 0) << c.what;
      EXPECT_EQ(hand[1].inUse, 0) << c.what;
    }
    TearDown();
  }
}

TEST_F(BattleRulesTest, BeatenFightersShareExperienceAndWriteBack) {
  fighterStats[2].expValue = 90;
  fighterStats[2].moneyValue = 33;
  fighterStats[2].ie = 12;
  fighterStats[2].affinity1 = 44;
  characters[20].profile.hp = 70;
  BeatFighter(2, 1, true);
  EXPECT_EQ(fighterStats[1].expGained, 90u);
  EXPECT_EQ(fighterStats[0].expGained, 45u);
  EXPECT_EQ(fighterStats[1].moneyGained, 33u);
  EXPECT_EQ(fighterStats[2].hp, 0u);
  EXPECT_EQ(fighterMotion[2].dying, 63);
  EXPECT_EQ(characters[20].profile.hp, 0);
  EXPECT_EQ(characters[20].profile.ie, 12);
  EXPECT_EQ(characters[20].profile.affinity1, 44);
  // An object's kill is the user's alone; slot 3 gets no hp written; a
  // beaten party fighter keeps 1 hp.
  characters[21].profile.hp = 70;
  BeatFighter(3, 0, false);
  EXPECT_EQ(fighterStats[1].expGained, 90u);
  EXPECT_EQ(characters[21].profile.hp, 70);
  fighterMotion[1].command = 4;
  hand[2].inUse = 1;
  BeatFighter(1, 2, true);
  EXPECT_EQ(characters[1].profile.hp, 1);
  EXPECT_EQ(hand[2].inUse, 0);
}

TEST_F(BattleRulesTest, TheEndOfAnActionPaysItsCostAndDealsTheNextCard) {
  MakeTable<MoveEntry>(moveTable, 3, [](u32 n, MoveEntry& e) { e.cost = static_cast<u16>(20 * n); });
  FighterMotion& m = fighterMotion[0];
  FighterStats& f = fighterStats[0];
  deck[7] = 0x93;
  deckPos = 7;
  m.command = 4;
  m.choice = 3;  // cost 60 against ie 50: ie stops at 0
  m.x = 1200;
  m.state = 2;
  f.ready = f.acting = fighterStats[2].acting = 1;
  settleCounters = {0, 0};
  EndAction(0);
  EXPECT_EQ(f.ie, 0u);
  EXPECT_EQ(hand[2].card, 0x93);
  EXPECT_EQ(hand[2].flash, 30);
  EXPECT_EQ(deckPos, 8u);
  EXPECT_EQ(m.x, m.homeX);
  EXPECT_EQ(fighterStats[2].acting, 0);
  EXPECT_EQ(settleCounters[0], 80);
  EXPECT_EQ(m.command, 0);
  EXPECT_EQ(m.target, 255);

  // An object is used up: the last one leaves the bag and the equipment.
  CharacterRecord& hero = characters[0];
  hero.itemIds[4] = 7;
  hero.itemCounts[4] = 1;
  hero.equipment = {7, 2, 7, 0, 0};
  m.command = 1;
  m.choice = 7;
  EndAction(0);
  EXPECT_EQ(hero.itemIds[4], 0);
  EXPECT_EQ(hero.equipment, (std::array<u16, 5>{0, 2, 0, 0, 0}));

  // An automatic battle counts its attacks down and ends at 0.
  battleExtra = 2;
  EndAction(2);
  EXPECT_FALSE(automaticBattleOver);
  EndAction(2);
  EXPECT_TRUE(automaticBattleOver);
  automaticBattleOver = false;
}

TEST_F(BattleRulesTest, RewardsAreBookedAndDropsStack) {
  fighterStats[0].expGained = 100;
  fighterStats[0].moneyGained = 5;
  fighterStats[1].expGained = 50;
  fighterStats[1].moneyGained = 7;
  characters[0].profile.money = 1000;
  characters[1].profile.exp = 10;
  drops = {9, 9};
  BookRewards();
  EXPECT_EQ(characters[0].profile.exp, 100u);
  EXPECT_EQ(characters[1].profile.exp, 60u);
  EXPECT_EQ(characters[0].profile.money, 1012u);  // slot 1's money too
  EXPECT_EQ(characters[1].profile.money, 0u);
  EXPECT_EQ(characters[0].itemIds[0], 9);
  EXPECT_EQ(characters[0].itemCounts[0], 2);

  struct Drop {
    u16 count, after;
  };
  for (const Drop d : {Drop{99, 100}, Drop{100, 100}, Drop{250, 250}}) {
    characters[0].itemIds[3] = 4;
    characters[0].itemCounts[3] = d.count;
    AddDroppedObject(0, 4);
    EXPECT_EQ(characters[0].itemCounts[3], d.after) << d.count;
  }
  // A full bag loses the object.
  for (u32 i = 0; i < kItemSlots; ++i) characters[2].itemIds[i] = static_cast<u16>(100 + i);
  AddDroppedObject(2, 5);
  EXPECT_EQ(std::count(characters[2].itemIds.begin(), characters[2].itemIds.end(), 5), 0);

  // A fighter who left the field gets nothing.
  fighterMotion[1].x = kNoPosition;
  BookRewards();
  EXPECT_EQ(characters[1].profile.exp, 60u);
}

TEST_F(BattleRulesTest, LevelsAreGainedPastTheThresholdOnly) {
  PersonRecord& c = characters[0].profile;
  c.level = 9;
  c.exp = 1000;
  c.expNext = 1000;
  c.maxHp = 1000;
  c.maxIe = 500;
  c.agility = 100;
  c.gaugeBase = 2000;
  fighterStats[0].hp = 150;  // above its maximum: written back lowered
  EXPECT_FALSE(GainLevel(0, false));
  EXPECT_EQ(c.hp, 100);
  c.exp = 1001;
  EXPECT_TRUE(GainLevel(0, false));
  EXPECT_EQ(c.exp, 1u);
  EXPECT_EQ(c.expNext, 1090u);
  EXPECT_EQ(c.level, 10);
  EXPECT_EQ(fighterStats[0].level, 255);
  EXPECT_EQ(c.maxHp, 1050);
  EXPECT_EQ(c.hp, 1050);
  EXPECT_EQ(fighterStats[0].hp, 1050u);
  EXPECT_EQ(c.maxIe, 525);
  EXPECT_EQ(c.strike, 140 * 157 / 100);
  EXPECT_EQ(c.agility, 105);
  EXPECT_EQ(c.guard, 140 * ((420 + 63 + 210) >> 3) / 100);
  EXPECT_EQ(c.gaugeBase, 2000 * 1000 / 1017);

  // The caps, and the developer key's level.
  c.maxHp = 9999;
  c.agility = 999;
  c.gaugeBase = 1;
  EXPECT_TRUE(GainLevel(0, true));
  EXPECT_EQ(c.maxHp, 9999);
  EXPECT_EQ(c.agility, 999);
  EXPECT_EQ(c.gaugeBase, 1);
  EXPECT_EQ(c.exp, 1u);

  // A threshold of 0 still grows, so the levels end.
  c.expNext = 0;
  c.exp = 3;
  int levels = 0;
  while (levels < 10 && GainLevel(0, false)) ++levels;
  EXPECT_EQ(levels, 2);  // past 0, then past 1; 2 left is not past 2
}

// ---------------------------------------------------------------- decorations

TEST_F(BattleRulesTest, SparksMoveAnimateAndEnd) {
  hitEffectCount = 5;
  for (u32 a = 0; a < 5; ++a) hitEffectRange[a] = {8 * a, 8 * a + 4};  // two frames each
  struct Case {
    const char* what;
    HitSpark spark;
    u32 stepsAlive;
  };
  auto spark = [](u32 y, u8 vy, u8 repeat, u8 delayLimit = 0) {
    HitSpark s;
    s.x = 800;
    s.y = y;
    s.first = s.current = 0;
    s.last = 4;
    s.repeat = repeat;
    s.ticksPerFrame = 1;
    s.vx = 100;
    s.vy = vy;
    s.delayLimit = delayLimit;
    return s;
  };
  // How many steps each spark lives, counting the one in which it ends.
  const Case cases[] = {
      {"one round of two frames", spark(800, 100, 1), 2},
      {"repeat 0 is one round too", spark(800, 100, 0), 2},
      {"three rounds", spark(800, 100, 3), 6},
      {"moving up faster than its height", spark(5, 7, 255), 1},
      {"moving up out of the field's top", spark(480, 5, 255), 1},
      {"moving down off the bottom", spark(970, 104, 255), 2},
      {"hidden while it waits", spark(800, 100, 1, 3), 5},
  };
  for (const Case& c : cases) {
    hitSparks.fill(HitSpark{});
    hitSparks[0] = c.spark;
    u32 steps = 0;
    while (steps < 20 && hitSparks[0].x != kNoPosition) {
      UpdateSparks(false);
      ++steps;
    }
    EXPECT_EQ(steps, c.stepsAlive) << c.what;
  }
}

TEST_F(BattleRulesTest, MarksRiseFadeAndEnd) {
  AddNumberMark(800, 900, 42);
  AddLabelMark(800, 900, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
  const FloatingMark& number = floatingMarks[0];
  const FloatingMark& label = floatingMarks[1];
  EXPECT_EQ(number.life, 80);
  EXPECT_EQ(number.x, 800u << 10);
  EXPECT_EQ(label.y, 860u << 10);
  EXPECT_EQ(std::string(label.text.data()), "ABCDEFGHIJKLMNOPQR");  // 18 bytes
  // A cut never leaves half of a two-byte character.
  AddLabelMark(800, 900, "ABCDEFGHIJKLMNOPQ\xAA\xF7", 19);
  EXPECT_EQ(std::string(floatingMarks[2].text.data()), "ABCDEFGHIJKLMNOPQ");
  floatingMarks[2] = FloatingMark{};
  for (int frame = 0; frame < 18; ++frame) DrawMarks();
  EXPECT_EQ(label.y, 860u << 10);  // still while its life is 80..63
  DrawMarks();
  EXPECT_EQ(label.y, 859u << 10);
  for (int frame = 19; frame < 79; ++frame) DrawMarks();
  EXPECT_NE(label.x, 0u);
  DrawMarks();
  EXPECT_EQ(label.x, 0u);
  EXPECT_EQ(number.x, 0u);
}

TEST_F(BattleRulesTest, AfterimagesFadeThroughTheirLevels) {
  const u8 sprite[4] = {1, 2, 3, 4};
  AddAfterimage(0x01000300, 900, ByteSpan(sprite, 4));
  std::vector<u32> modes;
  for (int frame = 0; frame < 10 && afterimages[0].key != 0; ++frame) {
    ClearDrawList();
    UpdateAfterimages();
    modes.push_back(drawList[0].word[2]);
  }
  EXPECT_EQ(modes, (std::vector<u32>{130, 122, 114, 106, 98, 90, 82}));
}

TEST_F(BattleRulesTest, EffectsLoadPlayAndEnd) {
  testing::ScratchDataDir dir("battle-effect");
  EXPECT_TRUE(LoadEffect(7, 0));  // no files: no effect
  EXPECT_EQ(effectPhase, 0);

  std::vector<content::SetPicture> frames;
  for (u32 k = 0; k < 3; ++k) {
    content::Palette555 palette{};
    palette[1] = 0x7FFF;
    frames.push_back({content::EncodePaletteSprite(content::IndexedImage(4, 3, 1), palette, 2, 2), false});
  }
  content::ImageSetFiles files = content::BuildImageSetPair(frames);
  files.table[0] = 2;  // placed on the actor when it is a party fighter
  files.table[2] = 0;
  dir.Write(content::GamePath(EffectTableName(7)), files.table);
  dir.Write(content::GamePath(EffectDataName(7)), files.data);
  fighterMotion[0].target = 2;
  fighterMotion[0].x = 700;
  ASSERT_TRUE(LoadEffect(7, 0));
  EXPECT_EQ(effectPhase, kEffectWaiting);
  EXPECT_EQ(effectX, 700u);
  EXPECT_EQ(effectY, 878u);
  effectPhase = kEffectPlaying;
  for (int k = 0; k < 3; ++k) {
    PlayEffectFrame();
    EXPECT_EQ(effectPhase, kEffectPlaying);
  }
  PlayEffectFrame();
  EXPECT_EQ(effectPhase, kEffectEnded);
  EXPECT_FALSE(EffectLoaded());
}

// An automatic battle of three attacks ends after the third, writing
// nothing back; a hit on a fighter already beaten does nothing.
TEST_F(BattleRulesTest, AnAutomaticBattleEndsAfterItsAttacks) {
  UseVirtualClock(1000);
  battleClock = 1000;
  inBattle = 1;
  battleExtra = 3;
  for (u32 s = 0; s < 4; ++s) {
    fighterStats[s].gaugeFull = 100;
    fighterStats[s].gaugeRate = 200;
    fighterMotion[s].poseRanges = {{{0, 1}, {2, 2}, {3, 4}, {}, {}, {}, {}}};
    fighterMotion[s].poses[2].hitFrames = {4, 0, 0, 0};
    fighterMotion[s].hitDamage = 7;
  }
  characters[0].profile.hp = 55;
  int frames = 0;
  while (inBattle != 0 && frames < 500) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(inBattle, 0u);
  EXPECT_EQ(battleExtra, 0);
  EXPECT_EQ(characters[0].profile.hp, 55);  // nothing written back
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(fighterStats[s].hp, 100u);  // automatic strikes deal 0
}

TEST_F(BattleRulesTest, AHitOnABeatenFighterIsSkippedAndTheBattleGoesOnWhileSlot1Stands) {
  FighterMotion& m = fighterMotion[2];
  m.state = 2;
  m.target = 0;
  m.attackPose = 2;
  m.poseRanges = {{{0, 1}, {2, 2}, {3, 4}, {}, {}, {}, {}}};
  m.poses[2].hitFrames = {4, 0, 0, 0};
  m.pose = 2;
  m.frame = 3;
  m.holdSteps = 0;
  m.hitDamage = 500;
  fighterStats[0].hp = 0;
  fighterMotion[0].dying = 40;
  fighterStats[2].expGained = 0;
  const u32 before = RandomState();
  FighterStep(2);
  EXPECT_EQ(m.frame, 4);
  EXPECT_EQ(RandomState(), before);  // no sound, no number, no sparks
  EXPECT_EQ(fighterMotion[0].dying, 40);
  EXPECT_EQ(fighterStats[2].expGained, 0u);

  // Slot 0 fades out and leaves; slot 1 still stands, so the battle goes on.
  fighterMotion[0].dying = 1;
  FighterStep(0);
  EXPECT_EQ(fighterMotion[0].x, kNoPosition);
  ShowViews();
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(gameOver, 0u);
}

// The mended corners: a dropped action's effect is freed; an approach
// between equal home x's neither divides by zero nor leaves the field; a
// fighter on the field with no hp earns nothing; an escape and the
// developer exit in one frame end the battle once.
TEST_F(BattleRulesTest, MendedCornersOfActionsRewardsAndEndings) {
  testing::ScratchDataDir dir("battle-corners");
  std::vector<content::SetPicture> frames;
  content::Palette555 palette{};
  palette[1] = 0x7FFF;
  frames.push_back({content::EncodePaletteSprite(content::IndexedImage(4, 3, 1), palette, 2, 2), false});
  const content::ImageSetFiles files = content::BuildImageSetPair(frames);
  dir.Write(content::GamePath(EffectTableName(3)), files.table);
  dir.Write(content::GamePath(EffectDataName(3)), files.data);
  FighterMotion& m = fighterMotion[0];
  m.target = 2;
  ASSERT_TRUE(LoadEffect(3, 0));
  ASSERT_TRUE(EffectLoaded());
  fighterStats[2].hp = 0;  // the target falls before the hit
  FighterStep(0);
  EXPECT_FALSE(EffectLoaded());
  EXPECT_EQ(effectPhase, kEffectNone);
  EXPECT_EQ(m.command, 0);

  // Equal home x's: straight on, and never past the field's edge.
  SetUp();
  FighterMotion& e = fighterMotion[2];
  e.homeX = fighterMotion[0].homeX = fighterMotion[0].x = 5;
  e.x = 5;
  e.state = 1;
  e.target = 0;
  e.speed = 20;
  e.poses[2].hitX = 4000;  // a reach of 4000: arrives at once
  e.attackPose = 2;
  FighterStep(2);
  EXPECT_LT(e.x, kFieldWidth);
  EXPECT_EQ(e.state, 2);

  // Victory with a fighter standing at 0 hp: no experience for it.
  SetUp();
  fighterStats[1].hp = 0;
  fighterStats[1].expGained = 40;
  characters[1].profile.exp = 5;
  BookRewards();
  EXPECT_EQ(characters[1].profile.exp, 5u);

  // Escape won and Esc with F9 held in the same frame: one ending.
  SetUp();
  UseVirtualClock(1000);
  battleClock = 1000;
  inBattle = 1;
  escapeState = 0x80;
  for (u32 s = 2; s < 4; ++s) fighterStats[s].gaugeFull = 1000;  // no opponent gets ready
  fighterStats[0].ready = 1;
  fighterStats[0].gaugeFull = fighterStats[0].gauge = 100;
  characters[20].pixelX = characters[20].pixelY = 50;
  mouseX = 260;
  mouseY = 440;
  keyDown[1] = keyDown[67] = 1;
  bool escaped = false;
  for (u32 state = 1; state < 400 && !escaped; ++state) {
    ResetRandom(state);
    if (NextRandom() >= 3277) continue;
    ResetRandom(state);
    escaped = true;
  }
  ASSERT_TRUE(escaped);
  leftDown = 1;
  Frame();
  EXPECT_EQ(inBattle, 0u);
  EXPECT_EQ(characters[20].pixelX, 0u);  // the opponent taken off the map
  EXPECT_EQ(keyDown[67], 1u);           // the developer exit was never read
}

}  // namespace
}  // namespace velqara
