#pragma once
// The globals the game modes share (all zero at start unless noted).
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
extern std::array<u8, 4> battleArgs;
extern u8 battleExtra;
extern u8 battleFlag;
extern u16 targetMap;
extern u8 targetEntry;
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

// Puts every one of them back to its start value (tests).
void ResetGameState();

}  // namespace velqara
