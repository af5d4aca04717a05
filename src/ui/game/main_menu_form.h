#pragma once
// The game's main menu: six entries (status, objects and moves, save and
// load, settings, back to the game, quit to the title) over the darkened
// world.
#include <vector>

#include "core/types.h"
#include "ui/game/menu_common.h"

namespace velqara {

class MainMenuForm : public EntryListForm {
 public:
  static constexpr i32 kEntries = 6;
  enum Entry : i32 { kStatus = 0, kObjects = 1, kSaveLoad = 2, kSettings = 3, kBackToGame = 4, kQuit = 5 };

  ~MainMenuForm() override;
  void OnCreate() override;
  void Draw() override;

  i32 EntryAt(i32 x, i32 y) const override;
  i32 EntryCount() const override { return kEntries; }
  void CloseList() override;
  // What an entry does; (px, py) is the pointer, where the quit question opens.
  void Choose(i32 entry, i32 px, i32 py) override;

  std::vector<u8> picture;  // Forms\Form00.bin, a run bitmap
};

// The form object, made and released with the other forms.
void CreateMainMenuForm();
void ReleaseMainMenuForm();
MainMenuForm* TheMainMenuForm();
// Back to the game: the settings applied and the menu closed.
void CloseMenuToGame();

}  // namespace velqara
