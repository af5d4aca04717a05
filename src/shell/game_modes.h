#pragma once
// The game modes: each is one frame callback (declared in game/modes.h), and
// a mode hands over by installing another. What else the shell's modes offer.
#include <array>
#include <optional>
#include <string>

#include "core/types.h"
#include "game/modes.h"

namespace velqara {

// Advances the loading bar to `target`, drawing and presenting a frame for
// every 2 pixels it grows; with `enabled` 0 it does nothing.
void LoadingBarTo(u32 enabled, i32 x, i32 y, i32 target, i32 height);
void ReturnToTitle();
void StartEnding();

// The event-message dispatcher of the world frame's step 18.
void DispatchEventMessage();
// The text shown for an event type (Big5), and for how long; none for a
// type without an entry.
// The loading bar's text, in Big5: 載入資料中....
extern const char kLoadingText[];

struct EventMessage {
  std::string text;
  u32 durationMs = 0;
};
std::optional<EventMessage> EventMessageFor(u8 eventType, const std::string& storedText);

// Makes the next GameStart of a new game begin on map `map` at entry
// `entry` with the party there, instead of the opening.
void SetStartMap(u16 map, u8 entry);
// With a start map: party slot 1..4 travels with the leader from the start.
void SetStartCompanion(i32 slot);
// With a start map: the story script started once the game has started.
void SetStartScript(u32 number);
// A run that starts on a map may start a battle there (the six parameters).
void SetStartBattle(const std::array<u8, 6>& params);

// The mode names headless runs report.
void RegisterGameModeNames();

// Tests: a presenting hook in place of the screen's (the loading bar and the
// fade-in present between their steps).
void SetPresentHook(void (*present)());
// Tests: no start map, no present hook.
void ResetGameModes();

}  // namespace velqara
