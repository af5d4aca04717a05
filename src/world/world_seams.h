#pragma once
// The world's steps as the game modes call them. Each is filled in by the
// world's subsystem that owns it as it arrives (characters, movement, events,
// talk, shop, effects, saves); until then it does nothing. What the world
// asks of the layers above it is in game/handoffs.h.
#include <array>
#include <optional>

#include "core/types.h"
#include "world/shop.h"

namespace velqara {

// Characters and movement (the party's steps live in world/characters).
void TakePartyOffMap();
void RecomputePartyPixels();
void PlaceCompanion();
bool CompanionSet();
void SetPartyWalkMode();
void ClearCompanion();
void KeepLeaderAtSavedPixel();
void RecomputeCompanionCell();
void ResetPartyPathsAndHomes();
void PlaceLeaderAtPixel(u32 px, u32 py);
// After a battle: the first enemy's defeat flag is set (and the automatic
// events requested) once that person is no longer on the map.
void SetDefeatFlagIfGone();

// Map people and talk triggers (from SetUpCharactersForMap): the people
// file's NPCs for slots characterCount..99, leaving characterCount at 100.
void LoadTalkTriggers(u32 mapNumber);
void LoadMapPeople(u32 mapNumber);

// Events and story flags.
void ClearStoryFlags();
// Event `index` of the map: whether its conditions hold now, its type (-1
// when there is no such event), and firing it with its conditions forced
// true (the developer's key).
bool MapEventConditionsHold(u32 index);
int MapEventType(u32 index);
// The person (slot) of a talk-point event; -1 when there is none.
i32 MapEventPerson(u32 index);
void ForceMapEvent(u32 index);
void ResetFloatingTexts();
void LoadMapEvents(u32 mapNumber);
void RequestAutoEvents();
void RunAutoEvents();
void StepEvents();
void DrawFloatingTexts();
// 1 while a map event runs.
extern u32 eventBusy;
void ClearEventBusy();
// The target map of event k - 1 (k = a cell's event code) when that event is
// a map exit (type 0); none otherwise.
std::optional<u16> MapExitTarget(u8 eventCode);

// Talk.
void LoadTalkFile(u32 mapNumber);
void ItemUsePointClick();

// Saves.
void LoadSaveSlot(i32 slot);

}  // namespace velqara
