#pragma once
// The spine of the program: start-up, the window, the frame loop and
// shutdown. All game state is global and lives for the whole run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/display_handles.h"
#include "gfx/screen.h"
#include "platform/platform.h"

namespace velqara {

extern platform::WindowHandle mainWindow;
extern u32 appActive;

// The screen object. Created at program start (before the window exists)
// and destroyed at exit; none outside that span.
CDXScreen* Screen();
void CreateScreenObject(CDXScreen::DeviceFactory factory = nullptr);
void DestroyScreenObject();

// The game's entry: returns the exit code of the final quit message, or 0
// when the window or the video cannot be set up (StartupFailed() tells).
int WinMain();
bool StartupFailed();

int CreateMainWindow();
int InitVideoAndSound(platform::WindowHandle window);
int InitVideo(platform::WindowHandle window);
int InitGame(u32 layoutFlag, u16* pixels, platform::DisplayDevice* ddraw, CDXSurface* front,
             CDXSurface* back);
void RunFramePass();
i32 MainWndProc(platform::WindowHandle window, u32 message, u32 wParam, u32 lParam);
void ShutdownGame();
// The frame loop of WinMain, until the quit message; answers its code.
int RunMessageLoop();

// Runs after every frame pass of the frame loop with the pass's number
// (headless runs count passes, write screenshots and stop with it).
void SetAfterFramePass(std::function<void(u32 pass)> hook);
// The first mode InitGame installs (the title's set-up unless changed).
void SetFirstMode(void (*mode)());
u32 FramePassesRun();

// Tests: the names of the shutdown steps in the order ShutdownGame ran them.
void TraceShutdown(std::vector<std::string>* trace);
// Tests: make the work block allocation fail.
void FailWorkBlockAllocation(bool fail);
// Tests: forget every global of the shell.
void ResetShell();

}  // namespace velqara
