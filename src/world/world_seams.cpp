#include "world/world_seams.h"

namespace velqara {

void SetDefeatFlagIfGone() {}

bool MapEventConditionsHold(u32) { return false; }
int MapEventType(u32) { return -1; }
void ForceMapEvent(u32) {}
void ResetFloatingTexts() {}
void LoadMapEvents(u32) {}
void RequestAutoEvents() {}
void RunAutoEvents() {}
void StepEvents() {}
void DrawFloatingTexts() {}
void ClearEventBusy() {}
std::optional<u16> MapExitTarget(u8) { return std::nullopt; }

void ResetTalk() {}
void DialogueStep() {}
void DrawDialogue() {}
void ResetDialogueForMap() {}
void EndDialogueIfActive() {}
u32 talkActive = 0;
bool ApproachAndTalk() { return false; }
void TalkPointClick() {}
void ItemUsePointClick() {}

u32 scriptRunning = 0;
void StartStoryScript(u32) {}
void ScriptStep() {}
void ScriptContinue() {}
void StopScript() {}
void AdvanceScriptPastBattle() {}
bool ScriptFadeActive() { return false; }
void ScriptActionDone() {}

u32 shopActive = 0;
void CreateShop() {}
void ShopStep() {}
void DrawShop() {}
void LoadSaveSlot(i32) {}
bool AdvanceArrival() { return false; }
void DrawArrival() {}

void OpenMainMenu() {}

}  // namespace velqara
