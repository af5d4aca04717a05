/*
 * Settles a won battle. BookRewards runs once, giving experience to each standing party fighter's
 * character, their money to character 0 and the drops to the bag of party slot 0's character.
 * ShowResults runs every frame, calling GainLevel for each standing fighter so that each gains at
 * most one level per frame, and answers true once Esc or the left button is pressed. When no level
 * is gained, GainLevel writes the fighter's hp, ie and affinities back to the character.
 */
#include "battle/battle_results.h"

#include <algorithm>
#include <cstring>

#include "battle/battle_setup.h"
#include "game/display_handles.h"
#include "game/input.h"
#include "gfx/panels.h"
#include "gfx/text.h"
#include "ui/data/tables.h"
#include "world/characters.h"

namespace velqara {

namespace {

constexpr i32 kPitch = static_cast<i32>(kPageWidth);
// Scan codes indexing keyDown for Shift, F9 and Esc.
constexpr u32 kShiftKey = 42, kF9Key = 67, kEscKey = 1;

// Standing at the end: on the field with hp left.
bool Standing(u32 slot) { return OnField(slot) && fighterStats[slot].hp > 0; }
// Saturating add: 0xFFFFFFF0 + 0x20 stays at 0xFFFFFFFF.
u32 SatAdd(u32 a, u32 b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

}  // namespace

void BookRewards() {
  for (u32 s = 0; s < 2; ++s) {
    if (!Standing(s)) continue;
    const FighterStats& f = fighterStats[s];
    PersonRecord& c = characters[f.charIndex].profile;
    c.exp = SatAdd(c.exp, f.expGained);
    characters[0].profile.money = SatAdd(characters[0].profile.money, f.moneyGained);
  }
  for (u8 drop : drops)
    if (drop != 0) AddDroppedObject(fighterStats[0].charIndex, drop);
}

void AddDroppedObject(u32 character, u16 object) {
  // The index is wrapped into the character table; the first loop looks for the object already
  // held, the second for an empty entry.
  CharacterRecord& c = characters[character % kCharacterSlots];
  for (u32 i = 0; i < kItemSlots; ++i) {
    if (c.itemIds[i] != object) continue;
    // One more, up to 100; a larger count is never lowered.
    if (c.itemCounts[i] < 100) ++c.itemCounts[i];
    return;
  }
  for (u32 i = 0; i < kItemSlots; ++i) {
    if (c.itemIds[i] != 0) continue;
    c.itemIds[i] = object;
    c.itemCounts[i] = 1;
    return;
  }
}

bool GainLevel(u32 slot, bool developerKey) {
  FighterStats& f = fighterStats[slot];
  PersonRecord& c = characters[f.charIndex].profile;
  const u32 t = c.expNext;
  // Shift+F9 forces a level by setting experience just past the threshold, except at the largest
  // threshold.
  if (developerKey && t < 0xFFFFFFFFu) c.exp = t + 1;
  if (c.exp <= t) {
    f.hp = std::min(f.hp, f.maxHp);
    f.ie = std::min(f.ie, f.maxIe);
    c.hp = static_cast<u16>(f.hp);
    c.ie = static_cast<u16>(f.ie);
    c.affinity1 = f.affinity1;
    c.affinity4 = f.affinity4;
    return false;
  }
  // Excess experience carries over to the next level.
  c.exp -= t;
  // The threshold always grows, so levels cannot come without end.
  c.expNext = std::max<u32>(static_cast<u32>(std::min<u64>(static_cast<u64>(t) * 109 / 100, 0xFFFFFFFFu)), t == 0xFFFFFFFFu ? t : t + 1);
  c.level = static_cast<u16>(c.level + 1);
  // 255 marks the level-up for the results screen.
  f.level = 255;
  const u32 maxHp = std::min<u32>(c.maxHp * 105u / 100, 9999);
  f.hp = f.maxHp = maxHp;
  c.hp = c.maxHp = static_cast<u16>(maxHp);
  const u32 maxIe = std::min<u32>(c.maxIe * 105u / 100, 9999);
  f.ie = f.maxIe = maxIe;
  c.ie = c.maxIe = static_cast<u16>(maxIe);
  const u32 level = c.level;
  // Strike is (level * 4 + 100)% of a tenth of maxHp + maxIe: level 10 with 500 and 300 gives 140
  // * 80 / 100 = 112.
  c.strike = static_cast<u16>((level * 4 + 100) * ((maxHp + maxIe) / 10) / 100);
  c.agility = static_cast<u16>(std::min<u32>(c.agility * 105u / 100, 999));
  c.guard = static_cast<u16>((level * 4 + 100) * ((maxHp * 40 / 100 + c.agility * 60u / 100 + maxIe * 40 / 100) >> 3) / 100);
  c.affinity1 = f.affinity1;
  c.affinity4 = f.affinity4;
  // A smaller gaugeBase gives a smaller gaugeFull in manual battles, so the gauge fills sooner; it
  // never goes below 1.
  c.gaugeBase = static_cast<u16>(std::max<u32>(c.gaugeBase * 1000u / 1017, 1));
  return true;
}

bool ShowResults(u32 now) {
  u16* const screen = ScreenWindow();
  if (screen) {
    DrawPanelShadowed(160, 100, 320, 240, screen, kPitch, 63, 53, 43, 0);
    DrawTextGradient(276, 120, "\xBE\xD4 \xB0\xAB \xB5\xB2 \xA7\xF4", screen, kPitch, 0xFFFFFF, 0x000090);
    DrawLineSolid(163, 150, 474, 150, 0x900000, screen, kPitch);
    DrawLineSolid(163, 152, 474, 152, 0xFF0000, screen, kPitch);
    DrawLineSolid(163, 154, 474, 154, 0x900000, screen, kPitch);
  }
  bool developerKey = false;
  // The Shift+F9 pair is consumed, so it forces one level per press.
  if (keyDown[kShiftKey] != 0 && keyDown[kF9Key] != 0) {
    keyDown[kShiftKey] = keyDown[kF9Key] = 0;
    developerKey = true;
  }
  i32 y = 162;
  for (u32 s = 0; s < 2; ++s) {
    if (!Standing(s)) continue;
    // Runs whether or not a screen exists, so levels keep coming one per frame while the screen
    // stays open.
    GainLevel(s, developerKey);
    const FighterStats& f = fighterStats[s];
    if (screen) {
      char name[21] = {};
      std::memcpy(name, f.name.data(), 20);
      DrawTextGradient(170, y, name, screen, kPitch, 0xFFFFFF, 0x90FF20);
      // The 5-byte prefix ends in '+', and the gained experience is written after it.
      char text[32] = "\xB8\x67\xC5\xE7+";
      FormatLeftAligned(f.expGained, std::span<char>(text + 5, sizeof text - 5));
      DrawTextGradient(270, y, text, screen, kPitch, 0xB090FF, 0xFFFF20);
      if (f.level == 255 && (now & 511) < 350) {
        DrawTextGradient(280, y + 30, "\xB5\xA5\xAF\xC5\xA4\x57\xA4\xC9\xAC\xB0", screen, kPitch, 0xFFFF00, 0xFF9060);
        DrawNumber(370, y + 20, characters[f.charIndex].profile.level, screen, kPitch, 1, 0);
      }
    }
    y += 60;
  }
  y = 300;
  for (u8 drop : drops) {
    if (drop != 0 && screen) {
      DrawTextGradient(200, y, "\xB1\x6F\xA8\xEC", screen, kPitch, 0x00FF00, 0xFFFF80);
      char name[21] = {};
      std::memcpy(name, ObjectRecord(drop).name, 20);
      DrawTextGradient(240, y, name, screen, kPitch, 0x00FFFF, 0xFFFFFF);
    }
    // An empty drop still takes its 18-pixel row.
    y += 18;
  }
  if (keyDown[kEscKey] != 0 || leftDown != 0) {
    // The confirming input is consumed so it does not act again on the next screen.
    keyDown[kEscKey] = 0;
    leftDown = 0;
    return true;
  }
  return false;
}

}  // namespace velqara
