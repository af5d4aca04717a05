#pragma once
// The world's steps as the game modes call them. Each is filled in by the
// subsystem that owns it as it arrives (characters, movement, events, talk,
// scripts, shop, effects, saves); until then it does nothing.
#include "core/types.h"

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
void FreeWorldUpdate();
void ScriptedWorldUpdate();
void SetDefeatFlagIfGone();

// Map people and talk triggers (from SetUpCharactersForMap): the people
// file's NPCs for slots characterCount..99, leaving characterCount at 100.
void LoadTalkTriggers(u32 mapNumber);
void LoadMapPeople(u32 mapNumber);

// Events and story flags.
void ClearStoryFlags();
void ResetFloatingTexts();
void LoadMapEvents(u32 mapNumber);
void RequestAutoEvents();
void RunAutoEvents();
void StepEvents();
void DrawFloatingTexts();
void ClearEventBusy();

// Talk and dialogue.
void ResetTalk();
void LoadTalkFile(u32 mapNumber);
void DialogueStep();
void DrawDialogue();
void ResetDialogueForMap();
void EndDialogueIfActive();

// Story scripts.
extern u32 scriptRunning;
void StartStoryScript(u32 number);
void ScriptStep();
void ScriptContinue();
void StopScript();
void AdvanceScriptPastBattle();
// A character's one-shot action of kind 3 has ended: a running script moves
// on to its next command.
void ScriptActionDone();

// Shop, saves, effects.
void CreateShop();
void ShopStep();
void DrawShop();
void LoadSaveSlot(i32 slot);
bool AdvanceArrival();  // true while the arrival effect still runs
void DrawArrival();

// World commands and developer keys (keys and mouse in the world).
void WorldCommands();
void DeveloperKeys();

}  // namespace velqara
