#pragma once
// The story's steps as the game modes call them.
namespace velqara {

// Story scripts.
void ScriptStep();
void ScriptContinue();
// Ends the running script (a lost battle, the ending).
void StopScript();
void AdvanceScriptPastBattle();

// Dialogue.
void DialogueStep();
void DrawDialogue();
void ResetDialogueForMap();
void EndDialogueIfActive();

}  // namespace velqara
