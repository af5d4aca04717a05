/*
 * Runs the save and load screen: ten slot rows read from the slot list file, plus save, load and
 * back buttons. The pointer or the keys set `hovered`; choosing a row only sets `chosen`, and the
 * save or load button then opens a confirm question whose answer arrives through ConfirmedSave or
 * ConfirmedLoad. The list is read once into the form's `descriptions` (`listLoaded` guards it),
 * and each save rewrites the whole file from those lines with the new one swapped in. The line
 * written is the slot number plus the tail BuildSaveLineFormat last stored, and failures are kept
 * in `notice` and drawn in a panel over the rows.
 */
#include "ui/game/save_load_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "core/atomic_file.h"
#include "core/big5.h"
#include "core/clock.h"
#include "core/data_path.h"
#include "game/game_state.h"
#include "game/modes.h"
#include "gfx/clipped.h"
#include "media/sound.h"
#include "ui/base/file_services.h"
#include "ui/base/interface.h"
#include "ui/base/window.h"
#include "ui/data/lang_str.h"
#include "ui/game/menu_common.h"
#include "world/save_game.h"

namespace velqara {
namespace {

constexpr const char* kSlotListName = "Recd\\Files.idx";
// These continue after the slot rows 0..9, so one integer covers both rows and buttons.
constexpr i32 kHoverSave = 10;
constexpr i32 kHoverLoad = 11;
constexpr i32 kHoverBack = 12;
// Rows are 25 high every 29 pixels, leaving a 4-pixel gap; the eleventh band, 12 + 29 * 10 = 302,
// is the button row at kButtonY.
constexpr i32 kRowX = 104, kRowY = 12, kRowPitch = 29, kRowWidth = 256, kRowHeight = 25;
// Save, load and back sit side by side from kRowX, each 85 wide, so the three fill 255 of the 256
// row pixels.
constexpr i32 kButtonY = 302, kButtonWidth = 85;
// 存檔失敗 "the save failed"
constexpr const char kSaveFailed[] = "\xa6\x73\xc0\xc9\xa5\xa2\xb1\xd1";
// 記錄已損壞，無法讀取 "the record is damaged and cannot be read"
constexpr const char kLoadFailed[] = "\xb0\x4f\xbf\xfd\xa4\x77\xb7\x6c\xc3\x61\xa1\x41\xb5\x4c\xaa\x6b\xc5\xaa\xa8\xfa";

}  // namespace

void SaveLoadForm::OnCreate() {
  std::string path;
  if (LocateDataFile(path, "Forms\\Form03.bin"))
    if (auto p = LoadImageFile(kUiRunBitmapKind, path, true)) picture = std::move(*p);
  // Does nothing when the list was already read this run.
  ReadSlotList();
}

void SaveLoadForm::OnMouseMove(UiMessage&, i32 x, i32 y) { TrackPointer(x, y); }

void SaveLoadForm::OnButtonDown(UiMessage& message, i32 x, i32 y) {
  if (!LeftButtonHeld(message.wParam)) return;
  // Tracking first makes the click act on the entry under it rather than on the last hovered one.
  TrackPointer(x, y);
  Choose(x, y);
}

void SaveLoadForm::OnKeyDown(UiMessage&, u32 key) {
  switch (ClassifyFormKey(key)) {
    case FormKey::Choose: Choose(cursorPointX, cursorPointY); break;
    case FormKey::Close:
      PlaySoundEffect(kChoiceSound);
      Back();
      break;
    // StepSelection runs over 13 entries, kHoverBack + 1, covering rows and buttons.
    case FormKey::Back: hovered = StepSelection(hovered, kHoverBack + 1, false); break;
    case FormKey::Forward: hovered = StepSelection(hovered, kHoverBack + 1, true); break;
    case FormKey::Other: break;
  }
}

void SaveLoadForm::TrackPointer(i32 x, i32 y) {
  const i32 dx = x - (left + kRowX);
  const i32 dy = y - (top + kRowY);
  // Left, right or above the rows leaves `hovered` as it was.
  if (dx < 0 || dx >= kRowWidth || dy < 0) return;
  const i32 row = dy / kRowPitch;
  // In the 4-pixel gap below a row nothing changes: dy = 27 gives row 0, and 27 - 0 >= 25.
  if (dy - kRowPitch * row >= kRowHeight) return;
  // Row 10 is the button band: dx = 120 gives 10 + 120 / 85 = 11, load; dx = 255 gives 13 and is
  // rejected below.
  const i32 entry = row < 10 ? row : row == 10 ? 10 + dx / kButtonWidth : -1;
  if (entry >= 0 && entry <= kHoverBack) hovered = entry;
}

void SaveLoadForm::Choose(i32 px, i32 py) {
  PlaySoundEffect(kChoiceSound);
  notice.clear();
  // Choosing with nothing hovered drops the chosen slot.
  if (hovered < 0) {
    chosen = -1;
    return;
  }
  // A slot row is only marked; nothing is saved or loaded until a button is chosen.
  if (hovered < 10) {
    chosen = hovered;
    return;
  }
  if (hovered == kHoverSave) {
    // Saving is offered only from the game's menu; `chosen` may still be -1, and ConfirmedSave
    // rejects out-of-range slots.
    if (titleMode == 0) OpenConfirm(kConfirmSave, chosen, 0, px, py, false);
    return;
  }
  if (hovered == kHoverLoad) {
    if (chosen < 0 || chosen >= static_cast<i32>(kSlotCount)) return;
    // A slot showing the empty line is still loadable when a save for it exists.
    if (SlotShowsEmpty(chosen) && !SaveExists(chosen)) return;
    OpenConfirm(kConfirmLoad, chosen, 0, px, py, false);
    return;
  }
  // Every other hovered value, kHoverBack here, leaves the screen.
  Back();
}

void SaveLoadForm::Back() {
  hovered = chosen = -1;
  notice.clear();
  if (titleMode == 0) {
    ShowForm(MainMenuFormPtr());
  } else {
    // From the title the settings are applied before the interface closes.
    ApplySettings();
    ShowForm(nullptr);
  }
}

bool SaveLoadForm::SlotShowsEmpty(i32 slot) const {
  // Every line is terminated within its 37 bytes, so strlen stays inside the array.
  const char* line = descriptions[static_cast<std::size_t>(slot)].data();
  const char* empty = LangLine(23);
  // Skips the 4-byte number prefix written by EmptyLine and WriteSlotLine; a missing LangLine
  // compares as "".
  return std::strlen(line) >= 4 && std::strcmp(line + 4, empty ? empty : "") == 0;
}


namespace {
std::unique_ptr<SaveLoadForm> form;
std::string saveLineTail;  // the map name padded to 16 columns, two spaces, HH:MM

// Builds the slot's number and the empty-slot text, e.g. slot 0 gives " 1. " followed by
// LangLine(23).
void EmptyLine(SlotLine& line, u32 slot) {
  const char* empty = LangLine(23);
  std::string text = [&] {
    char number[8];
    std::snprintf(number, sizeof number, "%2u. ", slot + 1);
    return std::string(number) + (empty ? empty : "");
  }();
  line.fill(0);
  // Cut at a Big5 character boundary within 35 bytes so no double-byte character is split; the
  // zero fill keeps the rest terminated.
  const std::size_t n = Big5PrefixLength(text, kSlotLineBytes - 1);
  std::memcpy(line.data(), text.data(), n);
}

// Made on first use, so the free functions below work on the same form even before
// CreateSaveLoadForm runs.
SaveLoadForm& Form() {
  if (!form) form = std::make_unique<SaveLoadForm>();
  return *form;
}
}  // namespace

void SaveLoadForm::Draw() {
  if (!picture.empty()) DrawUiRunBitmap(left, top, picture);
  for (i32 k = 0; k < static_cast<i32>(kSlotCount); ++k) {
    const i32 x = left + kRowX, y = top + kRowY + kRowPitch * k;
    u16 colour = uiColours.normal;
    // A hovered row gets the highlight even when it is also the chosen one.
    if (k == hovered) {
      DrawHighlight(x, y, kRowWidth, kRowHeight, true);
      colour = uiColours.selected;
    } else if (k == chosen) {
      DrawBox(x, y, kRowWidth, kRowHeight, uiColours.frame);
    }
    PrintLabel(left + 112, top + 17 + kRowPitch * k, descriptions[static_cast<std::size_t>(k)].data(), colour);
  }
  for (i32 b = kHoverSave; b <= kHoverBack; ++b) {
    // From the title the save button is neither drawn nor choosable; load and back keep their
    // places.
    if (b == kHoverSave && titleMode != 0) continue;
    const i32 x = left + kRowX + kButtonWidth * (b - kHoverSave);
    u16 colour = uiColours.normal;
    if (b == hovered) {
      DrawHighlight(x, top + kButtonY, kButtonWidth, kRowHeight, true);
      colour = uiColours.selected;
    }
    // The button labels are LangLine 25, 26 and 27 in save, load, back order.
    const char* label = LangLine(25 + (b - kHoverSave));
    if (label) PrintLabel(x + 16, top + 306, label, colour);
  }
  if (!notice.empty()) {
    // A plain panel over the middle rows, the words centred on it.
    const i32 x = left + kRowX, y = top + kRowY + kRowPitch * 4 + 6, h = 36;
    FillRectClipped(x, y, x + kRowWidth - 1, y + h - 1, uiColours.frame);
    DrawFrame(x - 1, y - 1, x + kRowWidth, y + h, uiColours.talkRed);
    // Centred at 9 pixels per byte: a 20-byte notice starts (256 - 180) / 2 = 38 pixels in.
    const i32 textX = x + (kRowWidth - 9 * static_cast<i32>(notice.size())) / 2;
    PrintLabel(textX, y + 10, notice.c_str(), uiColours.talkRed);
  }
  // The base drawing comes last, over everything this form drew.
  UiForm::Draw();
}

UiForm* SaveLoadFormPtr() { return form.get(); }

void CreateSaveLoadForm() { Create(Form(), 102, UiRect{89, 72, 551, 407}, 0); }

void ReleaseSaveLoadForm() {
  // Releasing a form never made does nothing; FormGone is told before the object is destroyed.
  if (!form) return;
  FormGone(form.get());
  form.reset();
}

void OpenSaveLoad(u32 titleMode) {
  SaveLoadForm& f = Form();
  // Opening with slot 0 chosen lets the save button work without a row click.
  f.chosen = 0;
  f.titleMode = titleMode;
  f.notice.clear();
  if (titleMode != 0) PlaySoundEffect(kChoiceSound);
  ShowForm(&f);
}

SlotLines ParseSlotList(ByteSpan bytes) {
  SlotLines lines{};
  for (u32 k = 0; k < kSlotCount; ++k) {
    SlotLine& line = lines[k];
    // Line k starts at k * 36 bytes of the file.
    const std::size_t at = k * kSlotLineBytes;
    // A short file leaves the rows it does not fully cover empty: with 100 bytes rows 0 and 1 are
    // copied and row 2, needing bytes 72..107, becomes the empty line.
    if (at + kSlotLineBytes <= bytes.size()) {
      line.fill(0);
      std::memcpy(line.data(), bytes.data() + at, kSlotLineBytes);  // the last byte stays a terminator
    } else {
      EmptyLine(line, k);
    }
  }
  return lines;
}

void ReadSlotList() {
  SaveLoadForm& f = Form();
  if (f.listLoaded) return;
  std::vector<u8> bytes;
  // When the path does not resolve the bytes stay empty and all ten rows become empty lines.
  if (auto path = datapath::Resolve(SaveDirectory(), kSlotListName)) {
    std::ifstream in(*path, std::ios::binary);
    bytes.resize(kSlotListBytes);
    if (in) in.read(reinterpret_cast<char*>(bytes.data()), kSlotListBytes);
    // Trimmed to what was actually read; gcount is 0 when the file did not open.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  }
  f.descriptions = ParseSlotList(ByteSpan(bytes));
  f.listLoaded = 1;
}

const SlotLines& SlotListLines() {
  ReadSlotList();
  return Form().descriptions;
}

void BuildSaveLineFormat(const std::string& mapName) {
  // LangLine(24) stands in when there is no map name.
  const char* name = mapName.empty() ? LangLine(24) : mapName.c_str();
  const u32 minutes = MinutesOfDay();
  char tail[64];
  // E.g. 754 minutes gives "12:34" after the name padded to 16 columns.
  std::snprintf(tail, sizeof tail, "%-16s  %02u:%02u", name ? name : "", minutes / 60, minutes % 60);
  saveLineTail = tail;
}

bool WriteSlotLine(i32 slot) {
  if (slot < 0 || slot >= static_cast<i32>(kSlotCount)) return false;
  ReadSlotList();
  SaveLoadForm& f = Form();
  char number[8];
  std::snprintf(number, sizeof number, "%2d. ", slot + 1);
  // E.g. slot 2 gives " 3. " followed by the stored tail.
  const std::string text = number + saveLineTail;
  SlotLine line{};
  std::memcpy(line.data(), text.data(), Big5PrefixLength(text, kSlotLineBytes - 1));

  // The whole 360-byte file is rebuilt from the lines in memory, with only this slot's line
  // replaced.
  std::vector<u8> bytes(kSlotListBytes, 0);
  for (u32 k = 0; k < kSlotCount; ++k) {
    const auto& source = static_cast<i32>(k) == slot ? line : f.descriptions[k];
    std::memcpy(bytes.data() + k * kSlotLineBytes, source.data(), kSlotLineBytes);
  }
  const std::string path = SavePath(kSlotListName);
  if (path.empty() || !WriteFileAtomically(path, bytes)) return false;
  // Cached listings are dropped so a later lookup sees the new file.
  datapath::ForgetListings();
  // Memory changes only after the write succeeded, so a failed write leaves the screen as it was.
  f.descriptions[static_cast<std::size_t>(slot)] = line;
  return true;
}

bool ConfirmedSave(i32 slot) {
  SaveLoadForm& f = Form();
  if (slot < 0 || slot >= static_cast<i32>(kSlotCount)) return false;
  if (!SaveGame(slot)) {
    f.notice = kSaveFailed;
    return false;
  }
  // Still true when only the list line fails: the game itself was saved.
  if (!WriteSlotLine(slot)) f.notice = kSaveFailed;
  return true;
}

void ConfirmedLoad(i32 slot) {
  SaveLoadForm& f = Form();
  // Cleared before the header is read and set back when it fails.
  newGameFlag = 0;
  if (ReadSaveHeader(slot) == 0) {
    // Nothing changes: the pop-up closes and the screen says why.
    newGameFlag = 1;
    f.notice = kLoadFailed;
    if (activeForm != &f) ShowForm(nullptr);
    return;
  }
  // The slot must be set before StartGameLoad.
  loadSlot = slot;
  ApplySettings();
  const bool fromTitle = f.titleMode != 0;
  f.notice.clear();
  while (activeForm) ShowForm(nullptr);
  StartGameLoad(fromTitle);
}

}  // namespace velqara
