#pragma once
// The story's steps as the game modes call them. Each is filled in as the
// scripts and the dialogue arrive; until then it does nothing.
namespace velqara {

// Story scripts.
void ScriptStep();
void ScriptContinue();
void StopScript();
void AdvanceScriptPastBattle();

// Dialogue.
void DialogueStep();
void DrawDialogue();
void ResetDialogueForMap();
void EndDialogueIfActive();

}  // namespace velqara
