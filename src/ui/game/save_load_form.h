#pragma once
// The save and load screen and its slot list ("Recd\Files.idx": ten
// 36-byte zero-terminated Big5 lines).
#include <array>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"
#include "ui/base/window.h"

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

// The screen. `hovered`: 0..9 a slot row, 10 save, 11 load, 12 back, -1
// none; `chosen`: the chosen slot, -1 none; `titleMode`: opened from the
// title (1) or the game's menu (0).
class SaveLoadForm : public UiForm {
 public:
  void OnCreate() override;
  void OnMouseMove(UiMessage& message, i32 x, i32 y) override;
  void OnButtonDown(UiMessage& message, i32 x, i32 y) override;
  void OnKeyDown(UiMessage& message, u32 key) override;
  void Draw() override;

  // The entry under the pointer, when there is one; otherwise `hovered`
  // keeps the last entry the pointer crossed.
  void TrackPointer(i32 x, i32 y);
  // The hovered entry chosen; (px, py) is where a question opens.
  void Choose(i32 px, i32 py);
  // Back to the menu, or from the title out of the interface.
  void Back();
  // Whether the slot's line is the empty-slot line.
  bool SlotShowsEmpty(i32 slot) const;

  std::vector<u8> picture;
  u32 listLoaded = 0;
  SlotLines descriptions{};
  i32 hovered = -1;
  i32 chosen = -1;
  u32 titleMode = 0;
  std::string notice;  // what went wrong with the last save or load
};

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
