/*
 * Emulates one window with a message queue on top of the installed Backend. All state lives in a
 * single function-local WindowingState. RegisterClass must succeed and a backend must be installed
 * before CreateWindow. SendMessage calls the class's procedure directly, showing input messages to
 * the observer first; PostMessage queues. GetMessage and PeekMessage pump the backend only when
 * the queue is empty, and the posted quit is delivered only after the queue drains.
 */
#include "platform/platform.h"

#include <cstdio>
#include <deque>
#include <utility>

namespace velqara::platform {
namespace {

// The only handle ever issued; Valid accepts nothing else, and after DestroyWindow no handle is
// valid.
constexpr WindowHandle kMainWindow = 1;

struct WindowingState {
  std::unique_ptr<Backend> backend;
  WindowClass windowClass;
  bool classRegistered = false;
  WindowHandle window = kNoWindow;
  std::deque<Message> queue;
  bool quitPosted = false;
  int quitCode = 0;
  u32 upcomingPass = 1;
  std::function<void(const Message&)> inputObserver;
};

WindowingState& State() {
  static WindowingState state;
  return state;
}

bool Valid(WindowHandle window) { return window != kNoWindow && window == State().window; }

}  // namespace

void InstallBackend(std::unique_ptr<Backend> backend) { State().backend = std::move(backend); }
Backend* CurrentBackend() { return State().backend.get(); }

bool RegisterClass(const WindowClass& windowClass) {
  auto& s = State();
  if (windowClass.proc == nullptr || windowClass.className.empty()) return false;
  // Registering the same class name again fails; a different name replaces the stored class.
  if (s.classRegistered && s.windowClass.className == windowClass.className) return false;
  s.windowClass = windowClass;
  s.classRegistered = true;
  return true;
}

WindowHandle CreateWindow(u32 exStyle, const std::string& className, const std::string& title,
                          u32 style, const Rect& rect) {
  auto& s = State();
  if (!s.classRegistered || s.windowClass.className != className || s.backend == nullptr)
    return kNoWindow;
  if (s.window != kNoWindow) return kNoWindow;  // the game has one window
  if (!s.backend->OpenWindow(title, rect)) return kNoWindow;
  s.window = kMainWindow;
  // The window handle is stored first so Valid lets this creation message through to the
  // procedure.
  SendMessage(s.window, kMsgCreate, 0, 0);
  return s.window;
}

void ShowWindow(WindowHandle window) {
  auto& s = State();
  if (!Valid(window)) return;
  s.backend->ShowWindow();
  // A newly shown top-level window becomes the active one.
  SendMessage(window, kMsgActivateApp, 1, 0);
}

bool DestroyWindow(WindowHandle window) {
  auto& s = State();
  if (!Valid(window)) return false;
  // Sent while the handle is still valid, so the procedure receives it before the window is
  // forgotten.
  SendMessage(window, kMsgDestroy, 0, 0);
  s.backend->CloseWindow();
  s.window = kNoWindow;
  return true;
}

bool WindowExists(WindowHandle window) { return Valid(window); }

// Only the close message does anything: it destroys the window. Every message returns 0.
i32 DefWindowProc(WindowHandle window, u32 message, u32 wParam, u32 lParam) {
  if (message == kMsgClose) {
    DestroyWindow(window);
    return 0;
  }
  return 0;
}

i32 SendMessage(WindowHandle window, u32 message, u32 wParam, u32 lParam) {
  auto& s = State();
  if (!Valid(window) || s.windowClass.proc == nullptr) return 0;
  // The observer sees input messages whether they were sent directly or dispatched from the queue.
  if (IsInputMessage(message) && s.inputObserver) s.inputObserver({window, message, wParam, lParam});
  return s.windowClass.proc(window, message, wParam, lParam);
}

void PostMessage(WindowHandle window, u32 message, u32 wParam, u32 lParam) {
  // The handle is not checked here; SendMessage drops the message at dispatch if the window is
  // gone.
  State().queue.push_back({window, message, wParam, lParam});
}

void PostQuitMessage(int exitCode) {
  auto& s = State();
  s.quitPosted = true;
  s.quitCode = exitCode;
}

bool PeekMessage(Message& out) {
  auto& s = State();
  // Pumps without blocking and never removes a message, so a later GetMessage still returns it;
  // the quit flag also stays set.
  if (s.queue.empty() && s.backend) s.backend->PumpEvents(false);
  if (!s.queue.empty()) {
    out = s.queue.front();
    return true;
  }
  // The quit message comes once the queue is otherwise empty.
  if (s.quitPosted) {
    out = {kNoWindow, kMsgQuit, static_cast<u32>(s.quitCode), 0};
    return true;
  }
  return false;
}

bool GetMessage(Message& out) {
  auto& s = State();
  while (true) {
    // No pumping once quit is posted, so the quit arrives as soon as the queue drains.
    if (s.queue.empty() && s.backend && !s.quitPosted) s.backend->PumpEvents(false);
    if (!s.queue.empty()) {
      out = s.queue.front();
      s.queue.pop_front();
      return true;
    }
    if (s.quitPosted) {
      // Cleared so the quit message is returned once.
      s.quitPosted = false;
      out = {kNoWindow, kMsgQuit, static_cast<u32>(s.quitCode), 0};
      return false;
    }
    // Without a backend an empty queue ends the wait with false and leaves out unchanged.
    if (s.backend == nullptr) return false;
    // Blocks for new events, then the loop checks the queue again.
    s.backend->PumpEvents(true);
  }
}

void DispatchMessage(const Message& message) {
  // The quit message carries no window and is never passed to the procedure.
  if (message.message == kMsgQuit) return;
  SendMessage(message.window, message.message, message.wParam, message.lParam);
}

void WaitMessage() {
  auto& s = State();
  if (s.queue.empty() && !s.quitPosted && s.backend) s.backend->PumpEvents(true);
}

int MessageBox(WindowHandle owner, const std::string& text, const char* caption, u32 flags) {
  auto& s = State();
  // A null caption gets the title "Error".
  const std::string title = caption ? caption : "Error";  // the system's default title
  if (s.backend == nullptr) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    // Without a backend the text goes to stderr and the box counts as answered with OK.
    return kIdOk;
  }
  return s.backend->ShowMessageBox(Valid(owner), text, title, flags);
}

void SetCursorVisible(bool visible) {
  if (auto* b = CurrentBackend()) b->SetCursorVisible(visible);
}

void GetCursorPos(i32& x, i32& y) {
  x = y = 0;
  if (auto* b = CurrentBackend()) b->CursorPosition(x, y);
}

void ScreenSize(i32& width, i32& height) {
  // 640 x 480 stays the answer when no backend is installed.
  width = 640;
  height = 480;
  if (auto* b = CurrentBackend()) b->ScreenSize(width, height);
}

void SetUpcomingFramePass(u32 pass) { State().upcomingPass = pass; }
u32 UpcomingFramePass() { return State().upcomingPass; }

void SetInputObserver(std::function<void(const Message&)> observer) {
  State().inputObserver = std::move(observer);
}

// The installed backend is kept.
void ResetWindowing() {
  auto& s = State();
  s.windowClass = {};
  s.classRegistered = false;
  s.window = kNoWindow;
  s.queue.clear();
  s.quitPosted = false;
  s.quitCode = 0;
  s.upcomingPass = 1;
  s.inputObserver = nullptr;
}

}  // namespace velqara::platform
