#pragma once
// Construction of the two back ends.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input_script.h"
#include "platform/memory_display.h"
#include "platform/platform.h"

namespace velqara::platform {

struct DisplayOptions {
  PixelLayoutChoice layout = PixelLayoutChoice::Rgb565;
  bool fullscreen = false;
  bool vsync = true;  // wait for vertical sync, or cap at 60 presents a second
  int scale = 0;      // window scale; 0 picks the largest that fits the desktop
};

// A real window through SDL. Answers none (with `error` set) when no video
// device can be opened. `script` is input replayed on top of the player's
// own, each event at its frame pass (a window run of a recorded play).
std::unique_ptr<Backend> MakeSdlBackend(const DisplayOptions& options, std::string& error,
                                        std::vector<InputEvent> script = {});

struct HeadlessOptions {
  DisplayOptions display;
  u32 msPerFrame = 16;             // virtual time per presented frame
  std::vector<InputEvent> events;  // replayed input
  // Input that arrives while the game runs: before each frame pass the
  // backend asks for the events up to that pass, and the source appends
  // them (in order) to `more`, waiting for them as long as it must.
  std::function<void(u32 pass, std::vector<InputEvent>& more)> liveInput;
};

// No window: input comes from `events`, the clock is virtual.
std::unique_ptr<Backend> MakeHeadlessBackend(const HeadlessOptions& options);

// Posts the window message(s) an input event stands for (mouse, keys, quit).
// Mouse events also move `cursorX`/`cursorY`.
void PostInputEvent(WindowHandle window, const InputEvent& event, u32& buttons, i32& cursorX,
                    i32& cursorY);

}  // namespace velqara::platform
