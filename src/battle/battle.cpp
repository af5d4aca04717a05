/*
 * Runs one battle frame at a time over shared fighter state (fighterStats, fighterMotion,
 * selectedSlot, the hand and the list flags). RunBattleFrame skips calls less than kMinFrameMs
 * apart. Otherwise it steps every fighter speedSteps + 1 times, draws the field, views and panel,
 * and gives each slot its turn in kTurnOrder. It then handles a results or defeat outcome, or else
 * mouse input and the developer keys. Every way out goes through EndBattle, which releases the
 * battle and clears inBattle, so callers stop calling once inBattle is 0.
 */
#include "battle/battle.h"

#include <algorithm>

#include "battle/battle_actions.h"
#include "battle/battle_effects.h"
#include "battle/battle_field.h"
#include "battle/battle_panel.h"
#include "battle/battle_results.h"
#include "battle/battle_setup.h"
#include "core/clock.h"
#include "core/random.h"
#include "game/display_handles.h"
#include "game/game_state.h"
#include "game/input.h"
#include "gfx/panels.h"
#include "gfx/text.h"
#include "ui/data/tables.h"
#include "world/characters.h"

namespace velqara {

// Index into kTurnOrder during DispatchTurns; 0 after a full pass, and left at the failing index
// when a turn returns nonzero.
u8 turnIndex = 0;

namespace {

constexpr u32 kEscKey = 1, kEnterKey = 28, kSpaceKey = 57, kF1Key = 59, kF7Key = 65, kF9Key = 67;
constexpr u32 kMinFrameMs = 43;
constexpr i32 kPitch = static_cast<i32>(kPageWidth);
// Party and opponents alternate: slot 0, then opponent 2, then party slot 1, then opponent 3.
constexpr u32 kTurnOrder[4] = {0, 2, 1, 3};

bool Idle(u32 slot) { return fighterMotion[slot].state == 0; }
bool AnyActing() {
  return std::any_of(fighterStats.begin(), fighterStats.end(), [](const FighterStats& f) { return f.acting != 0; });
}
bool Standing(u32 slot) { return OnField(slot) && fighterStats[slot].hp > 0 && fighterMotion[slot].dying == 0; }

// The selection moves to the partner while the selected fighter is busy.
void FollowSelection() {
  // Only the low bit is used, so the selection always names party slot 0 or 1.
  const u32 s = selectedSlot & 1, other = s ^ 1;
  if (Idle(s)) return;
  if (OnField(other) && Idle(other)) selectedSlot = static_cast<u8>(other);
}

void CloseLists() {
  itemListOpen = 0;
  moveListKey = 0;
}

// The record's modifiers decide which side an object is aimed at.
void AimObject(const ObjectEntry& o) {
  const std::array<u8, 8> mods = ObjectModifiers(o);
  // Each modifier below 100 sets side 2 and each above 100 sets side 0, so the last differing
  // modifier wins; power or any bytes21 byte then forces side 2.
  for (u8 v : mods) {
    if (v < 100) targetSide = 2;
    if (v > 100) targetSide = 0;
  }
  if (o.power != 0 || o.bytes21[0] != 0 || o.bytes21[1] != 0 || o.bytes21[2] != 0) targetSide = 2;
}

void ChooseRow(u32 id) {
  chosenEntry = id;
  chosenX = std::min<u32>(mouseX, 350);
  chosenY = std::min<u32>(mouseY, 410);
}

// The escape button: true when the battle is left.
bool TryEscape() {
  // Without bit 0x80, the press only ORs 40 into the low seven bits that DrawEscapeMessage counts
  // down, showing the message.
  if ((escapeState & 0x80) == 0) {
    escapeState |= 40;
    return false;
  }
  const u32 s = selectedSlot & 1;
  FighterStats& f = fighterStats[s];
  if (f.ready == 0) return false;
  // An escape roll happens only when the fighter is idle; a failed roll empties its ready flag and
  // gauge.
  if (Idle(s)) {
    if (NextRandom() < 3277) return true;
    f.ready = 0;
    f.gauge = 0;
  }
  escapeState |= 40;
  return false;
}

// The party's hp, ie and two affinities go back to their characters.
void WriteBackParty() {
  for (u32 s = 0; s < 2; ++s) {
    if (battleParams[s] == kNoCharacter) continue;
    const FighterStats& f = fighterStats[s];
    PersonRecord& p = characters[f.charIndex].profile;
    // Values above their maximums are cut to the maximum before they narrow to u16.
    p.hp = static_cast<u16>(std::min(f.hp, f.maxHp));
    p.ie = static_cast<u16>(std::min(f.ie, f.maxIe));
    p.affinity1 = f.affinity1;
    p.affinity4 = f.affinity4;
  }
}

enum class Ending { Results, Defeat, Escape, Automatic, Developer };

void EndBattle(Ending how) {
  // Every ending except Automatic zeroes the pixel position of the character in battleParams[2],
  // if that is a valid slot.
  if (how == Ending::Results || how == Ending::Defeat || how == Ending::Escape || how == Ending::Developer) {
    const u8 first = battleParams[2];
    if (first < kCharacterSlots) {
      characters[first].pixelY = 0;
      characters[first].pixelX = 0;
    }
  }
  if (how == Ending::Escape) WriteBackParty();
  if (how == Ending::Defeat) gameOver = 1;
  ReleaseBattle();
  DrawIntoPage();
  inBattle = 0;
}

// A ready party fighter with a complete command starts its action.
i8 PlayerTurn(u32 s) {
  FighterStats& f = fighterStats[s];
  FighterMotion& m = fighterMotion[s];
  // Only one fighter acts at a time; any acting fighter holds every other turn back.
  if (f.hp == 0 || f.ready == 0 || f.acting != 0 || m.dying != 0 || AnyActing()) return 0;
  // A command without a chosen target waits.
  if (m.target == 255) return 0;
  if (m.target >= kFighterSlots || !Standing(m.target)) {
    // The other fighter of the target's side, if one stands; else the
    // command is dropped.
    const u32 other = m.target < kFighterSlots ? m.target ^ 1 : kFighterSlots;
    if (other < kFighterSlots && Standing(other)) {
      m.target = static_cast<u8>(other);
    } else {
      DropCommand(s);
    }
    return 0;
  }
  f.acting = 1;
  m.state = 1;
  // A target in slot 0 or 1 starts at state 2 on its attack pose's first frame; an out-of-range
  // pose falls back to 0.
  if (m.target < 2) {
    m.state = 2;
    m.holdSteps = 1;
    m.pose = m.attackPose < kPoseCount ? m.attackPose : 0;
    m.frame = m.poseRanges[m.pose].first;
  }
  m.effectNumber = m.command == 1 ? ObjectRecord(m.choice).effect : MoveRecord(m.choice).effect;
  noApproachEffect = 0;
  // A failed effect load returns -1, which RunBattleFrame turns into an Automatic ending.
  if (m.effectNumber != 0 && !LoadEffect(m.effectNumber, s)) return -1;
  const u32 n = HitFrameCount(s);
  if (n > 0 && m.command >= 2 && m.command <= 6) {
    const u32 damage = CardAttackDamage(s, m.target, hand[m.command - 2].card, DominantElement(m.target),
                                        MoveRecord(m.choice).power);
    // Damage is split over the hit frames, at least 1 each: 10 over 3 frames gives 3, 2 over 5
    // gives 1.
    m.hitDamage = std::max<u32>(damage / n, 1);
  }
  return 0;
}

// Opponents, and the party in an automatic battle, act by chance.
i8 AutomaticTurn(u32 s) {
  FighterStats& f = fighterStats[s];
  FighterMotion& m = fighterMotion[s];
  // A fighter at 0 hp starts its 63-step dying countdown once; later turns only return.
  if (f.hp == 0) {
    if (OnField(s) && m.dying == 0) {
      m.dying = 63;
      m.flash = 0;
    }
    return 0;
  }
  if (f.ready == 0 || AnyActing()) return 0;
  // Party fighters aim at an opponent, opponents at the party: NextRandom 20000 gives 20000 /
  // 16384 = 1, so slot 0 aims at slot 3.
  const u32 t = NextRandom() / 16384 + (s < 2 ? 2 : 0);
  if (!Standing(t)) return 0;
  m.target = static_cast<u8>(t);
  u32 effect = 0, cardValue = 0, power = 0;
  if (s < 2) {
    // The party in an automatic battle picks a hand-card command, 2 upward.
    m.command = static_cast<u8>(2 + NextRandom() / 6554);
    m.choice = 0;
  } else {
    const PersonAttack& attack = characters[f.charIndex].profile.attacks[NextRandom() / 16384];
    effect = attack.effect;
    cardValue = attack.cardValue;
    power = attack.power;
  }
  m.attackPose = ChooseAttackPose(s);
  f.acting = 1;
  m.state = 1;
  m.effectNumber = static_cast<u8>(effect);
  noApproachEffect = 0;
  if (effect != 0 && !LoadEffect(effect, s)) return -1;
  const u32 n = HitFrameCount(s);
  if (s >= 2 && n > 0) {
    // The card packs the fighter's dominant element in the low four bits and the attack's card
    // value above them.
    const u8 card = static_cast<u8>((DominantElement(s) & 15) | (cardValue << 4));
    m.hitDamage = std::max<u32>(OpponentAttackDamage(s, t, card, DominantElement(t), power) / n, 1);
  }
  return 0;
}

i8 DispatchTurns() {
  for (turnIndex = 0; turnIndex < 4; ++turnIndex) {
    const u32 s = kTurnOrder[turnIndex];
    // Party slots take commands from the player unless battleExtra is set.
    const i8 answer = s < 2 && battleExtra == 0 ? PlayerTurn(s) : AutomaticTurn(s);
    if (answer != 0) return answer;
  }
  turnIndex = 0;
  return 0;
}

void LeftClick() {
  // Each left press is handled once: the flag is cleared before acting.
  if (leftDown == 0 || hoverId == 0) return;
  leftDown = 0;
  const u32 id = hoverId;
  const u32 s = selectedSlot & 1;
  FighterMotion& m = fighterMotion[s];
  if (id == 10 || id == 11) {
    // The fighter changes only while no object or move list is open.
    if (id - 10 != s && itemListOpen == 0 && moveListKey == 0) {
      selectedSlot = static_cast<u8>(id - 10);
      CloseLists();
    }
  } else if (id >= 1 && id <= kHandSize) {
    HandCard& card = hand[id - 1];
    if (m.command == 0 && card.inUse == 0) {
      card.inUse = 1;
      itemListOpen = 0;
      moveListKey = kMoveListBase + card.card;
      m.command = static_cast<u8>(2 + id - 1);
    }
  } else if (id == kHoverObjectButton) {
    if (m.command == 0) {
      itemListOpen = 1;
      moveListKey = 0;
      m.command = 1;
    }
  } else if (id == kHoverEscapeButton) {
    if (TryEscape()) EndBattle(Ending::Escape);
  } else if (id >= kHoverObjectRow && id < kHoverObjectRow + 5) {
    if (hoverObject != kNoHoverObject) {
      ChooseRow(id);
      m.choice = hoverObject;
      AimObject(ObjectRecord(hoverObject));
    }
  } else if (id >= kHoverMoveRow && id < kHoverMoveRow + 10) {
    if (MoveRecord(hoverMove).cost <= fighterStats[s].ie) {
      ChooseRow(id);
      targetSide = 2;
      m.choice = hoverMove;
    }
  } else if (id >= kHoverTarget && id < kHoverTarget + kFighterSlots) {
    // A target is taken only while the fighter is idle; the selection then returns to slot 0.
    if (m.state == 0) {
      m.speed = 1;
      m.target = static_cast<u8>(id - kHoverTarget);
      m.attackPose = ChooseAttackPose(s);
      CloseLists();
      chosenEntry = 0;
      selectedSlot = 0;
    }
  }
}

void RightClick() {
  if (rightDown == 0) return;
  rightDown = 0;
  // The first right click only cancels a chosen row; the next closes the lists and drops an idle
  // fighter's command.
  if (chosenEntry != 0) {
    chosenEntry = 0;
    return;
  }
  CloseLists();
  const u32 s = selectedSlot & 1;
  if (fighterStats[s].acting == 0 && Idle(s)) DropCommand(s);
}

void DrawEscapeMessage() {
  if ((escapeState & 0x7F) == 0) return;
  // Counts the low seven bits down by one per frame, keeping bit 0x80.
  escapeState = static_cast<u8>((escapeState & 0x80) | ((escapeState & 0x7F) - 1));
  u16* const screen = ScreenWindow();
  if (!screen) return;
  DrawPanelShadowed(240, 107, 160, 40, screen, kPitch, 40, 20, 15, 1);
  DrawTextGradient(276, 120, "\xB0\x6B \xB6\x5D \xA5\xA2 \xB1\xD1", screen, kPitch, 0xFFFFFF, 0x907000);
}

// The defeat message until it is confirmed.
bool ShowDefeat() {
  if (u16* const screen = ScreenWindow()) {
    DrawPanelShadowed(160, 100, 320, 55, screen, kPitch, 63, 10, 10, 1);
    DrawTextGradient(252, 120, "\xA7\xDA \xA4\xE8 \xA5\xFE \xC5\xE9 \xB0\x7D \xA4\x60", screen, kPitch, 0xFFFFFF,
                     0x900000);
  }
  // Confirmed by Esc or the left button; both are cleared so the press is not read again.
  if (keyDown[kEscKey] == 0 && leftDown == 0) return false;
  keyDown[kEscKey] = 0;
  leftDown = 0;
  return true;
}

// The developer's keys; the flags latch until a combination reads them.
void DeveloperKeys() {
  // Key flags are cleared only when a whole combination matches, so keys pressed apart can
  // complete it later.
  if (keyDown[kSpaceKey] != 0 && keyDown[kF7Key] != 0) {
    keyDown[kSpaceKey] = keyDown[kF7Key] = 0;
    for (u32 s = 0; s < 2; ++s) {
      FighterStats& f = fighterStats[s];
      f.hp = f.maxHp = f.ie = f.maxIe = 20000;
    }
  } else if (keyDown[kSpaceKey] != 0 && keyDown[kEnterKey] != 0) {
    keyDown[kSpaceKey] = keyDown[kEnterKey] = 0;
    // Cycles 0, 1, 2; while nonzero, each frame refills party ie to 10000.
    superMan = static_cast<u8>((superMan + 1) % 3);
  } else if (keyDown[kSpaceKey] != 0 && keyDown[kF1Key] != 0 && keyDown[kF9Key] != 0) {
    keyDown[kSpaceKey] = keyDown[kF1Key] = keyDown[kF9Key] = 0;
    for (u32 s = 0; s < 2; ++s) {
      if (battleParams[s] == kNoCharacter) continue;
      CharacterRecord& c = characters[fighterStats[s].charIndex];
      for (u32 k = 0; k < 50 && k < kSkillSlots; ++k) c.skills[k] = static_cast<u16>(k + 1);
    }
  }
}

}  // namespace

int SetUpBattle(const std::array<u8, 4>& args, u8 extra, u8 closeUp) {
  const i8 answer = BattleSetup(args[0], args[1], args[2], args[3], extra, closeUp);
  // Any answer other than kBattleReady leaves the battle off.
  if (answer != kBattleReady) inBattle = 0;
  return answer;
}

i8 RunBattleFrame() {
  if (battleField.empty()) {
    inBattle = 0;
    return 0;
  }
  const u32 now = TimeGetTime();
  // A clock that went backwards restarts the interval instead of stalling it through unsigned
  // wraparound.
  if (now < battleClock) battleClock = now;
  if (now - battleClock < kMinFrameMs) return 0;
  battleClock = now;
  if (superMan != 0)
    for (u32 s = 0; s < 2; ++s) fighterStats[s].ie = 10000;

  // The field: background, fighters, afterimages and sparks through the
  // draw list, the effect, the marks, the overlay.
  hoverId = 0;
  DrawIntoField();
  ClearDrawList();
  CopyBackgroundToField();
  automaticBattleOver = false;
  // speedSteps 0 gives one pass over the fighters, 2 gives three.
  stepsLeft = static_cast<u8>(speedSteps + 1);
  do {
    --stepsLeft;
    for (u32 slot = 0; slot < kFighterSlots; ++slot) {
      FighterStep(slot);
      // An automatic battle can end inside a step; nothing after it is drawn that frame.
      if (automaticBattleOver) {
        EndBattle(Ending::Automatic);
        return 0;
      }
    }
  } while (stepsLeft != 0);
  FollowSelection();
  UpdateAfterimages();
  // Sparks advance as many times as the fighters stepped, the last call told so.
  for (u32 step = speedSteps + 1u; step > 0; --step) UpdateSparks(step == 1);
  DrawDrawList();
  PlayEffectFrame();
  DrawMarks();
  DrawForegroundOverlay();

  // The views, then the panel over their lower rows.
  DrawIntoPage();
  ShowViews();
  DrawCommandPanel(now);
  CountShakeDown();

  if (DispatchTurns() != 0) {
    // No memory for an effect animation: the battle cannot go on.
    EndBattle(Ending::Automatic);
    return -1;
  }
  // Results and defeat screens replace input handling until they are confirmed.
  if (outcome == 0x0F) {
    if (ShowResults(now)) EndBattle(Ending::Results);
    return 0;
  }
  if (outcome == 0xF0) {
    if (ShowDefeat()) EndBattle(Ending::Defeat);
    return 0;
  }
  DrawEscapeMessage();
  if (battleExtra == 0) {
    LeftClick();
    // The left click may have ended the battle through escape; the right click is then skipped.
    if (!inBattle) return 0;
    RightClick();
  }
  DeveloperKeys();
  // Esc with F9 leaves the battle at once.
  if (keyDown[kEscKey] != 0 && keyDown[kF9Key] != 0) {
    keyDown[kEscKey] = keyDown[kF9Key] = 0;
    EndBattle(Ending::Developer);
  }
  return 0;
}

}  // namespace velqara
