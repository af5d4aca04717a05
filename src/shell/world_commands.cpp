// The world's own keys and mouse commands: walk or run, the leader moved to
// the mouse, the cursor's shape over people and events, the main menu on a
// right click, and the developer's key that fires the event under the mouse.
#include "shell/world_commands.h"

#include "media/sound.h"
#include "game/game_state.h"
#include "game/input.h"
#include "world/world_cursor.h"
#include "ui/base/interface.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/movement.h"
#include "world/view.h"
#include "world/talk.h"
#include "world/world_seams.h"
#include "ui/game/game_forms.h"

namespace velqara {

namespace {

constexpr u8 kCtrl = 29;
constexpr u8 kF1 = 59;
constexpr u8 kShiftLeft = 42;
constexpr u8 kShiftRight = 54;
constexpr u8 kSix = 7;
constexpr u32 kMenuOpenSound = 8;

// The cursor shape an event type asks for; -1 leaves the shape as it is.
int ShapeForEventType(int type) {
  switch (type) {
    case 0: return 1;  // map exit
    case 4: return 4;  // talk point
    case 5: return 3;  // items or money
    case 6: return 6;  // item-use point
    default: return -1;
  }
}

void MoveLeaderToMouse() {
  CharacterRecord& leader = characters[leaderSlot];
  const u32 px = worldCursor.cursorMapX;
  const u32 py = worldCursor.cursorMapY;
  SetCharacterPixel(leaderSlot, px, py);
  leader.savedPixelX = px;
  leader.savedPixelY = py;
  FitView(leader.cellX, leader.cellY);
  if (currentMap) {
    viewX = currentMap->viewCellX;
    viewY = currentMap->viewCellY;
  }
  if (companionSlot >= 1 && companionSlot <= 4) SetCharacterPixel(static_cast<u32>(companionSlot), px, py);
  scrollX = 0;
  scrollY = 0;
}

void UpdateCursorShape() {
  WorldCursor& cur = worldCursor;
  hoverNpc = FindPersonAt(cur.cursorMapX, cur.cursorMapY);
  if (cur.cursorEvent >= 1 && cur.cursorEvent != cur.lastEvent) {
    cur.lastEvent = cur.cursorEvent;
    const u32 event = cur.cursorEvent - 1u;
    if (MapEventConditionsHold(event)) {
      const int shape = ShapeForEventType(MapEventType(event));
      if (shape >= 0) SetCursorShape(static_cast<u8>(shape));
    }
  }
  if (hoverNpc != -1 && hoverNpc != lastHoverNpc) {
    lastHoverNpc = hoverNpc;
    const u8 shape = characters[static_cast<u32>(hoverNpc)].profile.shapeId;
    SetCursorShape(shape >= 100 && shape <= 189 ? 5 : 2);
  } else if ((hoverNpc == -1 && lastHoverNpc != -1) || cur.lastEvent != cur.cursorEvent) {
    cur.lastEvent = cur.cursorEvent;
    lastHoverNpc = hoverNpc;
    SetCursorShape(0);
  }
}

}  // namespace

void WorldCommands() {
  if (keyDown[kShiftLeft] || keyDown[kShiftRight]) {
    moveMode = moveMode == 2 ? 1 : 2;
    keyDown[kShiftLeft] = 0;
    keyDown[kShiftRight] = 0;
  }
  if (keyDown[kCtrl] && keyDown[kF1]) {
    MoveLeaderToMouse();
    keyDown[kCtrl] = 0;
    keyDown[kF1] = 0;
  }
  if (mouseMoved) {
    UpdateCursorShape();
    mouseMoved = 0;
  }
  if (rightDown) {
    if (!scriptRunning && !talkActive && !inBattle) {
      OpenMainMenu();
      PlaySoundEffect(kMenuOpenSound);
    }
    rightDown = 0;
  }
}

void DeveloperKeys() {
  if (!keyDown[kCtrl] || !keyDown[kSix]) return;
  keyDown[kCtrl] = 0;
  keyDown[kSix] = 0;
  const u8 code = EventCodeAt(worldCursor.cursorCellX, worldCursor.cursorCellY);
  if (code == 0) return;
  ForceMapEvent(code - 1u);
}

}  // namespace velqara
