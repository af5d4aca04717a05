/*
 * Runs the game on SDL: it opens a window whose renderer shows a fixed 640 x 480 picture at an
 * integer scale, and turns keyboard, mouse, window and game controller events into the game's
 * window messages. PumpEvents drives input, in this order: queued SDL events first, then the
 * stick-driven pointer, then any replayed script events due by the coming frame pass. Frames
 * arrive through the display device made by CreateDisplayDevice, whose callback uploads each
 * memory surface to a streaming texture and presents it. The mouse, the controller and the script
 * share one button mask, and CursorPosition picks which of three pointer positions is current.
 */
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/clock.h"
#include "core/debug.h"
#include "core/user_dirs.h"
#include "platform/backends.h"
#include "platform/player_keys.h"

namespace velqara::platform {
namespace {

constexpr u32 kMkLButton = 0x0001;
constexpr u32 kMkRButton = 0x0002;
constexpr WindowHandle kWindow = 1;
// Integer division makes this 16 ms, so the cap allows at most about 62 presents a second.
constexpr u32 kCapIntervalMs = 1000 / 60;

// SDL key to virtual-key code; 0 for keys the game has no code for.
u32 VirtualKeyFor(const SDL_Keysym& key) {
  // Letters and digits are contiguous in SDL's key codes, so an offset maps them: SDLK_c gives 'A'
  // + 2 = 'C', and SDLK_F5 gives kF1 + 4.
  const SDL_Keycode k = key.sym;
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<u32>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<u32>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return vk::kF1 + static_cast<u32>(k - SDLK_F1);
  switch (k) {
    case SDLK_ESCAPE: return vk::kEscape;
    case SDLK_RETURN: case SDLK_KP_ENTER: return vk::kReturn;
    case SDLK_SPACE: return vk::kSpace;
    case SDLK_TAB: return vk::kTab;
    case SDLK_BACKSPACE: return vk::kBack;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return vk::kShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return vk::kControl;
    case SDLK_LALT: case SDLK_RALT: return vk::kMenu;
    case SDLK_UP: return vk::kUp;
    case SDLK_DOWN: return vk::kDown;
    case SDLK_LEFT: return vk::kLeft;
    case SDLK_RIGHT: return vk::kRight;
    case SDLK_HOME: return vk::kHome;
    case SDLK_END: return vk::kEnd;
    case SDLK_PAGEUP: return vk::kPrior;
    case SDLK_PAGEDOWN: return vk::kNext;
    case SDLK_INSERT: return vk::kInsert;
    case SDLK_DELETE: return vk::kDelete;
    case SDLK_KP_MINUS: return vk::kSubtract;
    case SDLK_KP_PLUS: return vk::kAdd;
    case SDLK_KP_5: return vk::kNumpad5;
    default: return 0;
  }
}

class SdlBackend final : public Backend {
 public:
  SdlBackend(const DisplayOptions& options, std::vector<InputEvent> script)
      : options_(options), script_(std::move(script)) {}

  ~SdlBackend() override {
    // Controllers are closed first, then the texture before the renderer that made it, and the
    // renderer before its window; SDL_Quit comes last.
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool Start(std::string& error) {
    // Hints are set before the video subsystem starts so that its setup sees them.
    SDL_SetHint(SDL_HINT_APP_NAME, "Velqara");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Video is the only subsystem whose failure stops start-up; the error text goes back to
    // MakeSdlBackend's caller.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return false;
    }
    // A machine without controller support plays with mouse and keys.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) DebugPrint("no game controllers: %s\n", SDL_GetError());
    UseRealClock();
    return true;
  }

  bool Headless() const override { return false; }

  bool Fullscreen() const override {
    // Before a window exists, the answer comes from the requested options.
    return window_ ? (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 : options_.fullscreen;
  }

  void ScreenSize(i32& width, i32& height) override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      width = mode.w;
      height = mode.h;
    } else {
      // Used when the desktop mode of display 0 cannot be read.
      width = 640;
      height = 480;
    }
  }

  // The requested rectangle is ignored: the window is always centred and sized as a multiple of
  // 640 x 480.
  bool OpenWindow(const std::string& title, const Rect&) override {
    int scale = options_.scale;
    if (scale <= 0) {
      SDL_Rect usable{0, 0, 640, 480};
      SDL_GetDisplayUsableBounds(0, &usable);
      // Leave room for the window frame.
      scale = std::max(1, std::min((usable.w - 32) / 640, (usable.h - 64) / 480));
    }
    // The window starts hidden and only appears through ShowWindow.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               640 * scale, 480 * scale, flags);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, 640, 480);
    const Uint32 vsync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    // The software fallback is created without the vsync flag.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    // With a logical size and integer scaling, the renderer letterboxes the picture at whole
    // multiples and maps mouse coordinates back to 640 x 480.
    SDL_RenderSetLogicalSize(renderer_, 640, 480);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    return true;
  }

  void ShowWindow() override {
    if (!window_) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  }

  void CloseWindow() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // Nulling the handles keeps the destructor from destroying them a second time; Present makes a
    // new texture once a renderer exists again.
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  void PumpEvents(bool wait) override {
    SDL_Event e;
    // When waiting, it blocks at most 100 ms for the first event and then drains whatever else is
    // queued without blocking.
    bool got = wait ? SDL_WaitEventTimeout(&e, 100) != 0 : SDL_PollEvent(&e) != 0;
    while (got) {
      Translate(e);
      got = SDL_PollEvent(&e) != 0;
    }
    // These run on every pump, even when no SDL event came, so the stick pointer moves and
    // scripted input arrives on time.
    MovePadPointer();
    PostScriptedInput();
  }

  void CursorPosition(i32& x, i32& y) override {
    // Priority: a scripted pointer, then the stick-driven pointer, then the real mouse, converted
    // to picture coordinates.
    if (scriptedCursor_) {
      x = scriptX_;
      y = scriptY_;
      return;
    }
    if (padCursor_) {
      x = padX_;
      y = padY_;
      return;
    }
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    ToGame(wx, wy, x, y);
  }

  void SetCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

  int ShowMessageBox(bool owned, const std::string& text, const std::string& caption, u32) override {
    // The text also goes to stderr, so it can be seen when no message box can be shown; the answer
    // is always kIdOk.
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(),
                             owned ? window_ : nullptr);
    return kIdOk;
  }

  // A machine without sound output runs the game silent, with one debug line
  // to say why.
  std::unique_ptr<AudioDevice> OpenAudioDevice() override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      DebugPrint("no sound: %s\n", SDL_GetError());
      return nullptr;
    }
    std::string error;
    auto device = MakeSdlAudioDevice(error);
    if (!device) DebugPrint("no sound: %s\n", error.c_str());
    return device;
  }

  DdResult CreateDisplayDevice(std::unique_ptr<DisplayDevice>& out) override {
    out = std::make_unique<MemoryDisplayDevice>(
        options_.layout, [this](const MemorySurface& s) { Present(s); });
    return kDdOk;
  }

 private:
  // Window coordinates to the 640 x 480 game picture, whatever the scale.
  void ToGame(int wx, int wy, i32& x, i32& y) {
    float lx = static_cast<float>(wx), ly = static_cast<float>(wy);
    // Without a renderer, window coordinates pass through unchanged.
    if (renderer_) SDL_RenderWindowToLogical(renderer_, wx, wy, &lx, &ly);
    x = static_cast<i32>(lx);
    y = static_cast<i32>(ly);
  }

  void Present(const MemorySurface& s) {
    if (!renderer_) return;
    // The texture is made on the first frame and keeps that first surface's size; its format
    // follows the chosen pixel layout.
    if (!texture_) {
      const Uint32 format = options_.layout == PixelLayoutChoice::Rgb555 ? SDL_PIXELFORMAT_RGB555
                                                                         : SDL_PIXELFORMAT_RGB565;
      texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING,
                                   static_cast<int>(s.Width()), static_cast<int>(s.Height()));
      if (!texture_) return;
    }
    SDL_UpdateTexture(texture_, nullptr, s.Pixels(), s.Pitch());
    Redraw();
    if (options_.vsync) {
      // Vertical sync may be unavailable (or ignored); never present more
      // than 60 times a second all the same.
      const Uint64 now = SDL_GetTicks64();
      // lastPresent_ of 0 means nothing has been presented yet. Example: last present at 1000 ms
      // and now 1010 ms gives a delay of 16 - 10 = 6 ms.
      if (lastPresent_ != 0 && now - lastPresent_ < kCapIntervalMs)
        SDL_Delay(static_cast<Uint32>(kCapIntervalMs - (now - lastPresent_)));
      // The time is read again after the delay, so the next interval is measured from the actual
      // present.
      lastPresent_ = SDL_GetTicks64();
    }
  }

  void Redraw() {
    if (!renderer_ || !texture_) return;
    // Clearing to black fills the letterbox bars around the scaled picture.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void ToggleFullscreen() {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The picture is drawn again at once so that the new window size does not stay blank until the
    // next frame.
    Redraw();
  }

  // The renderer has already turned the coordinates of mouse events into
  // those of the 640 x 480 picture (its logical size).
  void PostMouse(u32 message, int lx, int ly) {
    // Positions over the letterbox bars can fall outside the picture; for example, -5 becomes 0
    // and 700 becomes 639.
    const i32 x = std::clamp(lx, 0, 639);
    const i32 y = std::clamp(ly, 0, 479);
    PostMessage(kWindow, message, buttons_, MakeMouseLParam(x, y));
  }

  // Replayed input due by the coming frame pass. A pause in the background
  // lasts its milliseconds of real time.
  void PostScriptedInput() {
    // A pending pause holds back all later script events; once its deadline passes, the game is
    // told it is active again before the remaining events go out.
    if (inactiveUntil_ != 0) {
      if (SDL_GetTicks64() < inactiveUntil_) return;
      inactiveUntil_ = 0;
      PostMessage(kWindow, kMsgActivateApp, 1, 0);
    }
    // Events are sent in order until one is due after the upcoming frame pass; nextScripted_ never
    // moves back.
    while (nextScripted_ < script_.size() && script_[nextScripted_].frame <= UpcomingFramePass()) {
      const InputEvent& ev = script_[nextScripted_++];
      if (ev.kind == InputKind::Inactive) {
        PostMessage(kWindow, kMsgActivateApp, 0, 0);
        // A pause of 0 ms sends a deactivate and a reactivate together and goes on with the
        // script.
        if (ev.ms == 0) {
          PostMessage(kWindow, kMsgActivateApp, 1, 0);
          continue;
        }
        // Returning here leaves the remaining events for the pumps that come after the deadline.
        inactiveUntil_ = SDL_GetTicks64() + ev.ms;
        return;
      }
      PostInputEvent(kWindow, ev, buttons_, scriptX_, scriptY_);
      // After a pointer event, CursorPosition reports the scripted position until the real mouse
      // moves or a controller takes the pointer.
      if (ev.kind == InputKind::Move || ev.kind == InputKind::LeftDown || ev.kind == InputKind::LeftUp ||
          ev.kind == InputKind::RightDown || ev.kind == InputKind::RightUp)
        scriptedCursor_ = true;
    }
  }

  // --- the screenshot key
  void RequestShot() {
    const std::filesystem::path dir = UserPicturesDirectory();
    // Without a pictures directory, nothing is requested and only a debug line is printed.
    if (dir.empty()) {
      DebugPrint("no pictures directory for the screenshot (HOME is not set)\n");
      return;
    }
    RequestScreenshot(ScreenshotPath(dir, std::chrono::system_clock::now()).string());
  }

  // --- game controllers
  static PadButton PadButtonOf(Uint8 b) {
    switch (b) {
      case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
      case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
      case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
      case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
      case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
      case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
      case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::Up;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::Down;
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Left;
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Right;
      // Every button not listed, shoulders and sticks included, maps to Other.
      default: return PadButton::Other;
    }
  }

  // The pointer the stick drives starts where the mouse's is.
  void TakePointerForPad() {
    // This must run before padCursor_ is set, because CursorPosition has to read the position the
    // pointer is leaving, whether scripted or from the mouse.
    if (padCursor_) return;
    i32 x = 320, y = 240;
    CursorPosition(x, y);
    padX_ = x;
    padY_ = y;
    padCursor_ = true;
    scriptedCursor_ = false;
  }

  void PadButtonEvent(Uint8 button, bool down) {
    const PadAction a = PadActionFor(PadButtonOf(button));
    switch (a.kind) {
      case PadAction::LeftButton:
      case PadAction::RightButton: {
        TakePointerForPad();
        const bool left = a.kind == PadAction::LeftButton;
        const u32 bit = left ? kMkLButton : kMkRButton;
        // The bit goes into the same mask the real mouse uses, so the two sources can overlap.
        buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
        const u32 message = left ? (down ? kMsgLButtonDown : kMsgLButtonUp) : (down ? kMsgRButtonDown : kMsgRButtonUp);
        PostMessage(kWindow, message, buttons_, MakeMouseLParam(padX_, padY_));
        break;
      }
      case PadAction::Key:
        // Controller keys are never sent as repeats.
        PostMessage(kWindow, down ? kMsgKeyDown : kMsgKeyUp, a.key, down ? 0x00000001u : 0xC0000001u);
        break;
      case PadAction::None:
        break;
    }
  }

  void MovePadPointer() {
    const Uint64 now = SDL_GetTicks64();
    // Elapsed time is capped at 100 ms so that a long stall gives no large jump; the first call
    // uses 0.
    const u32 ms = lastPadMove_ == 0 ? 0 : static_cast<u32>(std::min<Uint64>(now - lastPadMove_, 100));
    // The timestamp advances even with no controllers, so the first reading after one is plugged
    // in covers only the last pump.
    lastPadMove_ = now;
    if (pads_.empty()) return;
    i32 dx = 0, dy = 0;
    for (SDL_GameController* pad : pads_) {
      // Every controller's stick adds to one step, and all controllers share one carry per axis.
      dx += PadPointerStep(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX), ms, carryX_);
      dy += PadPointerStep(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY), ms, carryY_);
    }
    // A stick at rest leaves the pointer alone, so it does not take the pointer back from the
    // mouse.
    if (dx == 0 && dy == 0) return;
    TakePointerForPad();
    padX_ = std::clamp(padX_ + dx, 0, 639);
    padY_ = std::clamp(padY_ + dy, 0, 479);
    PostMessage(kWindow, kMsgMouseMove, buttons_, MakeMouseLParam(padX_, padY_));
  }

  void Translate(const SDL_Event& e) {
    switch (e.type) {
      case SDL_CONTROLLERDEVICEADDED:
        // For an added device, which is a device index; for a removed one, below, it is a joystick
        // instance id, which is why removal compares instance ids.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          pads_.push_back(pad);
          DebugPrint("game controller: %s\n", SDL_GameControllerName(pad));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = pads_.begin(); it != pads_.end(); ++it)
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
            SDL_GameControllerClose(*it);
            // The loop breaks right after erasing, so the invalidated iterator is never advanced.
            pads_.erase(it);
            break;
          }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        PadButtonEvent(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_QUIT:
        PostMessage(kWindow, kMsgClose, 0, 0);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: PostMessage(kWindow, kMsgClose, 0, 0); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: PostMessage(kWindow, kMsgActivateApp, 1, 0); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: PostMessage(kWindow, kMsgActivateApp, 0, 0); break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: Redraw(); break;
          case SDL_WINDOWEVENT_ENTER: PostMessage(kWindow, kMsgSetCursor, kWindow, 1); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        // Alt+Enter toggles fullscreen and is never passed to the game; auto-repeats of it are
        // ignored.
        if (down && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT)) {
          if (!e.key.repeat) ToggleFullscreen();
          break;
        }
        // Print Screen and Alt+P are used up here on both press and release; only a first press,
        // not a repeat, asks for a screenshot.
        if (e.key.keysym.sym == SDLK_PRINTSCREEN || (e.key.keysym.sym == SDLK_p && (e.key.keysym.mod & KMOD_ALT))) {
          if (down && !e.key.repeat) RequestShot();
          break;
        }
        const u32 key = VirtualKeyFor(e.key.keysym);
        // Keys without a game code are dropped.
        if (key == 0) break;
        // A first press, a repeated press and a release each carry a different lParam.
        const u32 lParam = down ? (e.key.repeat ? 0x40000001u : 0x00000001u) : 0xC0000001u;
        PostMessage(kWindow, down ? kMsgKeyDown : kMsgKeyUp, key, lParam);
        break;
      }
      case SDL_MOUSEMOTION:
        scriptedCursor_ = false;  // the player's own mouse takes over
        padCursor_ = false;
        PostMouse(kMsgMouseMove, e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // The window class asks for double clicks: the second press of a
        // double click arrives as its own message.
        const bool dbl = down && e.button.clicks >= 2 && e.button.clicks % 2 == 0;
        u32 message = 0;
        if (e.button.button == SDL_BUTTON_LEFT) {
          buttons_ = down ? (buttons_ | kMkLButton) : (buttons_ & ~kMkLButton);
          message = down ? (dbl ? kMsgLButtonDblClk : kMsgLButtonDown) : kMsgLButtonUp;
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
          buttons_ = down ? (buttons_ | kMkRButton) : (buttons_ & ~kMkRButton);
          message = down ? (dbl ? kMsgRButtonDblClk : kMsgRButtonDown) : kMsgRButtonUp;
        }
        // Buttons other than left and right change neither the mask nor post any message.
        if (message) PostMouse(message, e.button.x, e.button.y);
        break;
      }
      default:
        break;
    }
  }

  DisplayOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  u32 buttons_ = 0;
  // SDL tick count of the last capped present; 0 until the first one.
  Uint64 lastPresent_ = 0;
  std::vector<InputEvent> script_;
  // Index of the next script event not yet sent.
  std::size_t nextScripted_ = 0;
  // Tick count at which a scripted pause ends; 0 when no pause is pending.
  Uint64 inactiveUntil_ = 0;
  bool scriptedCursor_ = false;
  i32 scriptX_ = 320, scriptY_ = 240;
  std::vector<SDL_GameController*> pads_;
  bool padCursor_ = false;
  i32 padX_ = 320, padY_ = 240;
  // Per-axis carry handed to PadPointerStep across pumps, shared by every controller.
  float carryX_ = 0.0f, carryY_ = 0.0f;
  Uint64 lastPadMove_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const DisplayOptions& options, std::string& error,
                                        std::vector<InputEvent> script) {
  // If Start fails, the backend is destroyed here, and its destructor still calls SDL_Quit.
  auto backend = std::make_unique<SdlBackend>(options, std::move(script));
  if (!backend->Start(error)) return nullptr;
  return backend;
}

}  // namespace velqara::platform
