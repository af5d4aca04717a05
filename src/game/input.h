#pragma once
// Input state. Every window message passes through HandleInput, which
// records it into plain flags that the frame callbacks read and clear: the
// world recorder while no interface form is open, the form recorder (whose
// flags the interface owns, ui/base/interface.h) while one is.
#include <array>

#include "core/types.h"

namespace velqara {

// World input flags (0 or 1). keyDown is indexed by set-1 scan code.
extern std::array<u32, 256> keyDown;
extern u32 leftDown;
extern u32 leftUp;
extern u32 rightDown;
extern u32 mouseMoved;
extern u16 mouseX;
extern u16 mouseY;

// Scan-code indexes of a virtual key: up to two, the second or both 0 when
// unused, and whether the key-up message clears the first.
struct KeyIndexes {
  u8 first = 0;
  u8 second = 0;
  bool clearedOnKeyUp = false;
};
KeyIndexes KeyTableEntry(u32 virtualKey);

void HandleInput(u32 message, u32 wParam, u32 lParam);
void ClearKeys();
void ResetMouse();

// Tests: every flag back to its start value.
void ResetInput();

}  // namespace velqara
