#pragma once
// The battle's command panel below the views: the field's overview, the
// hand, the buttons, a panel per fighter with portrait, bars and time
// gauge, the pending commands, the selection marker, the object and move
// lists, the target portraits and the pointer. Drawing it also decides what
// the mouse is over, and fills the time gauges.
#include <array>

#include "core/types.h"

namespace velqara {

// Hover ids (0 = nothing): 1..5 hand cards, 10..13 portraits, 35 the object
// button, 37 the escape button, 40..44 object rows, 50..59 move rows,
// 100..103 target portraits.
inline constexpr u32 kHoverObjectButton = 35;
inline constexpr u32 kHoverEscapeButton = 37;
inline constexpr u32 kHoverObjectRow = 40;
inline constexpr u32 kHoverMoveRow = 50;
inline constexpr u32 kHoverTarget = 100;
inline constexpr u32 kMoveListBase = 1000;
inline constexpr u8 kNoHoverObject = 255;

extern u32 hoverId;
extern u8 hoverObject;  // object under the mouse in the object list
extern u8 hoverMove;    // move under the mouse in the move list

struct PanelColumn {
  i32 portraitX, labelX, barX, gaugeX;
};
inline constexpr std::array<PanelColumn, 4> kPanelColumns = {{
    {31, 69, 14, 14},
    {133, 170, 115, 115},
    {437, 437, 472, 437},
    {539, 538, 573, 538},
}};

// The moves (up to ten, in learned order) the fighter of `slot` has in the
// category of `suit`.
std::array<u16, 10> MoveListFor(u32 slot, u8 suit);
// A bar's length of `full` pixels for value out of maximum.
u32 BarLength(u32 value, u32 maximum, u32 full);

// Draws the panel into the screen window at frame time `now`.
void DrawCommandPanel(u32 now);
// Releases the card of a party fighter's command and clears the command.
void DropCommand(u32 slot);

}  // namespace velqara
