/*
 * The game's main menu form, kept as one object created into form number 100 at the rectangle
 * (201, 120)–(438, 360). EntryListForm turns the pointer and the keys into `selected` and calls to
 * Choose. Choose plays the choice sound and hands each of the six entries to its opener: the
 * status screen, the items screen, save and load, settings, back to the game, or the quit
 * question. Draw shows the six rows over the darkened screen.
 */
#include "ui/game/main_menu_form.h"

#include <memory>

#include "gfx/clipped.h"
#include "media/sound.h"
#include "ui/base/file_services.h"
#include "ui/base/interface.h"
#include "ui/data/lang_str.h"
#include "ui/game/menu_common.h"
#include "ui/game/save_load_form.h"

namespace velqara {
namespace {

std::unique_ptr<MainMenuForm> form;

// Each row's hit area is 92 x 25 at (73, 13 + 37 k) from the form's corner, and its label is at
// (85, 18 + 37 k).
constexpr i32 kRowX = 73, kRowY = 13, kRowWidth = 92, kRowHeight = 25;
constexpr i32 kLabelX = 85, kLabelY = 18;
constexpr i32 kFirstLabelLine = 1;

}  // namespace

MainMenuForm::~MainMenuForm() = default;

void MainMenuForm::OnCreate() { picture = LoadFormPicture("Forms\\Form00.bin", kUiRunBitmapKind, true); }

i32 MainMenuForm::EntryAt(i32 x, i32 y) const {
  return EntryRowAt(x, y, left + kRowX, top + kRowY, kRowWidth, kRowHeight, kEntries);
}

void MainMenuForm::CloseList() { CloseMenuToGame(); }

void MainMenuForm::Choose(i32 entry, i32 px, i32 py) {
  if (entry < 0 || entry >= kEntries) return;
  PlaySoundEffect(kChoiceSound);
  switch (entry) {
    case kStatus: ShowStatus(); break;
    case kObjects:
      // The leader is member 0, and returnTo 1 makes the items screen come back to this menu when
      // closed.
      OpenItems(0, 1);
      ShowItems();
      break;
    case kSaveLoad: OpenSaveLoad(0); break;
    case kSettings:
      if (UiForm* settings = SettingsFormPtr()) ShowForm(settings);
      break;
    case kBackToGame: CloseMenuToGame(); break;
    // The question opens near the pointer; false puts it above the pointer when it would run off
    // the bottom.
    case kQuit: OpenConfirm(kConfirmQuit, 0, 0, px, py, false); break;
    default: break;
  }
}

void MainMenuForm::Draw() {
  DarkenScreen();
  if (!picture.empty()) DrawUiRunBitmap(left, top, picture);
  for (i32 k = 0; k < kEntries; ++k) {
    const bool hot = k == selected;
    if (hot) DrawHighlight(left + kRowX, top + kRowY + kEntryPitch * k, kRowWidth, kRowHeight, true);
    PrintLabel(left + kLabelX, top + kLabelY + kEntryPitch * k, LangLine(kFirstLabelLine + k),
               hot ? uiColours.selected : uiColours.normal);
  }
  UiForm::Draw();
}

// Settings are applied before the menu closes, so changes made in the settings form take effect on
// the way back to the game.
void CloseMenuToGame() {
  ApplySettings();
  ShowForm(nullptr);
}

void CreateMainMenuForm() {
  form = std::make_unique<MainMenuForm>();
  Create(*form, 100, {201, 120, 438, 360}, 0);
}
void ReleaseMainMenuForm() { form.reset(); }
MainMenuForm* TheMainMenuForm() { return form.get(); }
UiForm* MainMenuFormPtr() { return form.get(); }

}  // namespace velqara
