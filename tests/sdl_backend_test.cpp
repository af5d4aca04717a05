// The SDL back end on SDL's offscreen video driver: window events become
// window messages in game coordinates at any scale.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature, while GCC defines __SANITIZE_ADDRESS__
// instead, so both paths set the same macro and the leak checker's header is pulled in either way.
#define VELQARA_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELQARA_LSAN 1
#endif
#ifdef VELQARA_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/backends.h"

namespace velqara::platform {
namespace {

// Window procedure that ignores every message and returns 0; the tests read messages off the queue
// with Drain rather than through the procedure.
i32 NoProc(WindowHandle, u32, u32, u32) { return 0; }

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef VELQARA_LSAN
    // The system's graphics libraries that SDL loads keep allocations past
    // their unloading; they are not ours to free.
    __lsan::ScopedDisabler noLeakChecks;
#endif
    // The third argument 1 overwrites any value already in the environment, and it is set before
    // the back end is made so SDL opens its offscreen driver and needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ResetWindowing();
    DisplayOptions d;
    // At scale 2 the 640 x 480 game window becomes a 1280 x 960 SDL window, which the mouse test
    // checks.
    d.scale = 2;
    d.vsync = false;
    std::string why;
    // script_ is read here, so a derived fixture has to fill it in its constructor, which runs
    // before SetUp.
    auto backend = MakeSdlBackend(d, why, script_);
    // GTEST_SKIP in SetUp skips the test body when SDL video cannot start; TearDown still runs.
    if (!backend) GTEST_SKIP() << "no SDL video: " << why;
    InstallBackend(std::move(backend));
    WindowClass wc;
    wc.proc = &NoProc;
    wc.className = "Velqara";
    ASSERT_TRUE(RegisterClass(wc));
    window_ = CreateWindow(0, "Velqara", "Velqara RPG", 0, {0, 0, 640, 480});
    ASSERT_NE(window_, kNoWindow);
    sdlWindow_ = SDL_GetWindowFromID(1);
    if (!sdlWindow_) {
      // The first window SDL made in this process may carry another id.
      for (Uint32 id = 1; id < 64 && !sdlWindow_; ++id) sdlWindow_ = SDL_GetWindowFromID(id);
    }
    ASSERT_NE(sdlWindow_, nullptr);
    // Discards whatever messages creating the window queued, so each test starts from an empty
    // queue.
    Drain();
  }
  void TearDown() override {
    InstallBackend(nullptr);
    ResetWindowing();
  }

  // Peeks first so a quit message is never taken off the queue; GetMessage then removes the
  // message just peeked. The loop ends on an empty queue or a quit at its head.
  std::vector<Message> Drain() {
    std::vector<Message> out;
    Message m;
    while (PeekMessage(m) && m.message != kMsgQuit) {
      GetMessage(m);
      out.push_back(m);
    }
    return out;
  }

  // Stamps the SDL window's id into each event kind the tests push, so the back end can match the
  // event to its window; any other type is pushed unchanged.
  void Push(SDL_Event e) {
    if (e.type == SDL_MOUSEMOTION) e.motion.windowID = SDL_GetWindowID(sdlWindow_);
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) e.button.windowID = SDL_GetWindowID(sdlWindow_);
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) e.key.windowID = SDL_GetWindowID(sdlWindow_);
    if (e.type == SDL_WINDOWEVENT) e.window.windowID = SDL_GetWindowID(sdlWindow_);
    SDL_PushEvent(&e);
  }

  std::vector<InputEvent> script_;  // replayed input, set before SetUp
  WindowHandle window_ = kNoWindow;
  SDL_Window* sdlWindow_ = nullptr;
};

TEST_F(SdlBackendTest, MouseMapsBackToGameCoordinatesAtTwiceTheSize) {
  int w = 0, h = 0;
  SDL_GetWindowSize(sdlWindow_, &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 960);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  // Halving at scale 2 drops the fraction: 401 / 2 gives 200 and 201 / 2 gives 100.
  e.motion.x = 401;
  e.motion.y = 201;
  Push(e);
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_LEFT;
  b.button.clicks = 1;
  // The last SDL pixel, 1279 / 2 = 639 and 959 / 2 = 479, lands on the last game pixel.
  b.button.x = 1279;
  b.button.y = 959;
  Push(b);
  const auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].message, kMsgMouseMove);
  EXPECT_EQ(MouseX(msgs[0].lParam), 200);
  EXPECT_EQ(MouseY(msgs[0].lParam), 100);
  EXPECT_EQ(msgs[1].message, kMsgLButtonDown);
  EXPECT_EQ(msgs[1].wParam, 1u);  // the left button is down
  EXPECT_EQ(MouseX(msgs[1].lParam), 639);
  EXPECT_EQ(MouseY(msgs[1].lParam), 479);
}

TEST_F(SdlBackendTest, KeysFocusAndCloseBecomeWindowMessages) {
  struct Case {
    SDL_Event event;
    u32 message;
    u32 wParam;
  };
  auto key = [](Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
  };
  auto win = [](Uint8 ev) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    return e;
  };
  // Each expected wParam is the key code the back end reports; a letter key comes out as its
  // uppercase character, and focus lost or gained gives 0 or 1.
  const Case cases[] = {
      {key(SDL_KEYDOWN, SDLK_a), kMsgKeyDown, 'A'},
      {key(SDL_KEYUP, SDLK_a), kMsgKeyUp, 'A'},
      {key(SDL_KEYDOWN, SDLK_F5), kMsgKeyDown, 0x74},
      {key(SDL_KEYDOWN, SDLK_ESCAPE), kMsgKeyDown, 0x1B},
      {key(SDL_KEYDOWN, SDLK_KP_MINUS), kMsgKeyDown, 0x6D},
      {win(SDL_WINDOWEVENT_FOCUS_LOST), kMsgActivateApp, 0},
      {win(SDL_WINDOWEVENT_FOCUS_GAINED), kMsgActivateApp, 1},
      {win(SDL_WINDOWEVENT_CLOSE), kMsgClose, 0},
  };
  // Draining after each push checks every event alone, so one event must yield exactly one
  // message.
  for (const auto& c : cases) {
    Push(c.event);
    const auto msgs = Drain();
    ASSERT_EQ(msgs.size(), 1u) << c.message;
    EXPECT_EQ(msgs[0].message, c.message);
    EXPECT_EQ(msgs[0].wParam, c.wParam);
  }
}

// Alt+Enter is taken by the back end: it toggles the desktop full-screen flag and queues no
// message, and a second press toggles it back.
TEST_F(SdlBackendTest, AltEnterTogglesFullScreenAndIsNotPassedOn) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  Push(e);
  EXPECT_TRUE(Drain().empty());
  EXPECT_NE(SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  Push(e);
  // Draining pumps the queue, which is when the back end handles the pushed key; the messages
  // themselves are not checked.
  Drain();
  EXPECT_EQ(SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

// A recorded play replayed in a window: each event is posted when its frame
// pass comes, and the cursor follows the script until the real mouse moves.
class SdlScriptedTest : public SdlBackendTest {
 protected:
  // The script is parsed here because the base SetUp hands script_ to MakeSdlBackend; each line is
  // "pass kind x y", giving a move and a left press at pass 3 and a release at pass 5.
  SdlScriptedTest() {
    const auto parsed = ParseInputScript("3 move 100 50\n3 ldown 100 50\n5 lup 100 50\n");
    script_ = parsed.events;
  }
  void TearDown() override {
    // Puts the upcoming frame pass back to 0 before the base TearDown removes the back end.
    SetUpcomingFramePass(0);
    SdlBackendTest::TearDown();
  }
};

TEST_F(SdlScriptedTest, EventsArriveAtTheirPassAndMoveTheCursorUntilTheMouseMoves) {
  // Pass 2 comes before the script's first events, so nothing is posted yet.
  SetUpcomingFramePass(2);
  EXPECT_TRUE(Drain().empty());
  SetUpcomingFramePass(3);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].message, kMsgMouseMove);
  EXPECT_EQ(msgs[1].message, kMsgLButtonDown);
  EXPECT_EQ(MouseX(msgs[1].lParam), 100);
  EXPECT_EQ(MouseY(msgs[1].lParam), 50);
  i32 x = 0, y = 0;
  // The cursor follows the script: the back end reports the scripted position at 100, 50.
  CurrentBackend()->CursorPosition(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  SetUpcomingFramePass(5);
  msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, kMsgLButtonUp);
  // A wParam of 0 means no button is down after the release.
  EXPECT_EQ(msgs[0].wParam, 0u);

  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 600;
  e.motion.y = 400;
  // A real motion at 600 maps to 600 / 2 = 300 and takes the cursor back from the script.
  Push(e);
  msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(MouseX(msgs[0].lParam), 300);
  SetUpcomingFramePass(9);
  EXPECT_TRUE(Drain().empty());  // the script has run out
}

}  // namespace
}  // namespace velqara::platform
