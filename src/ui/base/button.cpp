#include "ui/base/button.h"

namespace velqara {

// Placeholders until buttons draw.
void ResetButton(Button& button) {
  button.lastTick = button.nowTick = 0;
  button.availability = kButtonHidden;
}
bool LoadButtonImages(Button&, u32) { return false; }
bool LoadButtonAnimation(Button&, u32) { return false; }
void AnimateButton(Button&) {}
void DrawButton(Button&, i32, i32, u16*) {}
i32 HitTestButtons(Button* const*, u32, i32, i32) { return -1; }
void FreeButton(Button& button) { button.pictures.Clear(); }

}  // namespace velqara
