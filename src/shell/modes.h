#pragma once
// The frame callback: the current game mode's per-frame function. Modes hand
// over by storing another function here.
#include <string>

namespace velqara {

using FrameCallback = void (*)();
extern FrameCallback frameCallback;

// Modes register a name for themselves; headless runs report the mode by it.
void RegisterModeName(FrameCallback mode, const char* name);
std::string ModeName(FrameCallback mode);

}  // namespace velqara
