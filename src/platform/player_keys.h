#pragma once
// The port's own comforts that the game never sees as input: the
// screenshot key's request, and a game controller's mapping onto the mouse
// and the keys the game knows.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/types.h"

namespace velqara::platform {

// The back end asks for a screenshot (the key); the shell takes the request
// after the frame pass and writes the screen there.
void RequestScreenshot(std::string path);
std::optional<std::string> TakeScreenshotRequest();
// "velqara-YYYYMMDD-HHMMSS.png" in `dir` for the local time `when`, with
// "-2", "-3" ... before ".png" when that name is taken.
std::filesystem::path ScreenshotPath(const std::filesystem::path& dir, std::chrono::system_clock::time_point when);

// A controller's buttons, as the port reads them.
enum class PadButton { A, B, X, Y, Back, Start, Up, Down, Left, Right, Other };
// What a button stands for: the left or right mouse button at the pointer,
// or a key (its virtual-key code).
struct PadAction {
  enum Kind { None, LeftButton, RightButton, Key } kind = None;
  u32 key = 0;
};
PadAction PadActionFor(PadButton button);
// The pointer's move along one axis for a stick at `axis` (-32768..32767)
// held for `ms` milliseconds: nothing inside the dead zone, then faster the
// further the stick leans, up to kPadPointerSpeed pixels a second. `carry`
// keeps the fraction of a pixel between calls.
inline constexpr i32 kPadDeadZone = 8000;
inline constexpr float kPadPointerSpeed = 640.0f;
i32 PadPointerStep(i32 axis, u32 ms, float& carry);

}  // namespace velqara::platform
