/*
 * Runs the yes/no pop-up. A single ConfirmForm lives from CreateConfirmForm until
 * ReleaseConfirmForm. It draws two rows, and on Yes it acts according to `mode`, with `a` and `b`
 * as that mode's arguments: a save slot or party member, then a quick slot. No, and most finished
 * actions, close the pop-up by showing no form.
 */
#include "ui/game/confirm_form.h"

#include <memory>

#include "game/modes.h"
#include "game/world_cursor_state.h"
#include "gfx/clipped.h"
#include "media/sound.h"
#include "ui/base/file_services.h"
#include "ui/base/interface.h"
#include "ui/data/fonts.h"
#include "ui/data/lang_str.h"
#include "ui/game/menu_common.h"
#include "ui/game/save_load_form.h"
#include "world/characters.h"

namespace velqara {
namespace {

std::unique_ptr<ConfirmForm> form;

constexpr i32 kRowX = 5, kRowY = 10, kRowWidth = 112, kRowHeight = 25;
constexpr i32 kLabelY = 15;
constexpr i32 kYesLine = 28, kNoLine = 29, kDiscardLine = 30;

// Showing a null form is how these paths close the pop-up.
void Close() { ShowForm(nullptr); }

}  // namespace

ConfirmForm::~ConfirmForm() = default;

void ConfirmForm::OnCreate() { picture = LoadFormPicture("Forms\\Form06.bin", kUiBitmapKind, true); }

i32 ConfirmForm::EntryAt(i32 x, i32 y) const {
  return EntryRowAt(x, y, left + kRowX, top + kRowY, kRowWidth, kRowHeight, kEntries);
}

void ConfirmForm::CloseList() { Close(); }

void ConfirmForm::Choose(i32 entry, i32, i32) {
  // Any entry other than the two rows is ignored before the choice sound plays.
  if (entry != kYes && entry != kNo) return;
  PlaySoundEffect(kChoiceSound);
  if (entry == kNo) {
    Close();
    return;
  }
  Confirm();
}

void ConfirmForm::Confirm() {
  switch (mode) {
    case kConfirmSave:
      // Only a real slot; the save tells the player itself when it fails,
      // and the question goes either way (the save screen stays).
      if (a < 0 || a >= static_cast<i32>(kSlotCount)) return;
      ConfirmedSave(a);
      Close();
      return;
    case kConfirmLoad:
      // The load closes the interface itself.
      ConfirmedLoad(a);
      return;
    case kConfirmRemoveQuick:
      // The member must be present and `b` must be a quick slot 0..4 before the equipment entry is
      // read; otherwise the form only closes.
      if (MenuMemberPresent(a) && b >= 0 && b < 5) {
        const u16 object = menuParty.members[static_cast<u32>(a)].record->equipment[static_cast<u32>(b)];
        ClearQuickObject(a, object);
      }
      Close();
      return;
    case kConfirmQuit:
      ShowTitleMenu();
      ReturnToTitle();
      SetCursorShape(0);
      // Nothing of the game's menu stays open over the title.
      Close();
      Close();
      return;
    default: Close(); return;
  }
}

void ConfirmForm::Draw() {
  DarkenScreen();
  if (!picture.empty()) DrawUiBitmap(left, top, picture);
  for (i32 k = 0; k < kEntries; ++k) {
    const bool hot = k == selected;
    const i32 rowY = top + kRowY + kEntryPitch * k;
    if (hot) DrawHighlight(left + kRowX, rowY, kRowWidth, kRowHeight, true);
    // Row 0 reads yes, or the discard word when a quick object is being removed; row 1 always
    // reads no.
    const char* text = LangLine(k == kNo ? kNoLine : mode == kConfirmRemoveQuick ? kDiscardLine : kYesLine);
    // Each word in the middle of its row.
    const i32 x = left + kRowX + (kRowWidth - TextWidth(printer18, text)) / 2;
    PrintLabel(x, top + kLabelY + kEntryPitch * k, text, hot ? uiColours.selected : uiColours.normal);
  }
  UiForm::Draw();
}

void CreateConfirmForm() {
  form = std::make_unique<ConfirmForm>();
  // The pop-up is form 106, with a 121 by 82 rectangle placed at the origin.
  Create(*form, 106, {0, 0, 121, 82}, 0);
}
void ReleaseConfirmForm() { form.reset(); }
ConfirmForm* TheConfirmForm() { return form.get(); }
UiForm* ConfirmFormPtr() { return form.get(); }

}  // namespace velqara
