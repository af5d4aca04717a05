/*
 * Holds the one active form and the one behind it, loads the frame pictures, icons and cursor at
 * start-up, and runs the interface frame. InterfaceFrame hands the single recorded message to the
 * active form, then draws the back form, the active form and the cursor. A destroyed form reaches
 * this layer through FormGone, which keeps the two form pointers from dangling.
 */
#include "ui/base/interface.h"

#include <string>

#include "core/clock.h"
#include "core/debug.h"
#include "platform/report.h"
#include "gfx/clipped.h"
#include "gfx/draw_page.h"
#include "ui/data/fonts.h"

namespace velqara {

UiForm* activeForm = nullptr;
UiForm* backForm = nullptr;
u32 formMessage = 0;
u32 formWParam = 0;
u32 formLParam = 0;
i32 cursorPointX = 0;
i32 cursorPointY = 0;

namespace {

struct InterfaceState {
  u32 clock = 0;
  std::array<std::vector<u8>, kFramePictureCount> framePictures;
  IconTable icons;
  std::vector<u8> cursor;
};
InterfaceState state;

void LoadFramePictures() {
  // Cleared first, so a missing Forms\0000.bin or an entry that fails to load leaves those
  // pictures empty, not stale.
  for (auto& p : state.framePictures) p = {};
  std::string path;
  if (!LocateDataFile(path, "Forms\\0000.bin")) return;
  for (u32 i = 0; i < kFramePictureCount; ++i)
    if (auto entry = LoadIndexedEntry(path, i)) state.framePictures[i] = std::move(*entry);
}

void LoadIcons() {
  state.icons = {};
  std::string path;
  if (!LocateDataFile(path, "Forms\\Icons.bin")) return;
  if (auto table = LoadIconTable(path)) state.icons = std::move(*table);
}

void LoadCursor() {
  state.cursor = {};
  std::string path;
  std::optional<std::vector<u8>> cursor;
  if (LocateDataFile(path, "Forms\\Cursor.rle")) cursor = LoadImageFile(kUiRunBitmapKind, path, false);
  // A cursor that is not found and one that does not load are both reported; the cursor stays
  // empty, and InterfaceFrame then draws none.
  if (!cursor) {
    ReportFailure("CursorImage", "OBUI\\Gameui", 213);
    return;
  }
  state.cursor = std::move(*cursor);
}

}  // namespace

void InitInterface(void (*createForms)()) {
  InitTextPrinters();  // Lang.str, the fonts, their shadows and spacings

  if (createForms) createForms();
  LoadFramePictures();
  LoadIcons();
  LoadCursor();
}

void ShutdownInterface(void (*releaseForms)()) {
  if (releaseForms) releaseForms();
  for (auto& p : state.framePictures) p = {};
  state.icons = {};

  FreeTextPrinters();  // the fonts, and the Lang.str text and its line table

  state.cursor = {};
}

bool InterfaceFormOpen() { return activeForm != nullptr; }

void ShowForm(UiForm* form) {
  if (form) {
    activeForm = form;
  } else if (backForm) {
    activeForm = backForm;
    backForm = nullptr;
  } else {
    activeForm = nullptr;
  }
}

void PushForm(UiForm* form) {
  // Only one form is held behind: a form that was already behind the active one is no longer drawn
  // or restored.
  backForm = activeForm;
  activeForm = form;
}

void FormGone(UiForm* form) {
  if (form == nullptr) return;
  if (backForm == form) backForm = nullptr;
  if (activeForm == form) {
    // The form behind takes over; a form held in both slots loses both, because the first test has
    // already cleared backForm.
    activeForm = backForm;
    backForm = nullptr;
  }
}

void InterfaceFrame() {
  if (activeForm == nullptr) return;
  state.clock = TimeGetTime();
  if (formMessage != 0) {
    // Copied and cleared before dispatch, so each recorded message reaches a form once; 0 means no
    // message.
    const u32 message = formMessage;
    formMessage = 0;
    DispatchInput(*activeForm, message, formWParam, formLParam);
  }
  // The message may have closed the interface: nothing is left to draw.
  if (activeForm == nullptr) return;
  // Drawing sits between SelectDrawPage(0) and SelectDrawPage(1), and nothing is drawn when the
  // first fails; the order gives the layering, with the cursor on top.
  if (!SelectDrawPage(0)) return;
  if (backForm) backForm->Draw();
  activeForm->Draw();
  if (!state.cursor.empty()) DrawUiRunBitmap(cursorPointX, cursorPointY, state.cursor);
  SelectDrawPage(1);
}

u32 InterfaceClock() { return state.clock; }

ByteSpan FramePicture(u32 index) {
  if (index >= kFramePictureCount) return {};
  return state.framePictures[index];
}

const std::vector<Icon>& InterfaceIcons() { return state.icons.icons; }
ByteSpan InterfaceCursor() { return state.cursor; }

void ResetInterface() {
  activeForm = backForm = nullptr;
  ResetFocus();
  // Frees what the start-up loaded, but not the text printers, which only ShutdownInterface frees.
  state = InterfaceState{};
  ResetFileServices();
}

}  // namespace velqara
