#include "battle/battle.h"

#include <algorithm>

#include "battle/battle_actions.h"
#include "battle/battle_field.h"
#include "battle/battle_panel.h"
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

namespace {

constexpr u32 kEscKey = 1;
constexpr u32 kMinFrameMs = 43;

bool OnField(u32 slot) { return fighterMotion[slot].x != kNoPosition; }
bool Idle(u32 slot) { return fighterMotion[slot].state == 0; }

// The selection moves to the partner while the selected fighter is busy.
void FollowSelection() {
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
  const u8 mods[8] = {o.mod1, o.mod4, o.modHp, o.modIe, o.modStrike, o.modGuard, o.modAgility, o.modTime};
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

// The escape button: leaves when escape is allowed and the roll succeeds.
// Answers whether the battle ends.
bool TryEscape() {
  if ((escapeState & 0x80) == 0) {
    escapeState |= 40;
    return false;
  }
  const u32 s = selectedSlot & 1;
  FighterStats& f = fighterStats[s];
  if (f.ready == 0) return false;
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
    p.hp = static_cast<u16>(std::min(f.hp, f.maxHp));
    p.ie = static_cast<u16>(std::min(f.ie, f.maxIe));
    p.affinity1 = f.affinity1;
    p.affinity4 = f.affinity4;
  }
}

void EndBattle(bool removeOpponent) {
  if (removeOpponent && battleParams[2] != kNoCharacter) {
    characters[battleParams[2]].pixelY = 0;
    characters[battleParams[2]].pixelX = 0;
  }
  ReleaseBattle();
  DrawIntoPage();
  inBattle = 0;
}

void LeftClick() {
  if (leftDown == 0 || hoverId == 0) return;
  leftDown = 0;
  const u32 id = hoverId;
  const u32 s = selectedSlot & 1;
  FighterMotion& m = fighterMotion[s];
  if (id == 10 || id == 11) {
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
    if (TryEscape()) {
      WriteBackParty();
      EndBattle(true);
    }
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
  escapeState = static_cast<u8>((escapeState & 0x80) | ((escapeState & 0x7F) - 1));
  u16* const screen = ScreenWindow();
  if (!screen) return;
  DrawPanelShadowed(240, 107, 160, 40, screen, static_cast<i32>(kPageWidth), 40, 20, 15, 1);
  DrawTextGradient(276, 120, "\xB0\x6B \xB6\x5D \xA5\xA2 \xB1\xD1", screen, static_cast<i32>(kPageWidth), 0xFFFFFF,
                   0x907000);
}

}  // namespace

int SetUpBattle(const std::array<u8, 4>& args, u8 extra, u8 closeUp) {
  const i8 answer = BattleSetup(args[0], args[1], args[2], args[3], extra, closeUp);
  if (answer != kBattleReady) inBattle = 0;
  return answer;
}

i8 RunBattleFrame() {
  if (battleField.empty()) {
    inBattle = 0;
    return 0;
  }
  const u32 now = TimeGetTime();
  if (now < battleClock) battleClock = now;
  if (now - battleClock < kMinFrameMs) return 0;
  battleClock = now;

  // The field: background, fighters through the draw list, overlay.
  hoverId = 0;
  DrawIntoField();
  ClearDrawList();
  CopyBackgroundToField();
  stepsLeft = static_cast<u8>(speedSteps + 1);
  do {
    --stepsLeft;
    for (u32 slot = 0; slot < kFighterSlots; ++slot) FighterStep(slot);
  } while (stepsLeft != 0);
  FollowSelection();
  DrawDrawList();
  DrawForegroundOverlay();

  // The views, then the panel over their lower rows.
  DrawIntoPage();
  ShowViews();
  DrawCommandPanel(now);
  CountShakeDown();
  DrawEscapeMessage();

  if (battleExtra == 0) {
    LeftClick();
    if (!inBattle) return 0;
    RightClick();
  }
  // Until turns are fought, Esc leaves the battle back to the world.
  if (keyDown[kEscKey] != 0) {
    keyDown[kEscKey] = 0;
    EndBattle(false);
  }
  return 0;
}

}  // namespace velqara
