/*
 * Runs the game without a window. Input comes from a list of recorded events, optionally extended
 * by a live source, and each is posted as window messages once its frame pass comes. Time is a
 * virtual clock that moves only when a frame is presented or while the game is inactive. An
 * Inactive event holds back the rest of the list: the backend posts deactivation, lets that time
 * pass in steps on waiting pumps, then posts activation and resumes the list.
 */
#include <algorithm>
#include <cstdio>

#include "core/clock.h"
#include "platform/backends.h"

namespace velqara::platform {
namespace {

constexpr u32 kMkLButton = 0x0001;
constexpr u32 kMkRButton = 0x0002;

class HeadlessBackend final : public Backend {
 public:
  // Starts the virtual clock at 0, so runs with the same events see the same times.
  explicit HeadlessBackend(const HeadlessOptions& options) : options_(options), events_(options.events) {
    UseVirtualClock(0);
  }

  bool Headless() const override { return true; }
  void ScreenSize(i32& width, i32& height) override {
    width = 1920;
    height = 1080;
  }
  bool OpenWindow(const std::string&, const Rect&) override { return true; }
  void ShowWindow() override {}
  void CloseWindow() override {}

  void PumpEvents(bool wait) override {
    if (inactiveLeft_ > 0) {
      // Time passes while the game sits in the background.
      if (!wait) return;
      // Each waiting pump moves the clock by at most one frame's time, and at least 1 ms. With 40
      // ms left and 16 ms frames it takes 16, 16 and then 8, and activation is posted on the last
      // step.
      const u32 step = std::min(inactiveLeft_, std::max<u32>(options_.msPerFrame, 1));
      AdvanceVirtualClock(step);
      inactiveLeft_ -= step;
      if (inactiveLeft_ == 0) PostMessage(1, kMsgActivateApp, 1, 0);
      return;
    }
    // Live events are appended before the list is scanned, so those due at this pass are posted
    // now.
    if (options_.liveInput) options_.liveInput(UpcomingFramePass(), events_);
    const auto& events = events_;
    // Events due at or before the coming frame pass are posted in order; next_ keeps the place
    // between pumps.
    while (next_ < events.size() && events[next_].frame <= UpcomingFramePass()) {
      const InputEvent& ev = events[next_++];
      if (ev.kind == InputKind::Inactive) {
        PostMessage(1, kMsgActivateApp, 0, 0);
        // A zero-length inactive period deactivates and reactivates at once, and posting goes on.
        if (ev.ms == 0) {
          PostMessage(1, kMsgActivateApp, 1, 0);
          continue;
        }
        inactiveLeft_ = ev.ms;
        return;  // later input waits until the game is active again
      }
      PostInputEvent(1, ev, buttons_, cursorX_, cursorY_);
    }
  }

  void CursorPosition(i32& x, i32& y) override {
    x = cursorX_;
    y = cursorY_;
  }
  void SetCursorVisible(bool) override {}

  int ShowMessageBox(bool, const std::string& text, const std::string& caption, u32) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return kIdOk;
  }

  std::unique_ptr<AudioDevice> OpenAudioDevice() override { return MakeNullAudioDevice(); }

  DdResult CreateDisplayDevice(std::unique_ptr<DisplayDevice>& out) override {
    const u32 step = options_.msPerFrame;
    // Each present advances the clock by one frame's time, so game time follows the frames
    // presented.
    out = std::make_unique<MemoryDisplayDevice>(
        options_.display.layout, [step](const MemorySurface&) { AdvanceVirtualClock(step); });
    return kDdOk;
  }

 private:
  HeadlessOptions options_;
  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
  u32 inactiveLeft_ = 0;
  u32 buttons_ = 0;
  i32 cursorX_ = 320;
  i32 cursorY_ = 240;
};

}  // namespace

void PostInputEvent(WindowHandle window, const InputEvent& ev, u32& buttons, i32& cursorX,
                    i32& cursorY) {
  // Mouse messages also record the position, which CursorPosition later returns.
  auto mouse = [&](u32 message) {
    cursorX = ev.x;
    cursorY = ev.y;
    PostMessage(window, message, buttons, MakeMouseLParam(ev.x, ev.y));
  };
  switch (ev.kind) {
    case InputKind::Move: mouse(kMsgMouseMove); break;
    // The button mask is updated before the message, so the message carries the state after the
    // press or release.
    case InputKind::LeftDown: buttons |= kMkLButton; mouse(kMsgLButtonDown); break;
    case InputKind::LeftUp: buttons &= ~kMkLButton; mouse(kMsgLButtonUp); break;
    case InputKind::RightDown: buttons |= kMkRButton; mouse(kMsgRButtonDown); break;
    case InputKind::RightUp: buttons &= ~kMkRButton; mouse(kMsgRButtonUp); break;
    case InputKind::KeyDown: PostMessage(window, kMsgKeyDown, ev.key, 0x00000001); break;
    case InputKind::KeyUp: PostMessage(window, kMsgKeyUp, ev.key, 0xC0000001); break;
    case InputKind::Quit: PostMessage(window, kMsgClose, 0, 0); break;
    case InputKind::Inactive: break;
  }
}

std::unique_ptr<Backend> MakeHeadlessBackend(const HeadlessOptions& options) {
  return std::make_unique<HeadlessBackend>(options);
}

}  // namespace velqara::platform
