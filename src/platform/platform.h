#pragma once
// The operating-system services the game is written against: one window with
// a message queue and a window procedure, message boxes, the cursor and the
// display device. Two back ends provide them: SDL (a real window) and
// headless (no window; input from a replay file, a virtual clock).
#include <functional>
#include <memory>
#include <string>

#include "core/types.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/messages.h"

namespace velqara::platform {

inline constexpr WindowHandle kNoWindow = 0;

using WindowProc = i32 (*)(WindowHandle window, u32 message, u32 wParam, u32 lParam);

struct Message {
  WindowHandle window = kNoWindow;
  u32 message = 0;
  u32 wParam = 0;
  u32 lParam = 0;
};

// Message box flags and results.
inline constexpr u32 kMbOk = 0x00000000;
inline constexpr u32 kMbIconError = 0x00000010;
inline constexpr int kIdOk = 1;

// Window class and window styles used by the shell.
inline constexpr u32 kClassDoubleClicks = 0x0008;
inline constexpr u32 kStylePopupSysMenu = 0x80080000;
inline constexpr u32 kExStyleTopmost = 0x00000008;

struct WindowClass {
  u32 style = 0;
  WindowProc proc = nullptr;
  int icon = 0;
  std::string className;
  std::string menuName;
};

struct Rect {
  i32 left = 0, top = 0, right = 0, bottom = 0;
};

// What a back end does for the window layer.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool Headless() const = 0;
  // The window fills the screen now (the player may have toggled it).
  virtual bool Fullscreen() const { return false; }
  virtual void ScreenSize(i32& width, i32& height) = 0;
  virtual bool OpenWindow(const std::string& title, const Rect& clientRect) = 0;
  virtual void ShowWindow() = 0;
  virtual void CloseWindow() = 0;
  // Turns waiting events into posted messages. With `wait`, blocks until
  // something happens (used while the game is inactive).
  virtual void PumpEvents(bool wait) = 0;
  // Cursor position in the game's 640 x 480 client coordinates.
  virtual void CursorPosition(i32& x, i32& y) = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  virtual int ShowMessageBox(bool owned, const std::string& text, const std::string& caption,
                             u32 flags) = 0;
  virtual DdResult CreateDisplayDevice(std::unique_ptr<DisplayDevice>& out) = 0;
  // The sound output; none when the machine has no usable one.
  virtual std::unique_ptr<AudioDevice> OpenAudioDevice() = 0;
};

void InstallBackend(std::unique_ptr<Backend> backend);
Backend* CurrentBackend();

// Window and message queue.
bool RegisterClass(const WindowClass& windowClass);
WindowHandle CreateWindow(u32 exStyle, const std::string& className, const std::string& title,
                          u32 style, const Rect& rect);
void ShowWindow(WindowHandle window);
bool DestroyWindow(WindowHandle window);
bool WindowExists(WindowHandle window);
i32 DefWindowProc(WindowHandle window, u32 message, u32 wParam, u32 lParam);
i32 SendMessage(WindowHandle window, u32 message, u32 wParam, u32 lParam);
void PostMessage(WindowHandle window, u32 message, u32 wParam, u32 lParam);
void PostQuitMessage(int exitCode);
// True when a message is waiting; copies it without removing it.
bool PeekMessage(Message& out);
// Removes the next message, waiting for one. False for the quit message.
bool GetMessage(Message& out);
void DispatchMessage(const Message& message);
// Blocks until an event arrives (the inactive game's idle).
void WaitMessage();

int MessageBox(WindowHandle owner, const std::string& text, const char* caption, u32 flags);
void SetCursorVisible(bool visible);
void GetCursorPos(i32& x, i32& y);
void ScreenSize(i32& width, i32& height);

// The number of the frame pass about to run (1 for the first); replays and
// recordings count input by it.
void SetUpcomingFramePass(u32 pass);
u32 UpcomingFramePass();

// Called with every input message as it is dispatched (recording).
void SetInputObserver(std::function<void(const Message&)> observer);

// Tests: forget the window, the class and every queued message.
void ResetWindowing();

}  // namespace velqara::platform
