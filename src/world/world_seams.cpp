#include "world/world_seams.h"

namespace velqara {

void FreeWorldUpdate() {}
void ScriptedWorldUpdate() {}
void SetDefeatFlagIfGone() {}

void ResetFloatingTexts() {}
void LoadMapEvents(u32) {}
void RequestAutoEvents() {}
void RunAutoEvents() {}
void StepEvents() {}
void DrawFloatingTexts() {}
void ClearEventBusy() {}

void ResetTalk() {}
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
void ScriptActionDone() {}

void CreateShop() {}
void ShopStep() {}
void DrawShop() {}
void LoadSaveSlot(i32) {}
bool AdvanceArrival() { return false; }
void DrawArrival() {}

void WorldCommands() {}
void DeveloperKeys() {}

}  // namespace velqara
