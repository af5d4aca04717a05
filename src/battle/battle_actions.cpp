/*
 * Runs one logic step per fighter and works out what its actions do. FighterStep clamps the
 * fighter's frame, queues its drawing and afterimage, and counts down a beaten fighter's fade. It
 * then advances the animation, calls Hit on the attack pose's hit frames, and moves an approaching
 * fighter with Approach. Hit applies the damage stored in hitDamage after the Super Man and
 * battleExtra overrides, or an object's effects, and passes a finished target to BeatFighter.
 * EndAction and DropAction settle the action's cost and send the fighter home. FighterStep
 * branches on the state read at its start, so state changes made during a step only count from the
 * next step.
 */
#include "battle/battle_actions.h"

#include <algorithm>

#include "battle/battle_effects.h"
#include "battle/battle_field.h"
#include "battle/battle_panel.h"
#include "battle/battle_setup.h"
#include "core/random.h"
#include "game/game_state.h"
#include "media/sound.h"
#include "ui/data/tables.h"
#include "world/characters.h"

namespace velqara {

u8 stepsLeft = 0;
bool automaticBattleOver = false;

namespace {

// Slots 0 and 1 are the party; every higher slot is an opponent.
bool IsParty(u32 slot) { return slot < 2; }

// Subtraction that stops at 0 instead of wrapping: Sub0(5, 8) is 0.
u32 Sub0(u32 x, u32 y) { return y < x ? x - y : 0; }
// Stats sums and products are worked out wide and saturate.
u32 Sat(u64 v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(v); }

// The fighter's strength in element 1, 2, 4 or 8.
u32 Affinity(const FighterStats& f, u32 element) {
  // Any other element, including 0 (no element), has affinity 0.
  switch (element) {
    case 1: return f.affinity1;
    case 2: return f.affinity2;
    case 4: return f.affinity4;
    case 8: return f.affinity8;
    default: return 0;
  }
}

// 1 beats 2, 2 beats 4, 4 beats 8, 8 beats 1.
bool Beats(u32 a, u32 b) { return (a == 1 && b == 2) || (a == 2 && b == 4) || (a == 4 && b == 8) || (a == 8 && b == 1); }

// The attack against the defence, by the attack's element k and the
// defender's element e.
u32 ElementDamage(const FighterStats& a, const FighterStats& d, u32 k, u32 e, u32 atk, u32 def) {
  // Example with k == e: attacker affinity 40, defender affinity 20, atk 200, def 100 gives
  // pct(120, 200) = 240 against pct(110, 100) = 110, so the damage is 130.
  const u64 ak = Affinity(a, k), dk = Affinity(d, k), de = Affinity(d, e);
  auto pct = [](u64 factor, u32 v) { return Sat(factor * v / 100); };
  // An attack with no element: only the defender's affinity in its own element strengthens the
  // defence.
  if (k == 0) return Sub0(atk, pct(de / 2 + 100, def));
  if (k == e) return Sub0(pct(ak / 2 + 100, atk), pct(dk / 2 + 100, def));
  // The attack's element beats the defender's: the attack rises by ak/4 percent and the defence
  // falls by de/8 percent.
  if (Beats(k, e)) return Sub0(pct(ak / 4 + 100, atk), pct(100 - de / 8, def));
  // The defender's element beats the attack's: the attack falls by ak/8 percent and the defence
  // rises by de/4 percent.
  if (Beats(e, k)) return Sub0(pct(100 - ak / 8, atk), pct(de / 4 + 100, def));
  // Unrelated elements (for example 1 against 4), or a defender with element 0, fall through to
  // here.
  return Sub0(pct(ak / 2 + 100, atk), pct(de / 2 + 100, def));
}

// The card's value and the defender's element widen the damage.
u32 Spread(u32 cardValue, u8 defenderElement, u32 baseDamage) {
  // The draws add the card's value less one to r1 and the defender's high nibble less one to r2.
  // Example: av 3, dv 1, draws 1 and 0 give r1 4 and r2 1, so the damage is 33 * base / 30 (330 on
  // a base of 300).
  const u32 av = cardValue == 0 ? 0 : cardValue - 1;
  const u32 high = defenderElement >> 4;
  const u32 dv = high == 0 ? 0 : high - 1;
  u32 r1 = NextRandom() / 10923 + av;
  if (r1 == 0) r1 = 1;
  u32 r2 = NextRandom() / 10923 + dv;
  if (r2 == 0) r2 = 1;
  u32 damage = Sat(static_cast<u64>(r1 + 30 - r2) * baseDamage / 30);
  // A result of 0 is replaced by a small random amount of at least 1.
  if (damage == 0) damage = NextRandom() / 10923 + 1;
  return damage;
}

// A value raised or lowered by a one-shot percentage.
u32 ByPercent(u32 value, u32 pct) {
  // Example: pct 130 on 200 gives 260 and pct 70 on 200 gives 140. The lowered value never goes
  // below 0, because the amount taken off is at most the value itself.
  if (pct > 100) return Sat(value + static_cast<u64>(pct - 100) * value / 100);
  if (pct < 100) return value - static_cast<u32>(static_cast<u64>(100 - pct) * value / 100);
  return value;
}

u32 AttackBase(const FighterStats& a) {
  // The division by 10 truncates first. Example: maxIe 100, maxHp 400, level 5 gives 50 * 30 * 4 /
  // 100 = 60.
  return Sat((static_cast<u64>(a.maxIe) + a.maxHp) / 10 * (a.level + 25u) * 4 / 100);
}
u32 Defence(u32 agility, u64 hpAndIe, u32 level) {
  // A 60:40 mix of agility and hp plus ie. Example: agility 100, hpAndIe 500, level 5 gives 26000
  // / 800 = 32, and 32 * 30 * 4 / 100 = 38.
  return Sat((static_cast<u64>(agility) * 60 + hpAndIe * 40) / 800 * (level + 25u) * 4 / 100);
}

const SpriteSide& SideOf(u32 slot) { return IsParty(slot) ? partySpriteSet : enemySpriteSet; }

// A hit of the fighter's attack on its target. True when it started the
// effect animation instead (the step then ends).
bool Hit(u32 slot) {
  FighterMotion& m = fighterMotion[slot];
  // A waiting effect makes the first hit frame only start playback. Hit returns true, so
  // FighterStep returns before storing the frame. While effectPhase stays within 2..4 for this
  // owner, the frame does not advance. Once the effect ends, the same hit frame comes round again
  // and deals the damage.
  if (effectPhase == kEffectWaiting) {
    effectPhase = kEffectPlaying;
    return true;
  }
  // Target 255 means none; any slot out of range makes no hit.
  const u32 t = m.target;
  if (t >= kFighterSlots) return false;
  FighterMotion& tm = fighterMotion[t];
  FighterStats& ts = fighterStats[t];
  // A fighter already beaten is not beaten again.
  if (ts.hp == 0 || tm.dying != 0 || tm.x == kNoPosition) return false;
  const PoseInfo& pose = m.poses[m.attackPose < kPoseCount ? m.attackPose : 0];
  // The hit point is the fighter's position shifted by the attack pose's hitX and hitY.
  const u32 hitX = static_cast<u32>(static_cast<i32>(m.x) + HitPointShift(pose.hitX));
  const u32 hitY = static_cast<u32>(static_cast<i32>(m.y) + HitPointShift(pose.hitY));

  // A party fighter's command 1 uses the object m.choice. It damages only an opponent, and only
  // when the object's power is nonzero. Its modifiers reach the target on either side. It returns
  // before the shake and the hit sound.
  if (IsParty(slot) && m.command == 1) {
    const ObjectEntry& o = ObjectRecord(m.choice);
    tm.flash = 48;
    if (!IsParty(t) && o.power != 0) {
      const u32 d = ObjectDamage(slot, o.power);
      AddNumberMark(tm.x, tm.y, d);
      if (ts.hp > d) {
        ts.hp -= d;
      } else {
        BeatFighter(t, slot, false);
      }
    }
    if (battleExtra == 0) AddLabelMark(tm.x, tm.y, o.name, 18);
    ApplyObjectModifiers(o, t);
    return false;
  }

  if (IsParty(t)) {
    // The high nibble shakes for a party fighter hit and the low nibble for an opponent hit; the
    // other nibble is kept.
    shake = static_cast<u8>((shake & 0x0F) | 0xF0);
  } else {
    shake = static_cast<u8>((shake & 0xF0) | 0x0F);
  }
  PlaySoundEffect(10 + NextRandom() / 5462);
  // A hit party fighter switches to pose 1, from its first frame.
  if (IsParty(t)) {
    tm.pose = 1;
    tm.frame = tm.poseRanges[1].first;
  }
  tm.flash = 48;
  // An effect that has just ended puts the number on the target instead of at the hit point. The
  // phase is reset so that the next hit does not see it.
  const bool effectJustEnded = effectPhase == kEffectEnded;
  if (effectJustEnded) effectPhase = kEffectNone;
  if (battleExtra == 0) {
    if (effectJustEnded) {
      AddNumberMark(tm.x, tm.y, m.hitDamage);
    } else {
      AddNumberMark(hitX, hitY, m.hitDamage);
    }
  }
  // The number shown is hitDamage before the overrides below. battleExtra 255 beats every target
  // of a party hit and leaves opponents harmless; any other nonzero battleExtra deals no damage at
  // all.
  u32 damage = m.hitDamage;
  if (superMan != 0 && !IsParty(slot)) damage = 0;
  if (superMan == 2 && IsParty(slot)) damage = ts.hp;
  if (battleExtra == 255) {
    damage = IsParty(slot) ? ts.hp : 0;
  } else if (battleExtra != 0) {
    damage = 0;
  }
  // Damage equal to the remaining hp beats the target. A strike shares experience with the
  // partner; an object does not.
  if (ts.hp > damage) {
    ts.hp -= damage;
  } else {
    BeatFighter(t, slot, true);
  }
  // With a no-approach effect the sparks rise 50 above the target instead of appearing at the hit
  // point.
  if (noApproachEffect != 0) {
    AddHitSparks(tm.x, tm.y - 50);
  } else {
    AddHitSparks(hitX, hitY);
  }
  return false;
}

// The approach toward the target, along the line between the two homes.
void Approach(u32 slot) {
  FighterMotion& m = fighterMotion[slot];
  const u32 t = m.target;
  if (t >= kFighterSlots || !OnField(t)) return;
  const FighterMotion& tm = fighterMotion[t];
  const bool party = IsParty(slot);
  // Party fighters move toward larger x and opponents toward smaller x, within the field. The
  // speed grows by 1 each step, up to 20.
  m.x = party ? std::min<u32>(m.x + m.speed, kFieldWidth - 1) : (m.x > m.speed ? m.x - m.speed : 0);
  m.speed = static_cast<u8>(std::min(m.speed + 1, 20));
  const u32 hx = m.homeX, hy = m.homeY, tx = tm.homeX, ty = tm.homeY;
  // r is the progress along x from home to the target's home, in 1024ths. Example: hx 200, tx
  // 1000, m.x 600 gives r = 400 * 1024 / 800 = 512, so y is halfway between the two homes. Equal
  // home x values leave r at 1024, which puts y at the target's home y.
  u32 r = 1024;
  if (hx > tx) {
    r = (hx - m.x) * 1024 / (hx - tx);
  } else if (tx > hx) {
    r = (m.x - hx) * 1024 / (tx - hx);
  }
  m.y = hy > ty ? hy - (hy - ty) * r / 1024 : hy + ((ty - hy) * r >> 10);
  const PoseInfo& pose = m.poses[m.attackPose < kPoseCount ? m.attackPose : 0];
  // A hitX above 5000 counts as its excess over 5000. A party fighter stops reach short of the
  // target's x, and an opponent stops reach beyond it.
  const u32 reach = pose.hitX > 5000 ? pose.hitX - 5000 : pose.hitX;
  const i64 stop = party ? static_cast<i64>(tm.x) - reach : static_cast<i64>(tm.x) + reach;
  const bool arrived = party ? static_cast<i64>(m.x) >= stop : static_cast<i64>(m.x) <= stop;
  if (!arrived) return;
  // On arrival the fighter snaps to the stop point and enters state 2 (attacking) on the first
  // frame of its attack pose.
  m.x = static_cast<u32>(std::clamp<i64>(stop, 0, kFieldWidth - 1));
  m.state = 2;
  m.holdSteps = 1;
  m.pose = m.attackPose < kPoseCount ? m.attackPose : 0;
  m.frame = m.poseRanges[m.pose].first;
}

}  // namespace

u8 PoseFirstFrame(u32 slot, u8 pose) {
  // Out-of-range arguments return 0, which reads the same as a pose without frames.
  if (slot >= kFighterSlots || pose >= kPoseCount) return 0;
  return fighterMotion[slot].poseRanges[pose].first;
}

// A pose has frames when its first frame number is not 0 (frame 0 is
// always the standing pose's).
bool HasAttackFrames(u32 slot) {
  for (u8 p = 2; p < kPoseCount; ++p)
    if (PoseFirstFrame(slot, p) != 0) return true;
  return false;
}

u8 ChooseAttackPose(u32 slot) {
  // Without any attack frames the draw would never end: the first attack
  // pose, drawn from nothing.
  if (!HasAttackFrames(slot)) return 2;
  for (;;) {
    // A draw that lands on a pose without frames, or at or past kPoseCount, reads 0 and is drawn
    // again.
    const u8 pose = static_cast<u8>(2 + NextRandom() / 6554);
    if (PoseFirstFrame(slot, pose) != 0) return pose;
  }
}

u32 HitFrameCount(u32 slot) {
  if (slot >= kFighterSlots) return 0;
  const FighterMotion& m = fighterMotion[slot];
  const PoseInfo& pose = m.poses[m.attackPose < kPoseCount ? m.attackPose : 0];
  // A hit frame of 0 marks an unused entry and is not counted.
  return static_cast<u32>(std::count_if(pose.hitFrames.begin(), pose.hitFrames.end(), [](u8 f) { return f != 0; }));
}

u8 DominantElement(u32 slot) {
  const FighterStats& f = fighterStats[slot % kFighterSlots];
  const u32 values[4] = {f.affinity1, f.affinity2, f.affinity4, f.affinity8};
  const u8 elements[4] = {1, 2, 4, 8};
  u32 best = 0;
  // The comparison uses >=, so a later element wins ties, and affinity1 wins only when it is
  // strictly greatest. Bit 0x40 gives the high nibble 4, which Spread reads as dv 3.
  for (u32 i = 1; i < 4; ++i)
    if (values[i] >= values[best]) best = i;
  return static_cast<u8>(elements[best] | 0x40);
}

u32 CardAttackDamage(u32 attacker, u32 defender, u8 card, u8 defenderElement, u32 power) {
  FighterStats& a = fighterStats[attacker % kFighterSlots];
  FighterStats& d = fighterStats[defender % kFighterSlots];
  const u32 base = AttackBase(a);
  // Power adds a percentage of the base: base 60 with power 50 gives 90.
  u32 atk = Sat(base + static_cast<u64>(power) * base / 100);
  if (a.strikePct != 100) {
    // strikePct and guardPct are one-shot: each applies to one card attack and is then reset to
    // 100.
    atk = ByPercent(atk, a.strikePct);
    a.strikePct = 100;
  }
  // The defence here uses the defender's current hp, so a wounded defender defends less.
  u32 def = Defence(d.agility, static_cast<u64>(d.hp) + d.maxIe, d.level);
  if (d.guardPct != 100) {
    def = ByPercent(def, d.guardPct);
    d.guardPct = 100;
  }
  const u32 damage = ElementDamage(a, d, SuitCategory(CardSuit(card)), defenderElement & 15, atk, def);
  return Spread(CardValue(card), defenderElement, damage);
}

u32 OpponentAttackDamage(u32 attacker, u32 defender, u8 card, u8 defenderElement, u32 power) {
  const FighterStats& a = fighterStats[attacker % kFighterSlots];
  const FighterStats& d = fighterStats[defender % kFighterSlots];
  // Opponents attack from their strike stat, take their element from the card's low nibble, and
  // use no one-shot percentages.
  const u32 atk = Sat(a.strike + static_cast<u64>(power) * a.strike / 100);
  const u32 def = Defence(d.agility, static_cast<u64>(d.maxIe) + d.maxHp, d.level);
  const u32 damage = ElementDamage(a, d, card & 15u, defenderElement & 15, atk, def);
  return Spread(CardValue(card), defenderElement, damage);
}

u32 ObjectDamage(u32 user, u32 power) {
  const u32 base = AttackBase(fighterStats[user % kFighterSlots]);
  return Sat(static_cast<u64>(power) * base / 100 + base);
}

std::array<u8, 8> ObjectModifiers(const ObjectEntry& o) {
  return {o.mod1, o.mod4, o.modHp, o.modIe, o.modStrike, o.modGuard, o.modAgility, o.modTime};
}

void ApplyObjectModifiers(const ObjectEntry& o, u32 slot) {
  FighterStats& f = fighterStats[slot % kFighterSlots];
  // Up: v above 100, by p = v - 100; down: v below 100, by p = 100 - v.
  auto change = [](u32 value, u8 v, u32 of) {
    // Example: value 40 with v 150 and of 40 becomes 60; with v 50 it becomes 20.
    if (v > 100) return Sat(value + static_cast<u64>(v - 100u) * of / 100);
    if (v < 100) return Sub0(value, Sat(static_cast<u64>(100u - v) * of / 100));
    return value;
  };
  if (o.mod1 != 100) {
    // Affinities 1 and 2 are kept as a pair summing to 100 (so are 4 and 8), with the changed one
    // capped at 100.
    f.affinity1 = static_cast<u8>(std::min<u32>(change(f.affinity1, o.mod1, f.affinity1), 100));
    f.affinity2 = static_cast<u8>(100 - f.affinity1);
  }
  if (o.mod4 != 100) {
    f.affinity4 = static_cast<u8>(std::min<u32>(change(f.affinity4, o.mod4, f.affinity4), 100));
    f.affinity8 = static_cast<u8>(100 - f.affinity4);
  }
  if (o.modHp != 100) {
    // Hp changes in steps of maxHp. A rise is capped at maxHp, and a fall stops at 1, so an object
    // never beats a fighter this way. Example: modHp 120 on maxHp 500 adds 100.
    u32 hp = o.modHp > 100 ? std::min(change(f.hp, o.modHp, f.maxHp), f.maxHp)
                           : std::max<u32>(change(f.hp, o.modHp, f.maxHp), 1);
    if (hp == 0) hp = 1;
    f.hp = hp;
  }
  // A fall in ie can reach 0.
  if (o.modIe != 100) f.ie = o.modIe > 100 ? std::min(change(f.ie, o.modIe, f.maxIe), f.maxIe) : change(f.ie, o.modIe, f.maxIe);
  // Strike and guard are stored as one-shot percentages that the next CardAttackDamage uses up.
  if (o.modStrike != 100) f.strikePct = o.modStrike;
  if (o.modGuard != 100) f.guardPct = o.modGuard;
  if (o.modAgility != 100) f.agility = change(f.agility, o.modAgility, f.agility);
  if (o.modTime != 100) {
    f.gaugeRate = change(f.gaugeRate, o.modTime, f.gaugeRate);
    // A gauge rate of 0 is raised to 1.
    if (f.gaugeRate == 0) f.gaugeRate = 1;
  }
}

void BeatFighter(u32 target, u32 attacker, bool share) {
  FighterStats& t = fighterStats[target];
  FighterStats& a = fighterStats[attacker];
  FighterMotion& tm = fighterMotion[target];
  PlaySoundEffect(16 + NextRandom() / 16384);
  // Experience and money sums saturate.
  a.expGained = Sat(static_cast<u64>(a.expGained) + t.expValue);
  if (share && attacker < 2) {
    // Slot 0's partner is slot 1 and slot 1's partner is slot 0.
    FighterStats& partner = fighterStats[attacker ^ 1];
    partner.expGained = Sat(static_cast<u64>(partner.expGained) + t.expValue / 2);
  }
  a.moneyGained = Sat(static_cast<u64>(a.moneyGained) + t.moneyValue);
  t.hp = 0;
  // Commands 2..6 hold hand cards 0..4; the beaten fighter's card is released.
  if (tm.command >= 2 && tm.command <= 6) hand[tm.command - 2].inUse = 0;
  // FighterStep counts dying down from 63 and takes the fighter off the field at 0.
  tm.dying = 63;
  tm.flash = 0;
  PersonRecord& p = characters[t.charIndex].profile;
  // The result is written back to the character's profile: party hp 1, slot 2 hp 0, ie capped to
  // 16 bits. Other slots keep their profile hp.
  if (IsParty(target)) p.hp = 1;
  if (target == 2) p.hp = 0;
  p.ie = static_cast<u16>(std::min<u32>(t.ie, 0xFFFF));
  p.affinity1 = t.affinity1;
  p.affinity4 = t.affinity4;
  AddDeathBurst(tm.x, tm.y);
}

void DropAction(u32 slot) {
  FighterMotion& m = fighterMotion[slot];
  FighterStats& s = fighterStats[slot];
  m.x = m.homeX;
  m.y = m.homeY;
  s.acting = 0;
  s.ready = 0;
  s.gauge = 0;
  DropCommand(slot);
  m.state = 0;
  // An effect loaded for the dropped action goes with it, so that the next
  // fighter's hit does not play it.
  if (effectOwner == slot && effectPhase == kEffectWaiting) {
    FreeEffect();
    effectPhase = kEffectNone;
    noApproachEffect = 0;
  }
}

void EndAction(u32 slot) {
  FighterMotion& m = fighterMotion[slot];
  FighterStats& s = fighterStats[slot];
  // A nonzero battleExtra other than 255 counts the automatic actions left. When it reaches 0 the
  // battle ends at once, and this action's cost and reset are skipped.
  if (battleExtra != 0 && battleExtra != 255) {
    --battleExtra;
    if (battleExtra == 0) {
      automaticBattleOver = true;
      return;
    }
  }
  s.ready = 0;
  s.gauge = 0;
  for (FighterStats& f : fighterStats) f.acting = 0;
  m.state = 0;
  CharacterRecord& c = characters[s.charIndex];
  // Commands 0 and 1 use up one of the item m.choice in the first matching slot. A count that
  // reaches 0 empties the slot and unequips the item.
  if (m.command <= 1) {
    for (u32 i = 0; i < kItemSlots; ++i) {
      if (c.itemIds[i] != m.choice) continue;
      if (c.itemCounts[i] != 0) --c.itemCounts[i];
      if (c.itemCounts[i] == 0) {
        c.itemIds[i] = 0;
        for (u16& e : c.equipment)
          if (e == m.choice) e = 0;
      }
      break;
    }
  } else if (m.command <= 6) {
    // The cost was payable when the move was chosen; an object since may
    // have lowered ie below it, and ie does not go below 0.
    s.ie = Sub0(s.ie, MoveRecord(m.choice).cost);
    hand[m.command - 2] = {DrawCard(), 30, 0};
  }
  m.command = 0;
  m.choice = 255;
  m.target = 255;
  m.x = m.homeX;
  m.y = m.homeY;
  // Each side has its own settle counter, restarted at 80.
  settleCounters[IsParty(slot) ? 0 : 1] = 80;
  noApproachEffect = 0;
  // An effect its hits never started (its target had fallen) goes too.
  if (effectOwner == slot && effectPhase == kEffectWaiting) {
    FreeEffect();
    effectPhase = kEffectNone;
  }
}

void FighterStep(u32 slot) {
  if (slot >= kFighterSlots) return;
  FighterMotion& m = fighterMotion[slot];
  if (m.x == kNoPosition) return;
  const bool party = IsParty(slot);
  const u8 state0 = m.state;
  // A pose out of range falls back to standing. The frame is clamped into the pose's range, and a
  // range with last below first counts as its first frame.
  if (m.pose >= kPoseCount) m.pose = 0;
  const PoseRange range = m.poseRanges[m.pose];
  m.frame = std::clamp(m.frame, range.first, std::max(range.first, range.last));

  // Drawing, afterimages and the fade-out of a beaten fighter.
  u32 level = 0;
  if (m.dying > 0) level = m.dying + kDrawAddLevelBase;
  // A beaten fighter draws at an add level above kDrawAddLevelBase that falls with dying. Draw
  // requests are made only in the frame's last step.
  if (stepsLeft == 0) AddFighterDrawRequests(slot, level);
  if (battleParams[5] != 0) {
    const ByteSpan picture = FrameAt(SideOf(slot), m.frameTable, m.frame).first;
    // The afterimage key holds the low 24 bits of x with the slot in the top byte.
    if (!picture.empty()) AddAfterimage((m.x & 0xFFFFFF) | slot << 24, m.y - 1, picture);
  }
  if (m.dying > 0) {
    --m.dying;
    if (m.dying == 0) {
      // The battle is lost only when no party fighter is left on the field.
      m.x = kNoPosition;
      return;
    }
  }
  if (m.flash != 0) --m.flash;

  // A target beaten before the action began: the command is dropped.
  if (state0 < 2 && m.target != 255 && m.target < kFighterSlots && fighterStats[m.target].hp == 0) DropAction(slot);

  ++m.tick;
  // The frame advances when tick passes holdSteps: every step with 0, every second step with 1.
  const bool advance = m.tick > m.holdSteps;
  const bool effectHolds = effectPhase >= 2 && effectPhase <= 4 && effectOwner == slot;
  if (advance && !effectHolds) {
    m.tick = 0;
    u32 frame = m.frame + 1u;
    // Hit frames are stored as u8, so no frame above 255 can hit.
    if (state0 == 2 && frame <= 255) {
      const PoseInfo& pose = m.poses[m.attackPose < kPoseCount ? m.attackPose : 0];
      const bool hitFrame = std::any_of(pose.hitFrames.begin(), pose.hitFrames.end(),
                                        [frame](u8 f) { return f != 0 && f == frame; });
      if (hitFrame && Hit(slot)) return;
    }
    // Past the pose's last frame, an attack ends through EndAction and the fighter returns to the
    // standing pose. Party fighters then advance every step and opponents every second step.
    if (frame > m.poseRanges[m.pose].last) {
      m.holdSteps = party ? 0 : 1;
      if (state0 == 2) {
        EndAction(slot);
        // When the automatic battle has just ended, the step stops here and leaves the pose as it
        // is.
        if (automaticBattleOver) return;
      }
      m.pose = 0;
      frame = m.poseRanges[0].first;
    }
    m.frame = static_cast<u8>(frame);
  }
  if (state0 == 1) Approach(slot);
}

}  // namespace velqara
