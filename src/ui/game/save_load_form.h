#pragma once
// The save and load screen and its slot list ("Recd\Files.idx": ten
// 36-byte zero-terminated Big5 lines).
#include <array>
#include <string>

#include "core/types.h"

namespace velqara {

inline constexpr u32 kSlotCount = 10;
inline constexpr u32 kSlotLineBytes = 36;
inline constexpr u32 kSlotListBytes = kSlotCount * kSlotLineBytes;

// The form object, made and released with the other forms.
void CreateSaveLoadForm();
void ReleaseSaveLoadForm();
// The screen, opened from the in-game menu (0) or the title (1).
void OpenSaveLoad(u32 titleMode);
// The slot list, read once a run.
void ReadSlotList();
// The slot's line after a save, written into Recd\Files.idx.
bool WriteSlotLine(i32 slot);
// The next save's line, built when the menu opens: the map name (or the
// no-map text) and the time of day.
void BuildSaveLineFormat(const std::string& mapName);

// A confirmed save: the slot written and its line; false (and the player
// told) when the save could not be written.
bool ConfirmedSave(i32 slot);
// A confirmed load: the game loaded from the slot, the settings applied and
// the interface closed; the player is told when the slot cannot be loaded.
void ConfirmedLoad(i32 slot);

}  // namespace velqara
