#include "story/story_seams.h"

#include "game/handoffs.h"
#include "world/talk.h"

namespace velqara {

// Until the dialogue exists a talk ends as soon as it has begun: its
// passage is in talkText, the flags its trigger set stay set.
void DialogueStep() {
  if (talkActive) EndTalk();
}
void DrawDialogue() {}
void ResetDialogueForMap() {}
void EndDialogueIfActive() {}

void StartStoryScript(u32) {}
void ScriptStep() {}
void ScriptContinue() {}
void StopScript() {}
void AdvanceScriptPastBattle() {}
bool ScriptFadeActive() { return false; }
void ScriptActionDone() {}

}  // namespace velqara
