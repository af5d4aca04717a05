#include "world/world_seams.h"

#include "world/talk.h"

namespace velqara {

void SetDefeatFlagIfGone() {}

bool MapEventConditionsHold(u32) { return false; }
int MapEventType(u32) { return -1; }
i32 MapEventPerson(u32) { return -1; }
void ForceMapEvent(u32) {}
void ResetFloatingTexts() {}
void LoadMapEvents(u32) {}
void RequestAutoEvents() {}
void RunAutoEvents() {}
void StepEvents() {}
void DrawFloatingTexts() {}
u32 eventBusy = 0;
void ClearEventBusy() { eventBusy = 0; }
std::optional<u16> MapExitTarget(u8) { return std::nullopt; }

// Until the dialogue exists a talk ends as soon as it has begun: its
// passage is in talkText, the flags its trigger set stay set.
void DialogueStep() {
  if (talkActive) EndTalk();
}
void DrawDialogue() {}
void ResetDialogueForMap() {}
void EndDialogueIfActive() {}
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
