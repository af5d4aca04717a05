/*
 * Holds the program's global shell state and runs its life cycle: WinMain creates the window,
 * InitVideo builds the screen's pages and InitGame sets up the drawing globals and the first mode,
 * and then RunMessageLoop alternates between dispatching messages and running frame passes.
 * MainWndProc passes each message to the input handler before reacting to the few that change the
 * shell's state, and on destroy it runs ShutdownGame, which releases the subsystems in a fixed
 * order. The screen object, work block, hooks and counters live in this file's globals, and
 * ResetShell clears them between tests.
 */
#include "shell/app.h"

#include <cstring>
#include <new>

#include "battle/battle_release.h"
#include "core/debug.h"
#include "gfx/blend_tables.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "gfx/sprite.h"
#include "media/movie.h"
#include "media/sound.h"
#include "game/input.h"
#include "game/modes.h"
#include "shell/title.h"
#include "story/story_release.h"
#include "ui/base/interface.h"
#include "ui/data/tables.h"
#include "ui/game/game_forms.h"
#include "world/map.h"
#include "world/world_cursor.h"
#include "world/shop.h"
#include "world/world_release.h"

namespace velqara {

platform::WindowHandle mainWindow = platform::kNoWindow;
u32 appActive = 0;

namespace {

std::unique_ptr<CDXScreen> screenObject;
std::unique_ptr<u8[]> workBlockStorage;
std::function<void(u32)> afterFramePass;
// Count of frame passes run so far; the after-pass hook receives the new value.
u32 framePasses = 0;
bool startupFailed = false;
bool failWorkBlock = false;
std::vector<std::string>* shutdownTrace = nullptr;
// Mode installed by InitGame instead of TitleInit when set.
void (*firstMode)() = nullptr;

void Step(const char* name, void (*run)()) {
  // The name is recorded before the step runs, so a trace shows the step that was underway even
  // when it does not return.
  if (shutdownTrace) shutdownTrace->push_back(name);
  run();
}

}  // namespace

CDXScreen* Screen() { return screenObject.get(); }
void CreateScreenObject(CDXScreen::DeviceFactory factory) {
  // The old object is destroyed before the new one is built, so the two never exist together.
  screenObject.reset();
  screenObject = std::make_unique<CDXScreen>(std::move(factory));
}
void DestroyScreenObject() { screenObject.reset(); }

bool StartupFailed() { return startupFailed; }

int CreateMainWindow() {
  platform::WindowClass wc;
  wc.style = platform::kClassDoubleClicks;
  wc.proc = &MainWndProc;
  wc.icon = 101;
  wc.className = "Velqara";
  wc.menuName = "Velqara";
  if (!platform::RegisterClass(wc)) return 0;
  i32 sw = 0, sh = 0;
  platform::ScreenSize(sw, sh);
  platform::Rect r;
  // Centres a 640 x 480 rectangle: a 1920 x 1080 screen gives left 640, top 300, right 1280,
  // bottom 780.
  r.left = sw / 2 - 320;
  r.top = sh / 2 - 240;
  r.right = r.left + 640;
  r.bottom = r.top + 480;
  const platform::WindowHandle w = platform::CreateWindow(
      platform::kExStyleTopmost, "Velqara", "Velqara RPG", platform::kStylePopupSysMenu, r);
  // mainWindow is not set here; MainWndProc sets it when it receives kMsgCreate.
  if (w == platform::kNoWindow) return 0;
  platform::ShowWindow(w);
  return 1;
}

int InitVideoAndSound(platform::WindowHandle window) {
  if (!InitVideo(window)) {
    platform::MessageBox(window, "Fail to open video!", "Error", platform::kMbOk);
    return 0;
  }
  // Sound failure is not fatal, so this answers 1 whenever video opened.
  OpenSoundDevice(window);  // a failure leaves the game silent
  return 1;
}

int InitVideo(platform::WindowHandle window) {
  CDXScreen* screen = Screen();
  // The screen object must be created before the video is started.
  if (screen == nullptr) return 0;
  screen->window = window;
  if (!screen->CreateFullScreen(window, kScreenWidth, kScreenHeight, 16)) return 0;
  if (!screen->CreateVirtualPage(kPageWidth, kPageHeight)) return 0;
  CDXSurface& front = *screen->frontBuffer;
  // The layout is read from the front buffer's colour masks, and the later steps depend on it.
  DetectPixelLayout(front.redMask, front.greenMask, front.blueMask);
  u8* page = screen->virtualPage.data();
  DefineDrawPage(1, page, screen->virtualPagePitch, screen->virtualPageWidth,
                 screen->virtualPageHeight);
  DefineDrawPageView(1, 0, 480, 0, kScreenWidth, kScreenHeight);
  SelectDrawPage(1);
  // The layout flag is 0 for RGB555 and 2 otherwise; InitGame passes it to the sprite code.
  const u32 flag = CurrentLayout() == PixelLayout::Rgb555 ? 0 : 2;
  if (!InitGame(flag, screen->Pixels(), screen->directDraw.get(), screen->frontBuffer.get(),
                screen->backBuffer.get())) {
    // Without its work block the game cannot draw: fail like the video.
    return 0;
  }
  return 1;
}

int InitGame(u32 layoutFlag, u16* pixels, platform::DisplayDevice* ddraw, CDXSurface* front,
             CDXSurface* back) {
  // These globals are set before the work block is allocated, so they stay set even when InitGame
  // fails.
  pixelLayoutFlag = layoutFlag;
  pagePixels = pixels;
  ddrawObject = ddraw;
  frontSurface = front;
  backSurface = back;
  SetSpriteLayout(layoutFlag);
  if (failWorkBlock) return 0;
  // The nothrow allocation turns a failure into a return of 0 rather than an exception; the
  // trailing () zero-fills the block.
  workBlockStorage.reset(new (std::nothrow) u8[kWorkBlockSize]());
  if (!workBlockStorage) return 0;
  workBlock = workBlockStorage.get();
  const u8* page = reinterpret_cast<const u8*>(pixels);
  SetSpriteBounds(page, page + kPageSpriteBoundBytes);
  // Whatever a picture holds, sprite drawing writes only inside the page.
  SetSpriteBlock(page, page + kPageWidth * kPageHeight * 2);
  // The blend tables start at the block's beginning, and the region passed ends 4096 bytes later.
  BuildBlendTables(workBlock, workBlock + 4096);
  SetShadowCount(4);
  InitInterface(&CreateGameForms);
  // A function-local static makes this registration happen only once per process, however many
  // times InitGame runs.
  static const bool named = (RegisterModeName(&TitleInit, "TitleInit"), true);
  (void)named;
  frameCallback = firstMode ? firstMode : &TitleInit;
  return 1;
}

void RunFramePass() {
  // Order of a pass: the current mode runs, the cursor position is sampled, and then the screen is
  // presented.
  if (frameCallback) frameCallback();
  platform::GetCursorPos(cursorPointX, cursorPointY);
  if (CDXScreen* screen = Screen()) screen->PresentFrame();
}

i32 MainWndProc(platform::WindowHandle window, u32 message, u32 wParam, u32 lParam) {
  // Every message reaches the input handler before the cases below, those that return early
  // included.
  HandleInput(message, wParam, lParam);
  switch (message) {
    case platform::kMsgSetCursor:
      platform::SetCursorVisible(false);
      // This returns without DefWindowProc, so the system cursor stays hidden whenever the pointer
      // enters the window.
      return 1;
    case platform::kMsgCreate:
      mainWindow = window;
      // The system cursor never shows over the window; the game draws its own.
      platform::SetCursorVisible(false);
      break;
    case platform::kMsgDestroy:
      ShutdownGame();
      platform::PostQuitMessage(0);
      break;
    case platform::kMsgActivateApp:
      // A zero wParam stops frame passes in RunMessageLoop until the app is active again.
      appActive = wParam;
      break;
    default:
      break;
  }
  return platform::DefWindowProc(window, message, wParam, lParam);
}

void ShutdownGame() {
  Step("title menu", ReleaseTitleMenu);
  Step("movie player", CloseMoviePlayer);
  // Sounds are released only when a sound device exists; otherwise the step is left out of the
  // trace too.
  if (SoundDeviceExists()) Step("sound bank", ReleaseAllSounds);
  DebugPrint("release menu!\n");
  Step("talk", ReleaseTalk);
  Step("characters", ReleaseCharacters);
  Step("map", FreeMap);
  Step("path grid", FreePathGrid);
  Step("world cursor", ReleaseWorldCursor);
  Step("tables", FreeTables);
  Step("shop", FreeShop);
  Step("scripts", ReleaseScripts);
  Step("world effects", ReleaseWorldEffects);
  Step("pictures", [] { ReleasePicture(); });
  Step("battle buffers", ReleaseBattleBuffers);
  Step("interface", [] { ShutdownInterface(&ReleaseGameForms); });
  // The work block is freed after every user of it has released its data; the sound device and the
  // draw pages are closed only after that.
  Step("work block", [] {
    workBlockStorage.reset();
    workBlock = nullptr;
  });
  Step("sound device", CloseSoundDevice);
  Step("draw pages", FreeAllDrawPages);
}

int RunMessageLoop() {
  platform::Message m;
  while (true) {
    // Pending messages always come before a frame pass, so a burst of input is fully dispatched
    // before the next pass.
    if (platform::PeekMessage(m)) {
      if (!platform::GetMessage(m)) break;
      platform::DispatchMessage(m);
    } else if (appActive) {
      RunFramePass();
      ++framePasses;
      // Tells the platform which pass comes next, so replayed input due by that pass can be
      // delivered while messages are pumped.
      platform::SetUpcomingFramePass(framePasses + 1);
      if (afterFramePass) afterFramePass(framePasses);
    } else {
      // In the background: no frame passes; sleep until something happens.
      platform::WaitMessage();
    }
  }
  // The quit message's wParam becomes the process exit code.
  return static_cast<int>(m.wParam);
}

int WinMain() {
  startupFailed = false;
  if (!CreateMainWindow()) {
    startupFailed = true;
    return 0;
  }
  if (!InitVideoAndSound(mainWindow)) {
    startupFailed = true;
    return 0;
  }
  return RunMessageLoop();
}

void SetAfterFramePass(std::function<void(u32)> hook) { afterFramePass = std::move(hook); }
void SetFirstMode(void (*mode)()) { firstMode = mode; }
u32 FramePassesRun() { return framePasses; }
void TraceShutdown(std::vector<std::string>* trace) { shutdownTrace = trace; }
void FailWorkBlockAllocation(bool fail) { failWorkBlock = fail; }

// The screen object is left alone; CreateScreenObject and DestroyScreenObject manage it.
void ResetShell() {
  mainWindow = platform::kNoWindow;
  appActive = 0;
  pixelLayoutFlag = 0;
  pagePixels = nullptr;
  ddrawObject = nullptr;
  frontSurface = nullptr;
  backSurface = nullptr;
  workBlockStorage.reset();
  workBlock = nullptr;
  frameCallback = nullptr;
  afterFramePass = nullptr;
  framePasses = 0;
  startupFailed = false;
  failWorkBlock = false;
  shutdownTrace = nullptr;
  firstMode = nullptr;
  FreeAllDrawPages();
}

}  // namespace velqara
