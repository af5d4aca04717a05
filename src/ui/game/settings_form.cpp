/*
 * Runs the settings screen: five slider rows that write straight into the global levels
 * SettingLevel returns, and an OK entry. `selected` holds a row 0..4, kOk (5) or -1; the pointer
 * sets it and, with the left button, sets the row's level from x, while the left and right keys
 * step the selected row by one. Leaving clears the selection, sets settingsChosen and shows the
 * main menu when there is one. Draw reads the same levels back, so every change shows on the next
 * frame.
 */
#include "ui/game/settings_form.h"

#include <algorithm>
#include <memory>

#include "game/game_state.h"
#include "gfx/clipped.h"
#include "media/sound.h"
#include "ui/base/file_services.h"
#include "ui/base/interface.h"
#include "ui/data/lang_str.h"
#include "ui/game/menu_common.h"
#include "world/characters.h"

namespace velqara {
namespace {

std::unique_ptr<SettingsForm> form;

constexpr i32 kRowX = 73, kRowY = 14, kRowWidth = 87, kRowHeight = 25;
constexpr i32 kLabelX = 83, kLabelY = 19;
constexpr i32 kFirstLabelLine = 32;
constexpr i32 kSliderX = 161, kSliderY = 23;
constexpr i32 kCellPitch = 14, kCellWidth = 13, kCellHeight = 8;
constexpr i32 kOkX = 138, kOkY = 200, kOkWidth = 112, kOkHeight = 24;
constexpr i32 kOkLabelX = 166, kOkLabelY = 204, kOkLabelLine = 27;

void BackToMainMenu() {
  // With no main menu form the screen stays shown.
  if (UiForm* menu = MainMenuFormPtr()) ShowForm(menu);
}

void ChangeLevel(i32 row, i32 delta) {
  // Rows outside 0..4 change nothing; the clamp keeps 0..10, so 10 + 1 stays 10.
  if (i8* level = SettingLevel(row))
    *level = static_cast<i8>(std::clamp(*level + delta, 0, SettingsForm::kMaxLevel));
}

}  // namespace

i8* SettingLevel(i32 row) {
  switch (row) {
    case 0: return &MusicLevel;
    case 1: return &SoundLevel;
    case 2: return &textSpeed;
    case 3: return &walkingSpeed;
    case 4: return &battleSpeed;
    default: return nullptr;
  }
}

SettingsForm::~SettingsForm() = default;

void SettingsForm::OnCreate() { picture = LoadFormPicture("Forms\\Form04.bin", kUiRunBitmapKind, true); }

i32 SettingsForm::EntryAt(i32 x, i32 y) const {
  const i32 ox = x - left - kOkX, oy = y - top - kOkY;
  // The OK box is tested before the rows.
  if (ox >= 0 && ox < kOkWidth && oy >= 0 && oy < kOkHeight) return kOk;
  // A row counts at any x.
  const i32 dy = y - top - kRowY;
  // Above the first row, in the gap below a row, or past the fifth row there is no entry.
  if (dy < 0 || dy % kEntryPitch >= kRowHeight || dy / kEntryPitch >= kRows) return -1;
  return dy / kEntryPitch;
}

i32 SettingsForm::LevelAt(i32 x) const {
  // Left of the slider gives 0; each 14-pixel cell adds one, the first cell giving 1, capped at
  // 10: dx = 30 gives 30 / 14 + 1 = 3.
  const i32 dx = x - (left + kSliderX);
  if (dx < 0) return 0;
  return std::min(dx / kCellPitch + 1, kMaxLevel);
}

void SettingsForm::Leave() {
  selected = -1;
  settingsChosen = 1;
  BackToMainMenu();
}

void SettingsForm::OnMouseMove(UiMessage& message, i32 x, i32 y) {
  const i32 entry = EntryAt(x, y);
  // Off every entry the selection is kept.
  if (entry < 0) return;  // elsewhere the selection stays
  selected = entry;
  // Dragging with the left button held sets the level as the pointer moves.
  if (entry < kRows && LeftButtonHeld(message.wParam))
    if (i8* level = SettingLevel(entry)) *level = static_cast<i8>(LevelAt(x));
}

void SettingsForm::OnButtonDown(UiMessage& message, i32 x, i32 y) {
  if (!LeftButtonHeld(message.wParam)) return;
  const i32 entry = EntryAt(x, y);
  if (entry < 0) return;
  selected = entry;
  PlaySoundEffect(kChoiceSound);
  if (entry == kOk) {
    Leave();
    return;
  }
  // A click on a row sets its level from where it landed.
  if (i8* level = SettingLevel(entry)) *level = static_cast<i8>(LevelAt(x));
}

void SettingsForm::OnKeyDown(UiMessage&, u32 key) {
  constexpr u32 kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
  // Down jumps straight to OK and Up is ignored, so the rows are reached only with the pointer.
  if (key == kDown) {
    selected = kOk;
    return;
  }
  if (key == kUp) return;
  // Left or right on OK leaves; on a row it steps the level; with nothing selected it does
  // nothing.
  if (key == kLeft || key == kRight) {
    if (selected == kOk) {
      PlaySoundEffect(kChoiceSound);
      Leave();
    } else if (selected >= 0) {
      ChangeLevel(selected, key == kLeft ? -1 : 1);
    }
    return;
  }
  switch (ClassifyFormKey(key)) {
    case FormKey::Choose:
      if (selected == kOk) {
        PlaySoundEffect(kChoiceSound);
        Leave();
      }
      break;
    // Close leaves without the choice sound.
    case FormKey::Close: Leave(); break;
    default: break;
  }
}

void SettingsForm::Draw() {
  DarkenScreen();
  if (!picture.empty()) DrawUiRunBitmap(left, top, picture);
  for (i32 k = 0; k < kRows; ++k) {
    const bool hot = k == selected;
    const i32 rowY = top + kEntryPitch * k;
    if (hot) DrawHighlight(left + kRowX, rowY + kRowY, kRowWidth, kRowHeight, true);
    PrintLabel(left + kLabelX, rowY + kLabelY, LangLine(kFirstLabelLine + k), hot ? uiColours.selected : uiColours.normal);
    const i8* level = SettingLevel(k);
    // Levels outside 0..10 are clamped, so at most ten cells fill.
    const i32 filled = std::clamp<i32>(level ? *level : 0, 0, kMaxLevel);
    const u16 fill = hot ? uiColours.sliderSelected : uiColours.sliderOther;
    for (i32 c = 0; c < kMaxLevel; ++c) {
      const i32 cx = left + kSliderX + kCellPitch * c, cy = rowY + kSliderY;
      // Each cell is filled before its frame so the frame stays on top.
      if (c < filled) FillRectClipped(cx, cy, cx + kCellWidth - 1, cy + kCellHeight - 1, fill);
      DrawFrame(cx, cy, cx + kCellWidth - 1, cy + kCellHeight - 1, uiColours.frame);
    }
  }
  const bool okHot = selected == kOk;
  if (okHot) DrawHighlight(left + kOkX, top + kOkY, kOkWidth, kOkHeight, true);
  PrintLabel(left + kOkLabelX, top + kOkLabelY, LangLine(kOkLabelLine), okHot ? uiColours.selected : uiColours.normal);
  UiForm::Draw();
}

void CreateSettingsForm() {
  form = std::make_unique<SettingsForm>();
  Create(*form, 103, {126, 120, 512, 360}, 0);
}
void ReleaseSettingsForm() { form.reset(); }
SettingsForm* TheSettingsForm() { return form.get(); }
UiForm* SettingsFormPtr() { return form.get(); }

}  // namespace velqara
