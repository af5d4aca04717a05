#pragma once
// Input files for headless runs and recordings: one event per line,
// "FRAME EVENT ARGS", blank lines and '#' comments ignored. FRAME is the
// number of the frame pass (1 for the first) before which the event is
// handled. Events:
//   move X Y | ldown X Y | lup X Y | rdown X Y | rup X Y   (game coordinates)
//   keydown KEY | keyup KEY
//   quit                       close the window
//   inactive MS                the game loses activation for MS milliseconds
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace velqara::platform {

enum class InputKind { Move, LeftDown, LeftUp, RightDown, RightUp, KeyDown, KeyUp, Quit, Inactive };

struct InputEvent {
  u32 frame = 0;
  InputKind kind = InputKind::Move;
  i32 x = 0;   // mouse events
  i32 y = 0;
  u32 key = 0; // virtual-key code for key events
  u32 ms = 0;  // inactive
};

struct InputParseResult {
  std::vector<InputEvent> events;  // in file order, frames never decreasing
  std::string error;               // empty on success
  int errorLine = 0;
};

InputParseResult ParseInputScript(std::string_view text);

// Key names of the input format ("A", "7", "F5", "Esc", "PageUp", ...).
std::optional<u32> KeyFromName(std::string_view name);
std::optional<std::string> NameOfKey(u32 virtualKey);

// One line (without newline) for an input message, or none when the message
// is not one the format carries.
std::optional<std::string> FormatInputMessage(u32 frame, u32 message, u32 wParam, u32 lParam);

}  // namespace velqara::platform
