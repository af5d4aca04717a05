#include "world/world_seams.h"

namespace velqara {

void SetUpCharactersForMap() {}
void TakePartyOffMap() {}
void RecomputePartyPixels() {}
void PlaceCompanion() {}
bool CompanionSet() { return false; }
void SetStepTiming() {}
void BuildHostileList() {}
void SetPartyWalkMode() {}
void ClearCompanion() {}
void KeepLeaderAtSavedPixel() {}
void RecomputeCompanionCell() {}
void ResetPartyPathsAndHomes() {}
void PlaceLeaderAtPixel(u32, u32) {}
void FreeWorldUpdate() {}
void ScriptedWorldUpdate() {}
void SetDefeatFlagIfGone() {}

void ClearStoryFlags() {}
void ResetFloatingTexts() {}
void LoadMapEvents(u32) {}
void RequestAutoEvents() {}
void RunAutoEvents() {}
void StepEvents() {}
void DrawFloatingTexts() {}
void ClearEventBusy() {}
std::optional<u16> MapExitTarget(u8) { return std::nullopt; }

void ResetTalk() {}
void LoadTalkFile(u32) {}
void DialogueStep() {}
void DrawDialogue() {}
void ResetDialogueForMap() {}
void EndDialogueIfActive() {}

u32 scriptRunning = 0;
void StartStoryScript(u32) {}
void ScriptStep() {}
void ScriptContinue() {}
void StopScript() {}
void AdvanceScriptPastBattle() {}

void CreateShop() {}
void ShopStep() {}
void DrawShop() {}
void LoadSaveSlot(i32) {}
bool AdvanceArrival() { return false; }
void DrawArrival() {}

void WorldCommands() {}
void DeveloperKeys() {}

}  // namespace velqara
