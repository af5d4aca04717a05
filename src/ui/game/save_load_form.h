#pragma once
// The save and load screen and its slot list ("Recd\Files.idx": ten
// 36-byte zero-terminated Big5 lines).
#include <array>
#include <string>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

inline constexpr u32 kSlotCount = 10;
inline constexpr u32 kSlotLineBytes = 36;
inline constexpr u32 kSlotListBytes = kSlotCount * kSlotLineBytes;

using SlotLine = std::array<char, kSlotLineBytes + 1>;  // always terminated
using SlotLines = std::array<SlotLine, kSlotCount>;
// The ten lines of a slot list file's bytes: each line read within its 36
// bytes; a line the bytes do not reach is the empty-slot line.
SlotLines ParseSlotList(ByteSpan bytes);
// The ten lines as the screen holds them (read on the first call).
const SlotLines& SlotListLines();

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
