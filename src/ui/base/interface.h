#pragma once
// The interface layer: one active form (and one form behind it) that gets
// the frame's input, drawn with the form behind it and the interface's
// cursor on top of whatever the game mode drew; its start-up and shut-down
// (language lines, fonts, forms, frame pictures, icons, cursor).
#include <array>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"
#include "ui/base/file_services.h"
#include "ui/base/window.h"

namespace velqara {

// The form that takes the input, and the one drawn behind it (a form
// opened over another); null when no interface is up.
extern UiForm* activeForm;
extern UiForm* backForm;

// The last key or mouse message recorded while a form is open; the
// interface frame hands it to the form and clears formMessage.
extern u32 formMessage;
extern u32 formWParam;
extern u32 formLParam;

// The system cursor position in client coordinates, read once per frame pass.
extern i32 cursorPointX;
extern i32 cursorPointY;

// The game's forms are created after the fonts and before the pictures by
// `createForms`, and released first by `releaseForms` (the caller above
// this layer names them; none = no forms).
void InitInterface(void (*createForms)() = nullptr);
void ShutdownInterface(void (*releaseForms)() = nullptr);

// True while a form is active (the world's input then goes to the form).
bool InterfaceFormOpen();
// Makes the form the active one; with null closes the active form, bringing
// back the one behind it if any (else the interface closes).
void ShowForm(UiForm* form);
// Opens a form over the active one, which stays drawn behind it.
void PushForm(UiForm* form);
// Forgets a form that is being destroyed wherever the layer holds it.
void FormGone(UiForm* form);

// The interface's frame: with a form active, reads the interface clock,
// hands the frame's recorded input message to the active form, and draws
// the form behind, the active form and the cursor into the screen window.
void InterfaceFrame();
// The millisecond reading of the last interface frame.
u32 InterfaceClock();

// What the start-up loaded: the nine coverage pictures of the tiled frame
// ("Forms\0000.bin" entries 0..8: top-left, top, top-right, left, middle,
// right, bottom-left, bottom, bottom-right; empty when missing), the icon
// table and the cursor (a UI run bitmap).
inline constexpr u32 kFramePictureCount = 9;
ByteSpan FramePicture(u32 index);
const std::vector<Icon>& InterfaceIcons();
ByteSpan InterfaceCursor();

// Tests: no forms, no focus, nothing loaded, the disc forgotten.
void ResetInterface();

}  // namespace velqara
