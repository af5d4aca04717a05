#include "story/story_seams.h"

#include "game/handoffs.h"
#include "story/interpreter.h"
#include "story/script_file.h"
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

// A map event or the game start: a missing script file starts nothing.
void StartStoryScript(u32 number) {
  const bool loaded = LoadScript(number) != 0;
  TraceScriptRun(number, loaded);
  if (loaded) StartScript();
}
void StopScript() { StopScriptFor(ScriptStopReason::Other); }

}  // namespace velqara
