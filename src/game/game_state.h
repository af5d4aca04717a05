#pragma once
// The globals the game modes and the subsystems share (all zero at start
// unless noted). Everything here is plain state: any layer above may read and
// write it, and it names nothing above itself.
#include <array>
#include <string>

#include "core/types.h"

namespace velqara {

extern i32 fadeLevel;
extern i32 loadProgress;        // start value 6
extern u32 newGameFlag;         // start value 1
extern i32 loadSlot;            // start value -1
extern u32 gameInitialised;
extern u32 inBattle;
extern u32 gameOver;
// Set when the player leaves the settings form: the shell keeps the
// settings in the player's configuration and clears it.
extern u8 settingsChosen;
extern std::array<u8, 4> battleArgs;
extern u8 battleExtra;
extern u8 battleFlag;
extern u16 targetMap;
extern u8 targetEntry;
// Where a new game begins: the map, its entry point, and the story script
// that plays the opening.
inline constexpr u16 kNewGameMap = 110;
inline constexpr u8 kNewGameEntry = 10;
inline constexpr u32 kNewGameScript = 1;
extern u32 mapChangePending;
extern u32 eventMessagePending;
extern u8 currentEventType;
extern u32 drawWorld;           // start value 1
extern u32 showMapLabel;        // start value 1
extern u8 musicId;
extern u32 worldCursorOn;
// The message an event left for the dispatcher (Big5) and when it was set.
extern std::string eventMessageText;
extern u32 eventMessageTick;
// 1 when the player chose a new game at the title, 0 when load (read by the
// party set-up).
extern u8 newGameChoice;
// 1 while a story script runs.
extern u32 scriptRunning;
// The number of the story script last loaded (1 while the opening runs).
extern u32 scriptNumber;
// 1 after a battle's set-up failed: no touch battle starts until no hostile
// person is within touch range of the leader, so the player keeps control.
extern u32 touchBattlesHeld;

// Puts every one of them back to its start value (tests).
void ResetGameState();

}  // namespace velqara
