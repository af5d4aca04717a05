#include "story/story_seams.h"

#include "game/handoffs.h"
#include "story/dialogue.h"
#include "story/interpreter.h"
#include "story/script_file.h"
#include "world/talk.h"

namespace velqara {

void DialogueStep() { TalkUpdate(); }
void DrawDialogue() { TalkDraw(); }
// A new map (or a new game): no talk runs, nothing of the last one shows,
// and the typing follows the text-speed setting.
void ResetDialogueForMap() { ResetDialogueForMapLoad(); }
void EndDialogueIfActive() {
  if (talkActive) EndTalk();
}

// A map event or the game start: a missing script file starts nothing.
void StartStoryScript(u32 number) {
  const bool loaded = LoadScript(number) != 0;
  TraceScriptRun(number, loaded);
  if (loaded) StartScript();
}
void StopScript() { StopScriptFor(ScriptStopReason::Other); }

}  // namespace velqara
