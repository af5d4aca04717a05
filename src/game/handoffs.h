#pragma once
// The hand-offs: what a lower layer asks of a higher one. A map event starts
// a story script, a character's action tells the script it has ended, a
// talk is handed to the dialogue, a click on an item-use point opens the
// item form. Each is declared here and
// defined by the layer that owns it (story, forms), so the caller never
// names that layer. Switching the game mode works the same way, through the
// mode functions of game/modes.h.
#include "core/types.h"

namespace velqara {

// Story scripts (story/).
// Loads story script `number` and starts it.
void StartStoryScript(u32 number);
// True while the running script's fade command holds the world still.
bool ScriptFadeActive();
// The character in `slot` has ended a one-shot action of kind 3: a running
// script that waits for it moves on to its next command.
void ScriptActionDone(u32 slot);

// The dialogue (story/).
// A talk begins: the dialogue clears its lines, its text and its waits.
void PrepareTalk();
// A talk begun at a talk point shows the talk frame of the portrait's side
// from its first step.
void ReloadTalkFrame();

// The game's forms (ui/game/).
// The item form with the party's items, opened by a click on an item-use
// point; its choice comes back through UseItemAtEvent.
void OpenItemForm();

}  // namespace velqara
