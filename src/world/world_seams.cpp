#include "world/world_seams.h"

#include "world/talk.h"

namespace velqara {

void SetDefeatFlagIfGone() {}

// Until the dialogue exists a talk ends as soon as it has begun: its
// passage is in talkText, the flags its trigger set stay set.
void DialogueStep() {
  if (talkActive) EndTalk();
}
void DrawDialogue() {}
void ResetDialogueForMap() {}
void EndDialogueIfActive() {}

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
bool ShopMayOpen() { return false; }
void FillShop(const std::array<u32, 10>&) {}
void ShopStep() {}
void DrawShop() {}
void LoadSaveSlot(i32) {}
bool AdvanceArrival() { return false; }
void DrawArrival() {}

void OpenMainMenu() {}
void OpenItemForm() {}

}  // namespace velqara
