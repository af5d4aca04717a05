/*
 * Defines the shared game globals with their start values; ResetGameState writes those same values
 * back.
 */
#include "game/game_state.h"

namespace velqara {

i32 fadeLevel = 0;
i32 loadProgress = 6;
u32 newGameFlag = 1;
i32 loadSlot = -1;
u32 gameInitialised = 0;
u32 inBattle = 0;
u32 gameOver = 0;
u8 settingsChosen = 0;
std::array<u8, 4> battleArgs{};
u8 battleExtra = 0;
u8 battleFlag = 0;
u16 targetMap = 0;
u8 targetEntry = 0;
u32 mapChangePending = 0;
u32 eventMessagePending = 0;
u8 currentEventType = 0;
u32 drawWorld = 1;
u32 showMapLabel = 1;
u8 musicId = 0;
u32 worldCursorOn = 0;
std::string eventMessageText;
u32 eventMessageTick = 0;
u8 newGameChoice = 0;
u32 scriptRunning = 0;
u32 scriptNumber = 0;
u32 touchBattlesHeld = 0;

// Must list every global defined above; one left out would keep its value from one test to the
// next.
void ResetGameState() {
  settingsChosen = 0;
  fadeLevel = 0;
  loadProgress = 6;
  newGameFlag = 1;
  loadSlot = -1;
  gameInitialised = 0;
  inBattle = 0;
  gameOver = 0;
  // Zeroes all four bytes.
  battleArgs = {};
  battleExtra = 0;
  battleFlag = 0;
  targetMap = 0;
  targetEntry = 0;
  mapChangePending = 0;
  eventMessagePending = 0;
  currentEventType = 0;
  drawWorld = 1;
  showMapLabel = 1;
  musicId = 0;
  worldCursorOn = 0;
  eventMessageText.clear();
  eventMessageTick = 0;
  newGameChoice = 0;
  scriptRunning = 0;
  scriptNumber = 0;
  touchBattlesHeld = 0;
}

}  // namespace velqara
