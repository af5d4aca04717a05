// The screen layer: the display device start-up and shut-down sequences, the
// virtual page and its presentation, the display error names, the pixel
// layout, the draw pages and the blend tables.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/debug.h"
#include "gfx/blend_tables.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "platform/display.h"
#include "platform/memory_display.h"
#include "platform/platform.h"

namespace velqara {
namespace {

using Lines = std::vector<std::string>;
using platform::DdResult;
using platform::SurfaceDescription;

// Capability sets of the primary surface request, written out.
constexpr u32 kPrimaryInVideo = 0x0200 | 0x0010 | 0x0008 | 0x2000 | 0x4000;   // 0x6218
// Carries the same flags as kPrimaryInVideo except the last one, so the fallback table can tell a
// video-memory request from a system-memory request by its caps value alone.
constexpr u32 kPrimaryInSystem = 0x0200 | 0x0010 | 0x0008 | 0x2000 | 0x0800;  // 0x2A18

// ------------------------------------------------------------- fake device

// What the fake device and its surfaces saw, shared so that it outlives the
// device the screen owns.
struct FakeLog {
  // Every description passed to CreateSurface, in call order, refused ones included;
  // PrimarySurfaceFallbacks compares each entry's caps and back-buffer count against its expected
  // list.
  std::vector<SurfaceDescription> requests;
  // The window handle and flags of each SetCooperativeLevel call.
  std::vector<std::pair<platform::WindowHandle, u32>> cooperativeLevels;
  // Width, height and depth of each SetDisplayMode call, in call order.
  std::vector<std::array<u32, 3>> displayModes;
  // The caps of each GetAttachedSurface call; one entry per back-buffer attach the screen
  // attempted.
  std::vector<u32> attachCaps;
  // Counts RestoreDisplayMode calls; the destructor test expects exactly one.
  int restoreDisplayMode = 0;
  // Counts Restore calls on any surface, so LockFailures can check how often a lost front buffer
  // was restored.
  int restores = 0;
  // Counts every Lock attempt, failed ones included.
  int locks = 0;
  // Counts Unlock calls; LockFailures reads a count of 1 as proof that a lock succeeded and the
  // copy ran.
  int unlocks = 0;
  // Raised by each FakeSurface constructor and lowered by its destructor, so a test can check how
  // many surfaces the screen still holds.
  int surfacesAlive = 0;
  // Set by the FakeDevice constructor and cleared by its destructor.
  bool deviceAlive = false;
};

// Copied into each surface when it is made; the back buffer built by GetAttachedSurface gets a
// copy with lostLocks and lockError cleared.
struct FakeSurfaceOptions {
  u32 width = 640, height = 480;
  u32 pitchPixels = 768;  // wider than the picture: padding that must stay untouched
  int lostLocks = 0;      // Locks answering "surface lost" before one succeeds
  // Returned by Lock once the lost-lock answers have run out; kDdOk lets the lock succeed.
  DdResult lockError = platform::kDdOk;
  // Returned by GetAttachedSurface; any value other than kDdOk means no back buffer is made.
  DdResult attachResult = platform::kDdOk;
};

// Keeps pitchPixels * height 16-bit pixels that all start as kPadding, so any pixel the screen did
// not write still reads 0xBEEF afterwards.
class FakeSurface : public platform::DisplaySurface {
 public:
  // The buffer is sized by pitchPixels rather than width, so with the defaults it holds 768 * 480
  // pixels.
  FakeSurface(std::shared_ptr<FakeLog> log, FakeSurfaceOptions options)
      : pixels(static_cast<std::size_t>(options.pitchPixels) * options.height, kPadding),
        log_(std::move(log)), options_(options) {
    ++log_->surfacesAlive;
  }
  ~FakeSurface() override { --log_->surfacesAlive; }

  // The back buffer shares this surface's log and size but never fails a lock, so lock failures in
  // LockFailures hit only the front buffer.
  DdResult GetAttachedSurface(u32 caps, std::unique_ptr<platform::DisplaySurface>& out) override {
    log_->attachCaps.push_back(caps);
    if (options_.attachResult != platform::kDdOk) return options_.attachResult;
    FakeSurfaceOptions back = options_;
    back.lostLocks = 0;
    back.lockError = platform::kDdOk;
    out = std::make_unique<FakeSurface>(log_, back);
    return platform::kDdOk;
  }
  // Reports RGB565 whatever was asked, so surfaces from this device always carry 565 masks.
  DdResult GetPixelFormat(platform::PixelFormat& out) override {
    out = platform::PixelFormatFor(platform::PixelLayoutChoice::Rgb565);
    return platform::kDdOk;
  }
  // The first lostLocks calls each answer "surface lost" and count the budget down; after that
  // lockError is returned if set, otherwise the buffer is handed out.
  DdResult Lock(u8*& p, i32& pitch) override {
    ++log_->locks;
    if (options_.lostLocks > 0) {
      --options_.lostLocks;
      return platform::kDdErrSurfaceLost;
    }
    if (options_.lockError != platform::kDdOk) return options_.lockError;
    p = reinterpret_cast<u8*>(pixels.data());
    // The pitch is in bytes: 768 * 2 = 1536, wider than the 1280 bytes of a 640-pixel row, so a
    // copy that ignored the pitch would shift every row after the first.
    pitch = static_cast<i32>(options_.pitchPixels * 2);
    return platform::kDdOk;
  }
  // Always succeeds and only counts the call.
  DdResult Unlock() override {
    ++log_->unlocks;
    return platform::kDdOk;
  }
  // Only counts the call; it leaves lostLocks unchanged, so a surface keeps reporting "lost" until
  // its budget is spent however often it is restored.
  DdResult Restore() override {
    ++log_->restores;
    return platform::kDdOk;
  }
  u32 Width() const override { return options_.width; }
  u32 Height() const override { return options_.height; }

  // Indexes by pitch, so the padding columns 640..767 can be read as well.
  u16 At(u32 x, u32 y) const { return pixels[static_cast<std::size_t>(y) * options_.pitchPixels + x]; }
  u32 PitchPixels() const { return options_.pitchPixels; }

  // Fill value for every pixel the screen has not written.
  static constexpr u16 kPadding = 0xBEEF;
  std::vector<u16> pixels;

 private:
  // Shared with the device and the test, so the counters can still be read after the screen has
  // destroyed this surface.
  std::shared_ptr<FakeLog> log_;
  FakeSurfaceOptions options_;
};

// Accepts or refuses each primary-surface request by `accept`, and records
// every request.
class FakeDevice : public platform::DisplayDevice {
 public:
  using Rule = std::function<bool(const SurfaceDescription&)>;
  // Marks the device alive in the shared log so the destructor test can see the screen release it.
  FakeDevice(std::shared_ptr<FakeLog> log, Rule accept, FakeSurfaceOptions surface = {})
      : log_(std::move(log)), accept_(std::move(accept)), surface_(surface) {
    log_->deviceAlive = true;
  }
  ~FakeDevice() override { log_->deviceAlive = false; }

  // Records the call and answers cooperativeResult, which a test can set through FactoryFor's tune
  // hook.
  DdResult SetCooperativeLevel(platform::WindowHandle window, u32 flags) override {
    log_->cooperativeLevels.emplace_back(window, flags);
    return cooperativeResult;
  }
  // Records the requested mode and answers displayModeResult, also settable through tune.
  DdResult SetDisplayMode(u32 w, u32 h, u32 depth) override {
    log_->displayModes.push_back({w, h, depth});
    return displayModeResult;
  }
  // Counts calls and always succeeds.
  DdResult RestoreDisplayMode() override {
    ++log_->restoreDisplayMode;
    return platform::kDdOk;
  }
  // Records the description before judging it, so refused requests also show up in the request
  // log.
  DdResult CreateSurface(const SurfaceDescription& desc,
                         std::unique_ptr<platform::DisplaySurface>& out) override {
    log_->requests.push_back(desc);
    // An empty rule refuses everything; every refusal is reported as out of video memory.
    if (!accept_ || !accept_(desc)) return platform::kDdErrOutOfVideoMemory;
    out = std::make_unique<FakeSurface>(log_, surface_);
    return platform::kDdOk;
  }

  // Public so that a tune hook can make the corresponding call fail before CreateFullScreen runs.
  DdResult cooperativeResult = platform::kDdOk;
  DdResult displayModeResult = platform::kDdOk;

 private:
  std::shared_ptr<FakeLog> log_;
  Rule accept_;
  FakeSurfaceOptions surface_;
};

// A request counts as video or system memory by its caps bit alone; InSystem applies the same test
// to the system-memory bit.
bool InVideo(const SurfaceDescription& d) { return (d.caps & platform::kCapsVideoMemory) != 0; }
bool InSystem(const SurfaceDescription& d) { return (d.caps & platform::kCapsSystemMemory) != 0; }

// kAcceptAll accepts every primary request and kRefuseAll refuses every one.
const FakeDevice::Rule kAcceptAll = [](const SurfaceDescription&) { return true; };
const FakeDevice::Rule kRefuseAll = [](const SurfaceDescription&) { return false; };
// Video memory holds a primary with one back buffer, never two.
const FakeDevice::Rule kOneBackBufferInVideo = [](const SurfaceDescription& d) {
  // The two-back-buffer request of triple buffering is refused, while the same request with one
  // back buffer is accepted.
  return InVideo(d) && d.backBufferCount <= 1;
};
// Video memory holds no primary at all; system memory does.
const FakeDevice::Rule kNothingInVideo = [](const SurfaceDescription& d) {
  // A request carrying both memory bits is refused as well.
  return InSystem(d) && !InVideo(d);
};

// Returns a factory that builds a FakeDevice on the given log, lets tune adjust it, hands it over,
// and always reports success.
CDXScreen::DeviceFactory FactoryFor(std::shared_ptr<FakeLog> log, FakeDevice::Rule rule,
                                    FakeSurfaceOptions surface = {},
                                    std::function<void(FakeDevice&)> tune = nullptr) {
  // Everything is captured by value, so the factory can outlive the arguments it was built from.
  return [log, rule, surface, tune](std::unique_ptr<platform::DisplayDevice>& out) {
    auto device = std::make_unique<FakeDevice>(log, rule, surface);
    if (tune) tune(*device);
    out = std::move(device);
    return platform::kDdOk;
  };
}

// Returns a factory for a MemoryDisplayDevice with the chosen pixel layout; its present callback
// adds one to *presents when a counter is given.
CDXScreen::DeviceFactory MemoryFactory(platform::PixelLayoutChoice layout, int* presents = nullptr) {
  return [layout, presents](std::unique_ptr<platform::DisplayDevice>& out) {
    out = std::make_unique<platform::MemoryDisplayDevice>(
        layout, [presents](const platform::MemorySurface&) {
          if (presents) ++*presents;
        });
    return platform::kDdOk;
  };
}

// ------------------------------------------------------ expected sequences

Lines CreateFullScreenOpening() {
  // The twelve log lines written before the first primary-surface request;
  // StopsAtARefusedModeChangeOrBackBuffer keeps the first 7 or 8 of them to model a stop at the
  // cooperative level or at the mode change.
  return {"-> CDXScreen::CreateFullScreen\n",
          "First release everything that has been allocated.\n",
          "Release zBuffer.\n",
          "Release clipper.\n",
          "Release palette.\n",
          "Set member variables.\n",
          "Set top-level behavior of the application.\n",
          "Set video mode.\n",
          "Create front buffer.\n",
          "Create back buffer.\n",
          "Fill description of the surface to be created.\n",
          "Try to get 2 back buffers, if it fails only one.\n"};
}

// The log lines after a primary surface is granted; the two palette lines are added only when
// palette is true, which LowBitDepthAlsoSetsUpAPalette passes for depth 8 and not for depth 9.
Lines CreateFullScreenClosing(bool palette) {
  Lines l = {"Fill description of the surface to be created.\n",
             "Create back buffer surface.\n",
             "Set params for front buffer.\n",
             "Get RGB Format for front buffer.\n",
             "Set params for back buffer.\n",
             "Get RGB Format for back buffer.\n"};
  if (palette) {
    l.push_back("Create a default palette.\n");
    l.push_back("Set palette for front surface.\n");
  }
  l.push_back("<- CDXScreen::CreateFullScreen\n");
  return l;
}

// Takes a by value so the caller's list is left unchanged.
Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string kDouble = "Create front buffer surface (with double buffering).\n";
const std::string kTriple = "Create front buffer surface (with triple buffering).\n";
// kDoubleFails and kTripleFails differ only in spelling "backbuffer" against "back buffer", which
// is how an expected log tells the double and triple fallback paths apart.
const std::string kDoubleFails = "Creation of 1 backbuffer in vram fails, now try one in sysram.\n";
const std::string kDoubleInSystem = "Create front buffer surface in system ram.\n";
const std::string kTripleFails = "Creation of 1 back buffer in vram fails, now try one in sysram.\n";
const std::string kTripleInSystem =
    "Create front buffer surface in system ram (with double buffering).\n";

// Debug lines and the global pixel layout are reset before and after each test; TearDown also
// resets windowing, and the error-report tests start by asserting that no back end is installed
// and the message queue is empty.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDebugLines();
    ResetPixelLayout();
  }
  void TearDown() override {
    ClearDebugLines();
    ResetPixelLayout();
    platform::ResetWindowing();
  }
  // A fresh log for each test; table-driven tests make their own log for each case instead.
  std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
};

// ------------------------------------------------------------ construction

using ScreenLifecycle = ScreenTest;

// Only the constructor runs here: it logs InitScreen, defaults to video memory with double
// buffering, and holds no bit depth or pixels yet.
TEST_F(ScreenLifecycle, ConstructorCreatesTheDeviceAndLogsInitScreen) {
  CDXScreen screen(FactoryFor(log, kAcceptAll));
  EXPECT_EQ(DebugLines(), (Lines{"-> CDXScreen::InitScreen\n", "Initialize member variables.\n",
                                 "Create an instance of a DirectDraw object.\n",
                                 "Attempting a DirectDrawCreate.\n", "<- CDXScreen::InitScreen\n"}));
  EXPECT_EQ(screen.useVideoMemory, 1u);
  EXPECT_EQ(screen.tripleBuffering, 0u);
  EXPECT_NE(screen.directDraw, nullptr);
  EXPECT_TRUE(log->deviceAlive);
  EXPECT_EQ(screen.bitDepth, 0u);
  EXPECT_EQ(screen.Pixels(), nullptr);
}

// The inner block makes the destructor run before the checks, and clearing the debug lines just
// before leaving it keeps only the teardown lines.
TEST_F(ScreenLifecycle, DestructorLogsTeardownAndRestoresTheDisplayMode) {
  {
    CDXScreen screen(FactoryFor(log, kAcceptAll));
    // CreateFullScreen and CreateVirtualPage return 1 on success and 0 on failure.
    ASSERT_EQ(screen.CreateFullScreen(1, 640, 480, 16), 1);
    ASSERT_EQ(screen.CreateVirtualPage(kPageWidth, kPageHeight), 1);
    EXPECT_EQ(log->surfacesAlive, 2);  // primary and its back buffer
    ClearDebugLines();
  }
  EXPECT_EQ(DebugLines(),
            (Lines{"-> CDXScreen::~CDXScreen\n", "Destory virtual page.\n", "Restore display.\n",
                   "Delete back buffer.\n", "Delete front buffer.\n", "Release zBuffer.\n",
                   "Release clipper.\n", "Release palette.\n", "Release DirectDraw.\n",
                   "<- CDXScreen::~CDXScreen\n"}));
  EXPECT_EQ(log->restoreDisplayMode, 1);
  EXPECT_EQ(log->surfacesAlive, 0);
  EXPECT_FALSE(log->deviceAlive);
}

// The factory fails with kDdErrNoDirectDrawHw: the error name goes to stderr, a quit message is
// queued, InitScreen still logs its exit, and a later CreateFullScreen fails because no device
// exists.
TEST_F(ScreenLifecycle, FailingDeviceCreationIsReportedAndLeavesNoDevice) {
  // The stderr report is the path taken when no back end is installed, so a back end left behind
  // by another test would change what this test sees.
  ASSERT_EQ(platform::CurrentBackend(), nullptr) << "a back end was left installed";
  ::testing::internal::CaptureStderr();
  CDXScreen screen([](std::unique_ptr<platform::DisplayDevice>&) {
    return platform::kDdErrNoDirectDrawHw;
  });
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("DDERR_NODIRECTDRAWHW"),
            std::string::npos);
  EXPECT_EQ(screen.directDraw, nullptr);
  const Lines lines = DebugLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "<- CDXScreen::InitScreen\n");
  platform::Message m;
  ASSERT_TRUE(platform::PeekMessage(m));
  EXPECT_EQ(m.message, platform::kMsgQuit);
  // With no device, the full-screen set-up returns 0 instead of going on.
  EXPECT_EQ(screen.CreateFullScreen(1, 640, 480, 16), 0);
}

// ----------------------------------------------------- full-screen set-up

using ScreenFullScreen = ScreenTest;

// The memory device answers in RGB555, so both surfaces must report the 555 channel masks, the
// screen's size and a pointer back to the screen.
TEST_F(ScreenFullScreen, MemoryDeviceGivesBothSurfacesAndTheirFormat) {
  CDXScreen screen(MemoryFactory(platform::PixelLayoutChoice::Rgb555));
  ClearDebugLines();
  ASSERT_EQ(screen.CreateFullScreen(7, 640, 480, 16), 1);
  // A successful double-buffered 16-bit set-up logs the opening lines, the double-buffering line
  // and the closing lines without a palette.
  EXPECT_EQ(DebugLines(), Concat(Concat(CreateFullScreenOpening(), {kDouble}),
                                 CreateFullScreenClosing(false)));
  EXPECT_EQ(screen.width, 640u);
  EXPECT_EQ(screen.height, 480u);
  EXPECT_EQ(screen.bitDepth, 16u);
  EXPECT_EQ(screen.window, 7u);
  EXPECT_EQ(screen.fullScreen, 1u);
  ASSERT_TRUE(screen.frontBuffer && screen.frontBuffer->surface);
  ASSERT_TRUE(screen.backBuffer && screen.backBuffer->surface);
  // The front surface must be the one the memory back end registers as its current primary, which
  // is what a present shows.
  EXPECT_EQ(screen.frontBuffer->surface.get(), platform::CurrentPrimarySurface());
  EXPECT_NE(screen.backBuffer->surface.get(), screen.frontBuffer->surface.get());
  for (CDXSurface* s : {screen.frontBuffer.get(), screen.backBuffer.get()}) {
    EXPECT_EQ(s->bitCount, 16u);
    EXPECT_EQ(s->redMask, 0x7C00u);
    EXPECT_EQ(s->greenMask, 0x03E0u);
    EXPECT_EQ(s->blueMask, 0x001Fu);
    EXPECT_EQ(s->width, 640u);
    EXPECT_EQ(s->height, 480u);
    EXPECT_EQ(s->screen, &screen);
  }
}

// Window 3 is passed through to the cooperative level; exactly one mode change and exactly one
// back-buffer attach are requested.
TEST_F(ScreenFullScreen, AsksForExclusiveFullScreenModeAndAttachedBackBuffer) {
  CDXScreen screen(FactoryFor(log, kAcceptAll));
  ASSERT_EQ(screen.CreateFullScreen(3, 640, 480, 16), 1);
  ASSERT_EQ(log->cooperativeLevels.size(), 1u);
  EXPECT_EQ(log->cooperativeLevels[0].first, 3u);
  EXPECT_EQ(log->cooperativeLevels[0].second, 0x53u);
  ASSERT_EQ(log->displayModes.size(), 1u);
  EXPECT_EQ(log->displayModes[0], (std::array<u32, 3>{640, 480, 16}));
  EXPECT_EQ(log->attachCaps, (std::vector<u32>{0x0004}));
}

// The same screen is set up twice, so CreateFullScreen must succeed again on a screen that was
// already set up; only depth 8 adds the palette lines.
TEST_F(ScreenFullScreen, LowBitDepthAlsoSetsUpAPalette) {
  CDXScreen screen(FactoryFor(log, kAcceptAll));
  for (u32 depth : {8u, 9u}) {
    SCOPED_TRACE(depth);
    ClearDebugLines();
    ASSERT_EQ(screen.CreateFullScreen(1, 640, 480, depth), 1);
    EXPECT_EQ(DebugLines(), Concat(Concat(CreateFullScreenOpening(), {kDouble}),
                                   CreateFullScreenClosing(depth < 9)));
  }
}

// Each case makes one step fail and checks that CreateFullScreen returns 0 with the log cut off
// right after the step that failed.
TEST_F(ScreenFullScreen, StopsAtARefusedModeChangeOrBackBuffer) {
  struct Case {
    const char* name;
    std::function<void(FakeDevice&)> tune;
    FakeSurfaceOptions surface;
    Lines expected;
  };
  const Lines opening = CreateFullScreenOpening();
  FakeSurfaceOptions noBackBuffer;
  // A front buffer whose GetAttachedSurface fails, so the primary is granted but no back buffer is
  // attached.
  noBackBuffer.attachResult = platform::kDdErrGeneric;
  // Refusing the cooperative level stops after 7 opening lines, refusing the mode after 8; a
  // missing back buffer stops after "Create back buffer surface."
  const Case cases[] = {
      {"cooperative level refused",
       [](FakeDevice& d) { d.cooperativeResult = platform::kDdErrGeneric; }, {},
       Lines(opening.begin(), opening.begin() + 7)},
      {"display mode refused",
       [](FakeDevice& d) { d.displayModeResult = platform::kDdErrInvalidMode; }, {},
       Lines(opening.begin(), opening.begin() + 8)},
      {"back buffer not attached", nullptr, noBackBuffer,
       Concat(opening, {kDouble, "Fill description of the surface to be created.\n",
                        "Create back buffer surface.\n"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto caseLog = std::make_shared<FakeLog>();
    // tune sets the failing result on the device before the screen sees it.
    CDXScreen screen(FactoryFor(caseLog, kAcceptAll, c.surface, c.tune));
    ClearDebugLines();
    EXPECT_EQ(screen.CreateFullScreen(1, 640, 480, 16), 0);
    EXPECT_EQ(DebugLines(), c.expected);
  }
}

// Which primary the screen settles for when the device cannot give what is
// asked: every request is compared, and the whole log.
TEST_F(ScreenFullScreen, PrimarySurfaceFallbacks) {
  // One expected primary request: its caps and its back-buffer count.
  struct Request {
    u32 caps, backBuffers;
  };
  // triple and useVideoMemory are set on the screen before the call; middle is the log between the
  // opening and closing lines; tripleAfter is the tripleBuffering value left afterwards.
  struct Case {
    const char* name;
    u32 triple, useVideoMemory;
    FakeDevice::Rule rule;
    Lines middle;
    std::vector<Request> requests;
    int result;
    u32 tripleAfter;
  };
  // For example, in "triple, one back buffer in video memory" the first request asks video memory
  // for two back buffers and is refused, the second asks for one and is granted, and
  // tripleBuffering drops to 0; when video memory is not asked for and the request is refused, the
  // "fails" line is logged but no further request is made.
  const Case cases[] = {
      {"double, video memory", 0, 1, kAcceptAll, {kDouble}, {{kPrimaryInVideo, 1}}, 1, 0},
      {"double, nothing in video memory", 0, 1, kNothingInVideo,
       {kDouble, kDoubleFails, kDoubleInSystem},
       {{kPrimaryInVideo, 1}, {kPrimaryInSystem, 1}}, 1, 0},
      {"double, nothing anywhere", 0, 1, kRefuseAll, {kDouble, kDoubleFails, kDoubleInSystem},
       {{kPrimaryInVideo, 1}, {kPrimaryInSystem, 1}}, 0, 0},
      {"double, system memory asked, refused", 0, 0, kRefuseAll, {kDouble, kDoubleFails},
       {{kPrimaryInSystem, 1}}, 0, 0},
      {"double, system memory asked", 0, 0, kNothingInVideo, {kDouble},
       {{kPrimaryInSystem, 1}}, 1, 0},
      {"triple, video memory", 1, 1, kAcceptAll, {kTriple}, {{kPrimaryInVideo, 2}}, 1, 1},
      {"triple, one back buffer in video memory", 1, 1, kOneBackBufferInVideo, {kTriple, kDouble},
       {{kPrimaryInVideo, 2}, {kPrimaryInVideo, 1}}, 1, 0},
      {"triple, nothing in video memory", 1, 1, kNothingInVideo,
       {kTriple, kDouble, kTripleFails, kTripleInSystem},
       {{kPrimaryInVideo, 2}, {kPrimaryInVideo, 1}, {kPrimaryInSystem, 1}}, 1, 0},
      {"triple, nothing anywhere", 1, 1, kRefuseAll,
       {kTriple, kDouble, kTripleFails, kTripleInSystem},
       {{kPrimaryInVideo, 2}, {kPrimaryInVideo, 1}, {kPrimaryInSystem, 1}}, 0, 0},
      {"triple, system memory asked, refused", 1, 0, kRefuseAll, {kTriple, kDouble, kTripleFails},
       {{kPrimaryInSystem, 2}, {kPrimaryInSystem, 1}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto caseLog = std::make_shared<FakeLog>();
    CDXScreen screen(FactoryFor(caseLog, c.rule));
    // Both fields are set directly before CreateFullScreen, which reads them when choosing its
    // requests.
    screen.tripleBuffering = c.triple;
    screen.useVideoMemory = c.useVideoMemory;
    ClearDebugLines();
    EXPECT_EQ(screen.CreateFullScreen(1, 640, 480, 16), c.result);

    Lines expected = Concat(CreateFullScreenOpening(), c.middle);
    // The closing lines appear only when a primary was granted.
    if (c.result == 1) expected = Concat(expected, CreateFullScreenClosing(false));
    EXPECT_EQ(DebugLines(), expected);

    // The counts must match before the requests are compared one by one.
    ASSERT_EQ(caseLog->requests.size(), c.requests.size());
    for (std::size_t i = 0; i < c.requests.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(caseLog->requests[i].caps, c.requests[i].caps);
      EXPECT_EQ(caseLog->requests[i].backBufferCount, c.requests[i].backBuffers);
    }
    // Every case that falls back to a single back buffer leaves tripleBuffering at 0, including
    // the ones where no request succeeds.
    EXPECT_EQ(screen.tripleBuffering, c.tripleAfter);
    if (c.result == 1) {
      ASSERT_TRUE(screen.frontBuffer && screen.frontBuffer->surface);
      // The front buffer remembers the request that succeeded.
      EXPECT_EQ(screen.frontBuffer->description.caps, c.requests.back().caps);
      EXPECT_EQ(screen.frontBuffer->description.backBufferCount, c.requests.back().backBuffers);
      // The front buffer and its attached back buffer.
      EXPECT_EQ(caseLog->surfacesAlive, 2);
    }
  }
}

// ------------------------------------------------------------ virtual page

using ScreenVirtualPage = ScreenTest;

// Before any set-up bitDepth is 0 and no page is made, even for 0 x 0; setting bitDepth back to 0
// after a successful set-up refuses a page again.
TEST_F(ScreenVirtualPage, NeedsABitDepth) {
  CDXScreen screen(FactoryFor(log, kAcceptAll));
  EXPECT_EQ(screen.CreateVirtualPage(0, 0), 0);
  EXPECT_EQ(screen.CreateVirtualPage(kPageWidth, kPageHeight), 0);
  EXPECT_EQ(screen.Pixels(), nullptr);

  ASSERT_EQ(screen.CreateFullScreen(1, 640, 480, 16), 1);
  screen.bitDepth = 0;
  EXPECT_EQ(screen.CreateVirtualPage(kPageWidth, kPageHeight), 0);
  EXPECT_EQ(screen.Pixels(), nullptr);
}

// A width or height of 0 takes the screen's 640 or 480 for that side alone; bytesPerPixel is
// (depth + 7) / 8, pitch is width * bytesPerPixel, and size is pitch * height: for example depth 9
// gives 2 bytes, so 3 pixels make a 6-byte row and 2 rows make 12 bytes.
TEST_F(ScreenVirtualPage, SizeAndPitch) {
  CDXScreen screen(MemoryFactory(platform::PixelLayoutChoice::Rgb565));
  ASSERT_EQ(screen.CreateFullScreen(1, 640, 480, 16), 1);

  struct Case {
    u32 w, h, depth;
    u32 width, height, pitch, bytes;
  };
  const Case cases[] = {
      {0, 0, 16, 640, 480, 1280, 614400},        // the screen's size
      {1280, 960, 16, 1280, 960, 2560, 2457600},  // the game's page
      {0, 100, 16, 640, 100, 1280, 128000},
      {100, 0, 16, 100, 480, 200, 96000},
      {3, 2, 8, 3, 2, 3, 6},
      {3, 2, 9, 3, 2, 6, 12},
      {3, 2, 15, 3, 2, 6, 12},
      {3, 2, 24, 3, 2, 9, 18},
      {3, 2, 32, 3, 2, 12, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " depth " << c.depth);
    // bitDepth is changed between cases, and each CreateVirtualPage replaces the previous page.
    screen.bitDepth = c.depth;
    ASSERT_EQ(screen.CreateVirtualPage(c.w, c.h), 1);
    EXPECT_EQ(screen.virtualPageWidth, c.width);
    EXPECT_EQ(screen.virtualPageHeight, c.height);
    EXPECT_EQ(screen.virtualPagePitch, c.pitch);
    EXPECT_EQ(screen.bytesPerPixel, (c.depth + 7) / 8);
    EXPECT_EQ(screen.virtualPage.size(), c.bytes);
    // Pixels is always a u16 view of the page's bytes, whatever the depth.
    EXPECT_EQ(screen.Pixels(), reinterpret_cast<u16*>(screen.virtualPage.data()));
  }

  screen.DestroyVirtualPage();
  EXPECT_EQ(screen.Pixels(), nullptr);
  // Capacity 0 shows that the page's storage was freed, not just emptied.
  EXPECT_EQ(screen.virtualPage.capacity(), 0u);
}

// ----------------------------------------------------------- presentation

using ScreenPresent = ScreenTest;

// Pattern keeps 15 bits, so it never equals kMarker's 0xFFFF; neighbouring pixels differ by 31
// across and by 1237 down.
constexpr u16 kMarker = 0xFFFF;
// Distinct for neighbouring pixels in both directions, never the marker.
u16 Pattern(u32 x, u32 y) { return static_cast<u16>((x * 31 + y * 1237) & 0x7FFF); }

// Screen window gets the pattern (by page coordinates), the rest the marker.
void FillPage(CDXScreen& screen) {
  // Rows are kPageWidth u16 pixels apart; only rows from 480 down, in columns below 640, get the
  // pattern, so a copy taken from any other place shows kMarker.
  u16* p = screen.Pixels();
  for (u32 y = 0; y < kPageHeight; ++y)
    for (u32 x = 0; x < kPageWidth; ++x)
      p[y * kPageWidth + x] = (y >= 480 && x < 640) ? Pattern(x, y) : kMarker;
}

TEST_F(ScreenPresent, CopiesExactlyTheScreenWindow) {
  int presents = 0;
  CDXScreen screen(MemoryFactory(platform::PixelLayoutChoice::Rgb565, &presents));
  ASSERT_EQ(screen.CreateFullScreen(1, 640, 480, 16), 1);
  ASSERT_EQ(screen.CreateVirtualPage(kPageWidth, kPageHeight), 1);
  FillPage(screen);
  // Ties the byte constants to FillPage's pixel indexing: the window offset plus five page pitches
  // must land on page row 485, column 0.
  ASSERT_EQ(reinterpret_cast<const u8*>(screen.Pixels()) + kScreenWindowOffset + 5 * kPagePitch,
            reinterpret_cast<const u8*>(&screen.Pixels()[(480 + 5) * kPageWidth]));

  // One present must copy the 640 x 480 window starting at page row 480 onto the front surface.
  screen.PresentFrame();
  EXPECT_EQ(presents, 1);
  const platform::MemorySurface* front = platform::CurrentPrimarySurface();
  ASSERT_NE(front, nullptr);
  ASSERT_EQ(front, screen.frontBuffer->surface.get());
  // The memory surface's pitch is exactly 640 * 2 bytes, so its pixels can be indexed as y * 640 +
  // x.
  ASSERT_EQ(front->Pitch(), 1280);
  int wrong = 0;
  // Front pixel (x, y) must equal page pixel (x, y + 480); every mismatch is counted, but only the
  // first five are reported.
  for (u32 y = 0; y < 480; ++y)
    for (u32 x = 0; x < 640; ++x)
      if (front->Pixels()[y * 640 + x] != Pattern(x, y + 480) && wrong++ < 5)
        ADD_FAILURE() << "front pixel (" << x << ", " << y << ") is "
                      << front->Pixels()[y * 640 + x] << ", page pixel is "
                      << Pattern(x, y + 480);
  EXPECT_EQ(wrong, 0);
}

// The first present has no page at all; the second has a 640 x 480 page, which cannot contain a
// window starting at row 480; neither present may happen or change the front surface.
TEST_F(ScreenPresent, WithoutTheGamePageNothingIsCopied) {
  int presents = 0;
  CDXScreen screen(MemoryFactory(platform::PixelLayoutChoice::Rgb565, &presents));
  ASSERT_EQ(screen.CreateFullScreen(1, 640, 480, 16), 1);
  screen.PresentFrame();  // no page at all
  ASSERT_EQ(screen.CreateVirtualPage(0, 0), 1);  // screen-sized, too small for the window
  // 0xAB bytes make any copied pixel show up as non-zero on the front surface.
  std::memset(screen.virtualPage.data(), 0xAB, screen.virtualPage.size());
  screen.PresentFrame();
  EXPECT_EQ(presents, 0);
  const platform::MemorySurface* front = platform::CurrentPrimarySurface();
  ASSERT_NE(front, nullptr);
  for (u32 i = 0; i < 640 * 480; ++i) ASSERT_EQ(front->Pixels()[i], 0) << i;
}

// A lost front buffer is restored and locked again; any other failure
// leaves it untouched. The fake's rows are wider than the picture, so the
// copy has to go by the pitch the lock gives.
TEST_F(ScreenPresent, LockFailures) {
  // A restores value of -1 means the restore count is not checked for that case.
  struct Case {
    const char* name;
    int lostLocks;
    DdResult lockError;
    bool copied;
    int restores;
  };
  // "lost three times" restores three times and then copies; "lost once, then busy" restores once
  // and then stops at the busy answer; with 1 << 20 lost answers the copy never happens and the
  // number of restores tried is not pinned.
  const Case cases[] = {
      {"lost three times", 3, platform::kDdOk, true, 3},
      {"busy", 0, platform::kDdErrSurfaceBusy, false, 0},
      {"generic error", 0, platform::kDdErrGeneric, false, 0},
      {"lost once, then busy", 1, platform::kDdErrSurfaceBusy, false, 1},
      {"lost for good", 1 << 20, platform::kDdOk, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto caseLog = std::make_shared<FakeLog>();
    FakeSurfaceOptions options;
    options.lostLocks = c.lostLocks;
    options.lockError = c.lockError;
    CDXScreen screen(FactoryFor(caseLog, kAcceptAll, options));
    ASSERT_EQ(screen.CreateFullScreen(1, 640, 480, 16), 1);
    ASSERT_EQ(screen.CreateVirtualPage(kPageWidth, kPageHeight), 1);
    FillPage(screen);
    screen.PresentFrame();

    // The front buffer is a FakeSurface, so its pixel buffer can be read back directly.
    auto* front = dynamic_cast<FakeSurface*>(screen.frontBuffer->surface.get());
    ASSERT_NE(front, nullptr);
    if (c.restores >= 0) {
      EXPECT_EQ(caseLog->restores, c.restores);
    }
    // The screen unlocks only after a lock that succeeded, so a single unlock means the copy ran.
    EXPECT_EQ(caseLog->unlocks, c.copied ? 1 : 0);
    int wrong = 0;
    for (u32 y = 0; y < 480; ++y) {
      // The loop runs over the whole pitch, so padding columns 640..767 must still hold kPadding
      // even when the copy happened.
      for (u32 x = 0; x < front->PitchPixels(); ++x) {
        const u16 want = (c.copied && x < 640) ? Pattern(x, y + 480) : FakeSurface::kPadding;
        if (front->At(x, y) != want && wrong++ < 5)
          ADD_FAILURE() << "front pixel (" << x << ", " << y << ") is " << front->At(x, y)
                        << ", expected " << want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// ------------------------------------------------------------ error names

using ScreenErrors = ScreenTest;

// Known codes map to their names; 0 and any code not in the table give "Unknown Error".
TEST_F(ScreenErrors, Names) {
  const std::pair<u32, const char*> cases[] = {
      {0x887601C2u, "DDERR_SURFACELOST"},
      {0x80004005u, "DDERR_GENERIC"},
      {0x8007000Eu, "DDERR_OUTOFMEMORY"},
      {0x80070057u, "DDERR_INVALIDPARAMS"},
      {0x88760005u, "DDERR_ALREADYINITIALIZED"},
      {0u, "Unknown Error"},
      {0x12345678u, "Unknown Error"},
  };
  // The code is printed in hex in the failure message.
  for (const auto& [code, name] : cases) EXPECT_STREQ(DirectDrawErrorName(code), name) << std::hex << code;
  // The codes the display layer itself answers are the same numbers.
  EXPECT_EQ(platform::kDdErrSurfaceLost, 0x887601C2u);
  EXPECT_STREQ(DirectDrawErrorName(platform::kDdErrSurfaceLost), "DDERR_SURFACELOST");
}

// With no back end, the report goes to stderr as the error name, file and line on separate lines,
// and a quit message is queued.
TEST_F(ScreenErrors, ReportWithoutBackendPrintsAndPostsQuit) {
  ASSERT_EQ(platform::CurrentBackend(), nullptr) << "a back end was left installed";
  platform::Message m;
  ASSERT_FALSE(platform::PeekMessage(m)) << "queue not empty before the report";
  ::testing::internal::CaptureStderr();
  // The file name and line number are only arguments, echoed back in the report.
  ReportDirectDrawError(platform::kDdErrSurfaceLost, platform::kNoWindow, "dxscreen.cpp", 142);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("DirectDraw Error DDERR_SURFACELOST\nFILE: dxscreen.cpp\nLINE: 142"),
            std::string::npos)
      << err;
  ASSERT_TRUE(platform::PeekMessage(m));
  EXPECT_EQ(m.message, platform::kMsgQuit);
}

// ----------------------------------------------------------- pixel layout

class PixelLayoutTest : public ::testing::Test {
 protected:
  // The layout is global state, so it is reset on both sides of each test.
  void SetUp() override { ResetPixelLayout(); }
  void TearDown() override { ResetPixelLayout(); }
};
using PixelLayout = PixelLayoutTest;

// 555 masks give code 2 and sprite code 0, 565 masks give code 4 and sprite code 2, and anything
// else, all-zero masks included, gives code 0 and sprite code 2; the half mask is each channel
// mask without its top bit, ORed together and repeated in both 16-bit halves, so
// 0x7C00/0x07E0/0x001F gives 0x3C00 | 0x03E0 | 0x000F = 0x3FEF, which becomes 0x3FEF3FEF.
TEST_F(PixelLayout, DetectionFromChannelMasks) {
  struct Case {
    u32 r, g, b;
    u32 code, halfMask, spriteCode;
  };
  const Case cases[] = {
      {0x7C00, 0x03E0, 0x001F, 2, 0x3DEF3DEF, 0},
      {0xF800, 0x07E0, 0x001F, 4, 0x7BEF7BEF, 2},
      // Anything else: the half mask is worked out from the masks.
      {0x0F00, 0x00F0, 0x000F, 0, 0x07770777, 2},  // 0x0700 | 0x0070 | 0x0007
      {0x00FF, 0xFF00, 0x0000, 0, 0x7F7F7F7F, 2},  // 0x007F | 0x7F00
      {0x000F, 0x00F0, 0x0F00, 0, 0x07770777, 2},  // 0x0007 | 0x0070 | 0x0700
      {0x7C00, 0x07E0, 0x001F, 0, 0x3FEF3FEF, 2},  // 0x3C00 | 0x03E0 | 0x000F
      {0xF800, 0x03E0, 0x001F, 0, 0x79EF79EF, 2},  // 0x7800 | 0x01E0 | 0x000F
      {0x0000, 0x0000, 0x0000, 0, 0x00000000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.r << " " << c.g << " " << c.b);
    DetectPixelLayout(c.r, c.g, c.b);
    const PixelLayoutState& s = CurrentPixelLayout();
    EXPECT_EQ(s.redMask, c.r);
    EXPECT_EQ(s.greenMask, c.g);
    EXPECT_EQ(s.blueMask, c.b);
    EXPECT_EQ(s.code, c.code);
    // The layout enum has the same value as the code, and PixelLayoutFlag matches the sprite code.
    EXPECT_EQ(static_cast<u32>(CurrentLayout()), c.code);
    EXPECT_EQ(s.halfMask, c.halfMask) << std::hex << s.halfMask;
    EXPECT_EQ(SpriteLayoutCode(), c.spriteCode);
    EXPECT_EQ(PixelLayoutFlag(), c.spriteCode);
  }
}

// 555 keeps the top 5 bits of each channel and 565 keeps 5, 6 and 5: for 0x12, 0x34, 0x56, 555
// gives (2 << 10) | (6 << 5) | 10 = 0x08CA and 565 gives (2 << 11) | (13 << 5) | 10 = 0x11AA; any
// other layout, or a reset one, packs to 0.
TEST_F(PixelLayout, PackColour) {
  struct Case {
    u32 r, g, b;
    u32 in555, in565;
  };
  const Case cases[] = {
      {255, 255, 255, 0x7FFF, 0xFFFF},
      {255, 0, 0, 0x7C00, 0xF800},
      {0, 255, 0, 0x03E0, 0x07E0},
      {0, 0, 255, 0x001F, 0x001F},
      {0, 0, 0, 0x0000, 0x0000},
      {8, 8, 8, 0x0421, 0x0841},
      {8, 4, 8, 0x0401, 0x0821},
      {7, 3, 7, 0x0000, 0x0000},
      {7, 4, 7, 0x0000, 0x0020},
      {128, 128, 128, 0x4210, 0x8410},
      {0x12, 0x34, 0x56, 0x08CA, 0x11AA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r << "," << c.g << "," << c.b);
    // Each detection replaces the global layout, so it is repeated before each packing it is meant
    // to govern.
    DetectPixelLayout(0x7C00, 0x03E0, 0x001F);
    EXPECT_EQ(PackColour(c.r, c.g, c.b), c.in555);
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(PackColour(c.r, c.g, c.b), c.in565);
    DetectPixelLayout(0x0F00, 0x00F0, 0x000F);
    EXPECT_EQ(PackColour(c.r, c.g, c.b), 0u);
    ResetPixelLayout();
    EXPECT_EQ(PackColour(c.r, c.g, c.b), 0u);
  }
}

// ------------------------------------------------------------- draw pages

class DrawPageTest : public ::testing::Test {
 protected:
  // Draw pages live in a global table, so all of them are freed around each test.
  void SetUp() override { FreeAllDrawPages(); }
  void TearDown() override { FreeAllDrawPages(); }
  // A buffer of kPagePitch * kPageHeight bytes to stand in for the game page.
  std::vector<u8> page = std::vector<u8>(kPagePitch * kPageHeight);
};
using DrawPage = DrawPageTest;

// Draw-page widths and pitches are in bytes: a 640-pixel view reports width 1280; a view starts at
// parent + y * pitch + x * 2.
TEST_F(DrawPage, ScreenWindowViewOfTheGamePage) {
  ASSERT_EQ(DefineDrawPage(1, page.data(), kPagePitch, kPageWidth, kPageHeight), 1);
  EXPECT_EQ(DrawPageAt(1).pixels, page.data());
  EXPECT_EQ(DrawPageAt(1).width, 2560u);
  EXPECT_EQ(DrawPageAt(1).height, 960u);
  EXPECT_EQ(DrawPageAt(1).pitch, 2560u);

  // The arguments are the parent page, x, y, the new page's number, width and height.
  ASSERT_EQ(DefineDrawPageView(1, 0, 480, 0, 640, 480), 1);
  const auto& view = DrawPageAt(0);
  EXPECT_EQ(view.pixels, page.data() + 480 * 2560);
  EXPECT_EQ(view.width, 1280u);
  EXPECT_EQ(view.height, 480u);
  EXPECT_EQ(view.pitch, 2560u);

  // Selecting copies the page into CurrentPage, so its origin, size and pitch match page 0.
  ASSERT_EQ(SelectDrawPage(0), 1);
  EXPECT_EQ(CurrentPage().pixels, page.data() + 480 * 2560);
  EXPECT_EQ(CurrentPage().width, 1280u);
  EXPECT_EQ(CurrentPage().height, 480u);
  EXPECT_EQ(CurrentPage().pitch, 2560u);

  // A view of the view is placed by the view's own origin and pitch.
  ASSERT_EQ(DefineDrawPageView(0, 10, 20, 2, 100, 100), 1);
  EXPECT_EQ(DrawPageAt(2).pixels, page.data() + (480 + 20) * 2560 + 10 * 2);
  EXPECT_EQ(DrawPageAt(2).pitch, 2560u);
}

// A page number that is already in use is refused, whether it is defined plainly or as a view.
TEST_F(DrawPage, PagesAreDefinedOnce) {
  std::vector<u8> other(64);
  ASSERT_EQ(DefineDrawPage(1, page.data(), kPagePitch, kPageWidth, kPageHeight), 1);
  ASSERT_EQ(DefineDrawPageView(1, 0, 480, 0, 640, 480), 1);
  EXPECT_EQ(DefineDrawPage(0, other.data(), 8, 4, 8), 0);
  EXPECT_EQ(DefineDrawPageView(1, 0, 0, 0, 10, 10), 0);
  EXPECT_EQ(DefineDrawPage(1, other.data(), 8, 4, 8), 0);
  // The failed attempts leave page 0 as it was.
  EXPECT_EQ(DrawPageAt(0).pixels, page.data() + 480 * 2560);
  EXPECT_EQ(DrawPageAt(0).width, 1280u);
  EXPECT_EQ(DrawPageAt(0).height, 480u);
  EXPECT_EQ(DrawPageAt(1).pixels, page.data());

  // Page numbers run 0..7.
  EXPECT_EQ(DefineDrawPage(8, other.data(), 8, 4, 8), 0);
  EXPECT_EQ(DefineDrawPage(-1, other.data(), 8, 4, 8), 0);
  EXPECT_EQ(DefineDrawPageView(1, 0, 0, 8, 1, 1), 0);
  EXPECT_EQ(DefineDrawPageView(8, 0, 0, 3, 1, 1), 0);
  EXPECT_EQ(DefineDrawPage(7, other.data(), 8, 4, 8), 1);
}

// A view fits only when x + width <= 1280 and y + height <= 960 with both x and y non-negative:
// 1279 + 1 = 1280 fits, 641 + 640 = 1281 does not.
TEST_F(DrawPage, ViewMustFitItsParent) {
  struct Case {
    i32 x, y;
    u32 width, height;
    int ok;
  };
  // Parent: 1280 x 960 pixels (2560 bytes wide).
  const Case cases[] = {
      {0, 480, 640, 480, 1},   {640, 0, 640, 960, 1},  {1279, 959, 1, 1, 1},
      {0, 0, 1280, 960, 1},    {641, 0, 640, 480, 0},  {0, 481, 640, 480, 0},
      {0, 0, 1281, 1, 0},      {0, 0, 1, 961, 0},      {1280, 0, 1, 1, 0},
      {0, 960, 1, 1, 0},       {-1, 0, 1, 1, 0},       {0, -1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    FreeAllDrawPages();
    ASSERT_EQ(DefineDrawPage(1, page.data(), kPagePitch, kPageWidth, kPageHeight), 1);
    EXPECT_EQ(DefineDrawPageView(1, c.x, c.y, 0, c.width, c.height), c.ok);
    // A refused view leaves page 0 undefined.
    if (c.ok)
      EXPECT_EQ(DrawPageAt(0).pixels, page.data() + c.y * 2560 + c.x * 2);
    else
      EXPECT_EQ(DrawPageAt(0).pixels, nullptr);
  }
  // A view needs a defined parent.
  FreeAllDrawPages();
  // After freeing, page 1 no longer exists, so a view of it is refused.
  EXPECT_EQ(DefineDrawPageView(1, 0, 0, 0, 1, 1), 0);
}

// Selecting a page that is not defined returns 0 and leaves the current page as it was.
TEST_F(DrawPage, SelectAndFree) {
  EXPECT_EQ(SelectDrawPage(0), 0);
  EXPECT_EQ(CurrentPage().pixels, nullptr);

  ASSERT_EQ(DefineDrawPage(1, page.data(), kPagePitch, kPageWidth, kPageHeight), 1);
  ASSERT_EQ(DefineDrawPageView(1, 0, 480, 0, 640, 480), 1);
  ASSERT_EQ(SelectDrawPage(1), 1);
  EXPECT_EQ(CurrentPage().pixels, page.data());
  EXPECT_EQ(CurrentPage().width, 2560u);
  for (int undefined : {2, 7, 8, -1}) {
    SCOPED_TRACE(undefined);
    EXPECT_EQ(SelectDrawPage(undefined), 0);
    EXPECT_EQ(CurrentPage().pixels, page.data());  // still page 1
  }

  // Freeing clears every one of the kDrawPageCount slots and the current page, and the numbers can
  // then be used again.
  FreeAllDrawPages();
  for (int i = 0; i < kDrawPageCount; ++i) EXPECT_EQ(DrawPageAt(i).pixels, nullptr) << i;
  EXPECT_EQ(CurrentPage().pixels, nullptr);
  EXPECT_EQ(SelectDrawPage(0), 0);
  EXPECT_EQ(SelectDrawPage(1), 0);
  // Freed pages can be defined again.
  EXPECT_EQ(DefineDrawPage(1, page.data(), kPagePitch, kPageWidth, kPageHeight), 1);
  EXPECT_EQ(DefineDrawPageView(1, 0, 480, 0, 640, 480), 1);
}

// ----------------------------------------------------------- blend tables

class BlendTablesTest : public ::testing::Test {
 protected:
  // The sprite state keeps pointers into the block after the test, so the
  // block outlives every test.
  static u8* Block() {
    // kBlendBlockSize bytes holding the scale table followed by the add tables.
    static std::array<u8, kBlendBlockSize> block;
    return block.data();
  }
  // 0xCD filler shows up in the checks wherever a table entry was not written.
  void SetUp() override { std::memset(Block(), 0xCD, kBlendBlockSize); }
  // Puts the sprite layout back to 2, so a test that switched it to 0 does not carry that into the
  // next test.
  void TearDown() override { SetSpriteLayout(2); }
};
using BlendTables = BlendTablesTest;

// Rows are 256 bytes apart, and entry [d][s] must be the add saturated at the top level: min(d +
// s, n - 1), so with n = 32, 20 + 20 gives 31.
void ExpectAddTable(const u8* table, u32 n, const char* name) {
  SCOPED_TRACE(name);
  int wrong = 0;
  for (u32 d = 0; d < n; ++d)
    for (u32 s = 0; s < n; ++s) {
      const u32 want = d + s < n - 1 ? d + s : n - 1;
      if (table[d * 256 + s] != want && wrong++ < 5)
        ADD_FAILURE() << "[" << d << "][" << s << "] is " << int(table[d * 256 + s]) << ", expected "
                      << want;
    }
  EXPECT_EQ(wrong, 0);
}

// 64 x 64 entries, where entry [r][c] is ((r + 1) * c) >> 6: for example 40 * 40 = 1600, and 1600
// >> 6 = 25; row 63 leaves every value unchanged.
TEST_F(BlendTables, ScaleTable) {
  SetSpriteLayout(2);
  // The scale table fills the first 4096 bytes (64 * 64), so the add tables start right after it.
  BuildBlendTables(Block(), Block() + 4096);
  EXPECT_EQ(ScaleTable(), Block());
  EXPECT_EQ(AddTables(), Block() + 4096);
  const u8* scale = Block();
  for (u32 r = 0; r < 64; ++r)
    for (u32 c = 0; c < 64; ++c) ASSERT_EQ(scale[r * 64 + c], ((r + 1) * c) >> 6) << r << "," << c;
  EXPECT_EQ(scale[63 * 64 + 63], 63);  // full scale keeps the value
  EXPECT_EQ(scale[0 * 64 + 63], 0);
  EXPECT_EQ(scale[31 * 64 + 63], 31);
  EXPECT_EQ(scale[39 * 64 + 40], 25);
}

TEST_F(BlendTables, AddTablesFollowTheLayout) {
  SetSpriteLayout(2);  // 565: green has six bits
  BuildBlendTables(Block(), Block() + 4096);
  // The three add tables lie 16384 bytes apart, 64 rows of 256 bytes each; only the green table
  // changes size with the layout.
  ExpectAddTable(Block() + 4096, 32, "565 red");
  ExpectAddTable(Block() + 4096 + 16384, 64, "565 green");
  ExpectAddTable(Block() + 4096 + 32768, 32, "565 blue");
  // In 565 green has 64 levels, so 40 + 20 = 60 stays below the cap.
  EXPECT_EQ(Block()[4096 + 16384 + 40 * 256 + 20], 60);
  EXPECT_EQ(Block()[4096 + 16384 + 63 * 256 + 63], 63);

  // Refilling keeps values left over from the 565 build from passing the 555 checks.
  std::memset(Block(), 0xCD, kBlendBlockSize);
  SetSpriteLayout(0);  // 555
  BuildBlendTables(Block(), Block() + 4096);
  ExpectAddTable(Block() + 4096, 32, "555 red");
  ExpectAddTable(Block() + 4096 + 16384, 32, "555 green");
  ExpectAddTable(Block() + 4096 + 32768, 32, "555 blue");
  // In 555 green has 32 levels, so 20 + 20 saturates at 31.
  EXPECT_EQ(Block()[4096 + 16384 + 20 * 256 + 20], 31);
}

// Builds with whatever sprite layout is currently set; only pointers are compared here.
TEST_F(BlendTables, ShadowLevels) {
  BuildBlendTables(Block(), Block() + 4096);
  SetShadowCount(4);
  EXPECT_EQ(ShadowThreshold(), 252u);
  // Shadow row k starts at scale-table row 39 + 8k, so consecutive rows are 8 * 64 = 512 bytes
  // apart.
  for (u32 k = 0; k < 16; ++k) EXPECT_EQ(ShadowRow(k), Block() + (39 + 8 * k) * 64) << k;
  EXPECT_EQ(ShadowRow(1), ScaleTable() + 47 * 64);
}

}  // namespace
}  // namespace velqara
