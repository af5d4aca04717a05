/*
 * Drives a display device and its surfaces, and keeps the virtual page that is shown. CDXScreen
 * creates the device when it is built, and CreateFullScreen then sets the mode and builds the
 * front buffer with its attached back buffer. CreateVirtualPage allocates the software page, and
 * PresentFrame copies the page's screen window into the locked front buffer. Every CDXSurface draw
 * call goes through one software Blit, which locks both surfaces, scales by nearest neighbour and
 * clips pixel by pixel. Device failures go to ReportDirectDrawError, which shows a message box and
 * posts the quit message.
 */
#include "gfx/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/debug.h"
#include "platform/platform.h"

namespace velqara {

using platform::DdResult;
using platform::kDdOk;

namespace {
constexpr const char* kScreenSource = "LIB\\DirectDraw\\Source\\dxscreen";
constexpr const char* kSurfaceSource = "LIB\\DirectDraw\\Source\\dxsurface";
constexpr int kRestoreAttempts = 64;
}  // namespace

// Text longer than the 512-byte buffer is cut short by snprintf.
void ReportDirectDrawError(u32 code, platform::WindowHandle window, const char* sourceFile, int line) {
  char text[512];
  std::snprintf(text, sizeof text, "DirectDraw Error %s\nFILE: %s\nLINE: %d",
                DirectDrawErrorName(code), sourceFile, line);
  platform::MessageBox(window, text, "Error", platform::kMbOk);
  // Only the quit message is posted, so control comes back to the caller, which goes on after the
  // report.
  platform::PostQuitMessage(0);
}

// ---------------------------------------------------------------- CDXSurface

CDXSurface::CDXSurface() = default;

CDXSurface::~CDXSurface() {
  graphicsObject = nullptr;
  deviceContext = nullptr;
  surface.reset();
}

bool CDXSurface::GetRGBFormat() {
  platform::PixelFormat format;
  // A surface that was never created is reported through the same error path, as not initialized.
  const DdResult r = surface ? surface->GetPixelFormat(format) : platform::kDdErrNotInitialized;
  if (r != kDdOk) {
    ReportDirectDrawError(r, screen ? screen->window : platform::kNoWindow, kSurfaceSource, 656);
    return false;
  }
  bitCount = format.bitCount;
  redMask = format.redMask;
  greenMask = format.greenMask;
  blueMask = format.blueMask;
  return true;
}

DdResult CDXSurface::Blit(CDXSurface& dest, SurfaceRect src, i32 x, i32 y, i32 dw, i32 dh,
                          bool keyed, bool mirrorX, bool mirrorY, bool restoreWhenLost) {
  if (!surface || !dest.surface) return platform::kDdErrNotInitialized;
  const i32 sw = src.right - src.left, sh = src.bottom - src.top;
  // Empty or inverted source and destination sizes are refused before either surface is locked.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return platform::DdError(150);  // invalid rect
  u8* sp = nullptr;
  u8* dp = nullptr;
  i32 spitch = 0, dpitch = 0;
  DdResult r = surface->Lock(sp, spitch);
  // When restoring is asked for, a lost source is restored but nothing is drawn, and the lost code
  // goes back so the caller can draw again. Without the flag, the lost code is returned below with
  // no restore.
  if (r == platform::kDdErrSurfaceLost && restoreWhenLost) {
    surface->Restore();
    return r;
  }
  if (r != kDdOk) return r;
  // A blit onto the same surface locks it only once and shares its pointer and pitch.
  const bool same = &dest == this;
  if (same) {
    dp = sp;
    dpitch = spitch;
  } else if ((r = dest.surface->Lock(dp, dpitch)) != kDdOk) {
    // The source is unlocked when the destination cannot be locked, so no lock is left held.
    surface->Unlock();
    return r;
  }
  const i32 srcW = static_cast<i32>(surface->Width()), srcH = static_cast<i32>(surface->Height());
  const i32 dstW = static_cast<i32>(dest.surface->Width()), dstH = static_cast<i32>(dest.surface->Height());
  for (i32 row = 0; row < dh; ++row) {
    const i32 ty = y + row;
    if (ty < 0 || ty >= dstH) continue;
    // Nearest neighbour: the product is taken in 64 bits so it cannot overflow. For example, sh =
    // 100, dh = 200 and row = 3 give 300 / 200 = 1, so sy = top + 1.
    i32 sy = src.top + static_cast<i32>(static_cast<i64>(row) * sh / dh);
    // Mirroring reflects the row inside the source rectangle, so row 0 reads src.bottom - 1.
    if (mirrorY) sy = src.bottom - 1 - (sy - src.top);
    // Target or source pixels outside their surfaces are skipped, which leaves those destination
    // pixels as they were.
    if (sy < 0 || sy >= srcH) continue;
    for (i32 col = 0; col < dw; ++col) {
      const i32 tx = x + col;
      if (tx < 0 || tx >= dstW) continue;
      i32 sx = src.left + static_cast<i32>(static_cast<i64>(col) * sw / dw);
      if (mirrorX) sx = src.right - 1 - (sx - src.left);
      if (sx < 0 || sx >= srcW) continue;
      u16 pixel;
      // The pixel is read as two bytes with memcpy, so an odd address is fine; every pixel is
      // taken to be 16 bits wide.
      std::memcpy(&pixel, sp + static_cast<std::ptrdiff_t>(sy) * spitch + sx * 2, 2);
      if (keyed && pixel == colourKey) continue;
      std::memcpy(dp + static_cast<std::ptrdiff_t>(ty) * dpitch + tx * 2, &pixel, 2);
    }
  }
  if (!same) dest.surface->Unlock();
  surface->Unlock();
  return kDdOk;
}

// The destination rectangle's size sets the scale; the wait flag is ignored.
DdResult CDXSurface::Draw(CDXSurface& dest, bool) {
  return Blit(dest, srcRect, destRect.left, destRect.top, destRect.right - destRect.left,
              destRect.bottom - destRect.top, false, false, false, true);
}
DdResult CDXSurface::DrawFast(i32 x, i32 y, CDXSurface& dest) {
  return Blit(dest, srcRect, x, y, srcRect.right - srcRect.left, srcRect.bottom - srcRect.top,
              false, false, false, true);
}
DdResult CDXSurface::DrawTrans(i32 x, i32 y, CDXSurface& dest) {
  return Blit(dest, srcRect, x, y, srcRect.right - srcRect.left, srcRect.bottom - srcRect.top,
              true, false, false, true);
}
// For example, with x = -5, clip.left = 0 and a source 20 wide, src.left grows by 5 and x becomes
// 0, which leaves 15 columns. A fully clipped source returns success with nothing drawn.
DdResult CDXSurface::DrawClipped(i32 x, i32 y, CDXSurface& dest, const SurfaceRect& clip) {
  SurfaceRect src = srcRect;
  // Cut the source where (x, y) + its size leaves the clip rectangle.
  if (x < clip.left) { src.left += clip.left - x; x = clip.left; }
  if (y < clip.top) { src.top += clip.top - y; y = clip.top; }
  if (x + (src.right - src.left) > clip.right) src.right = src.left + (clip.right - x);
  if (y + (src.bottom - src.top) > clip.bottom) src.bottom = src.top + (clip.bottom - y);
  if (src.right <= src.left || src.bottom <= src.top) return kDdOk;
  return Blit(dest, src, x, y, src.right - src.left, src.bottom - src.top, true, false, false, true);
}
// The whole source rectangle is stretched over the destination's width and height, starting at its
// origin.
DdResult CDXSurface::DrawWindowed(CDXSurface& dest) {
  // The window's client area is the whole picture here.
  return Blit(dest, srcRect, 0, 0, static_cast<i32>(dest.width), static_cast<i32>(dest.height),
              false, false, false, true);
}
DdResult CDXSurface::DrawScaled(i32 x, i32 y, i32 sx, i32 sy, CDXSurface& dest) {
  // The integer factors multiply the surface's width and height, not the source rectangle's size.
  return Blit(dest, srcRect, x, y, static_cast<i32>(width) * sx, static_cast<i32>(height) * sy,
              true, false, false, true);
}
DdResult CDXSurface::DrawScaledFactor(i32 x, i32 y, float factor, CDXSurface& dest) {
  // The scaled size is truncated toward zero, so a factor under 1 can shrink a size to 0, which
  // Blit then refuses.
  return Blit(dest, srcRect, x, y, static_cast<i32>(static_cast<float>(width) * factor),
              static_cast<i32>(static_cast<float>(height) * factor), true, false, false, true);
}
// Both mirror blits are unkeyed and do not restore a lost source.
DdResult CDXSurface::DrawMirrorLeftRight(i32 x, i32 y, CDXSurface& dest) {
  return Blit(dest, srcRect, x, y, srcRect.right - srcRect.left, srcRect.bottom - srcRect.top,
              false, true, false, false);
}
DdResult CDXSurface::DrawMirrorUpDown(i32 x, i32 y, CDXSurface& dest) {
  return Blit(dest, srcRect, x, y, srcRect.right - srcRect.left, srcRect.bottom - srcRect.top,
              false, false, true, false);
}

// ---------------------------------------------------------------- CDXScreen

CDXScreen::CDXScreen(DeviceFactory factory) {
  DebugPrint("-> CDXScreen::InitScreen\n");
  DebugPrint("Initialize member variables.\n");
  useVideoMemory = 1;
  tripleBuffering = 0;
  DebugPrint("Create an instance of a DirectDraw object.\n");
  DebugPrint("Attempting a DirectDrawCreate.\n");
  // This code is reported when no factory is given and no back end is present.
  DdResult r = platform::kDdErrNoDirectDrawHw;
  if (factory) {
    r = factory(directDraw);
  } else if (auto* backend = platform::CurrentBackend()) {
    r = backend->CreateDisplayDevice(directDraw);
  }
  // A factory that reports success but leaves no device is reported as a generic error. The device
  // is reset, so CreateFullScreen later returns 0.
  if (r != kDdOk || !directDraw) {
    directDraw.reset();
    ReportDirectDrawError(r != kDdOk ? r : platform::kDdErrGeneric, platform::kNoWindow,
                          kScreenSource, 142);
  }
  DebugPrint("<- CDXScreen::InitScreen\n");
}

// The page and the display mode go first, then both buffers and the attachments, and the device
// last, so each surface is released before the device that made it.
CDXScreen::~CDXScreen() {
  DebugPrint("-> CDXScreen::~CDXScreen\n");
  DebugPrint("Destory virtual page.\n");
  DestroyVirtualPage();
  DebugPrint("Restore display.\n");
  if (directDraw) directDraw->RestoreDisplayMode();
  DebugPrint("Delete back buffer.\n");
  backBuffer.reset();
  DebugPrint("Delete front buffer.\n");
  frontBuffer.reset();
  ReleaseAttachments();
  DebugPrint("Release DirectDraw.\n");
  directDraw.reset();
  DebugPrint("<- CDXScreen::~CDXScreen\n");
}

void CDXScreen::ReleaseAttachments() {
  DebugPrint("Release zBuffer.\n");
  zBuffer = nullptr;
  DebugPrint("Release clipper.\n");
  clipper = nullptr;
  DebugPrint("Release palette.\n");
  palette = nullptr;
}

int CDXScreen::CreateFullScreen(platform::WindowHandle win, u32 w, u32 h, u32 depth) {
  DebugPrint("-> CDXScreen::CreateFullScreen\n");
  DebugPrint("First release everything that has been allocated.\n");
  // Old buffers are released first, so the call can be repeated. The size, depth and window are
  // stored even when a later step fails.
  backBuffer.reset();
  frontBuffer.reset();
  ReleaseAttachments();

  DebugPrint("Set member variables.\n");
  width = w;
  height = h;
  bitDepth = depth;
  window = win;
  fullScreen = 1;

  if (!directDraw) return 0;
  DebugPrint("Set top-level behavior of the application.\n");
  if (directDraw->SetCooperativeLevel(win, platform::kCoopExclusiveFullScreen) != kDdOk) return 0;
  DebugPrint("Set video mode.\n");
  if (directDraw->SetDisplayMode(w, h, depth) != kDdOk) return 0;

  DebugPrint("Create front buffer.\n");
  frontBuffer = std::make_unique<CDXSurface>();
  DebugPrint("Create back buffer.\n");
  backBuffer = std::make_unique<CDXSurface>();

  DebugPrint("Fill description of the surface to be created.\n");
  platform::SurfaceDescription desc;
  // The memory kind follows useVideoMemory, and CreateSurfaces may change it to system memory.
  desc.caps = platform::kCapsPrimarySurface | platform::kCapsFlip | platform::kCapsComplex |
              platform::kCaps3DDevice |
              (useVideoMemory ? platform::kCapsVideoMemory : platform::kCapsSystemMemory);
  DebugPrint("Try to get 2 back buffers, if it fails only one.\n");
  if (!CreateSurfaces(desc)) return 0;

  DebugPrint("Fill description of the surface to be created.\n");
  platform::SurfaceDescription backDesc;
  backDesc.caps = platform::kCapsBackBuffer;
  DebugPrint("Create back buffer surface.\n");
  backBuffer->description = backDesc;
  // The back buffer is not created on its own; it is taken from the surfaces attached to the front
  // buffer.
  if (frontBuffer->surface->GetAttachedSurface(backDesc.caps, backBuffer->surface) != kDdOk ||
      !backBuffer->surface)
    return 0;

  DebugPrint("Set params for front buffer.\n");
  SetUpSurface(*frontBuffer);
  DebugPrint("Get RGB Format for front buffer.\n");
  // Both format results are ignored; a failure has already been reported.
  frontBuffer->GetRGBFormat();
  DebugPrint("Set params for back buffer.\n");
  SetUpSurface(*backBuffer);
  DebugPrint("Get RGB Format for back buffer.\n");
  backBuffer->GetRGBFormat();

  // This branch only writes debug text; no palette is created.
  if (depth < 9) {
    DebugPrint("Create a default palette.\n");
    DebugPrint("Set palette for front surface.\n");
  }
  DebugPrint("<- CDXScreen::CreateFullScreen\n");
  return 1;
}

// The fallback order is triple buffering, then double buffering, then double buffering in system
// memory. The last step is tried only when useVideoMemory is 1. desc is changed in place, and a
// failed triple attempt clears tripleBuffering.
int CDXScreen::CreateSurfaces(platform::SurfaceDescription& desc) {
  auto create = [&]() {
    frontBuffer->description = desc;
    return directDraw->CreateSurface(desc, frontBuffer->surface) == kDdOk && frontBuffer->surface;
  };
  auto toSystemMemory = [&]() {
    desc.caps = (desc.caps & ~platform::kCapsVideoMemory) | platform::kCapsSystemMemory;
  };
  if (tripleBuffering != 1) {
    desc.backBufferCount = 1;
    DebugPrint("Create front buffer surface (with double buffering).\n");
    if (create()) return 1;
    DebugPrint("Creation of 1 backbuffer in vram fails, now try one in sysram.\n");
    if (useVideoMemory != 1) return 0;
    toSystemMemory();
    DebugPrint("Create front buffer surface in system ram.\n");
    return create() ? 1 : 0;
  }
  desc.backBufferCount = 2;
  DebugPrint("Create front buffer surface (with triple buffering).\n");
  if (create()) return 1;
  tripleBuffering = 0;
  desc.backBufferCount = 1;
  DebugPrint("Create front buffer surface (with double buffering).\n");
  if (create()) return 1;
  DebugPrint("Creation of 1 back buffer in vram fails, now try one in sysram.\n");
  if (useVideoMemory != 1) return 0;
  toSystemMemory();
  DebugPrint("Create front buffer surface in system ram (with double buffering).\n");
  return create() ? 1 : 0;
}

bool CDXScreen::SetUpSurface(CDXSurface& s) {
  s.width = width;
  s.height = height;
  // Both rectangles cover the whole screen size, so Draw and DrawFast copy a full, unscaled frame.
  s.srcRect = {0, 0, static_cast<i32>(width), static_cast<i32>(height)};
  s.destRect = s.srcRect;
  s.screen = this;
  return true;
}

int CDXScreen::CreateVirtualPage(u32 w, u32 h) {
  DestroyVirtualPage();
  if (w == 0) w = width;
  if (h == 0) h = height;
  if (w == 0 || h == 0 || bitDepth == 0) return 0;
  // The depth is rounded up to whole bytes: 15 or 16 bits give 2, and 24 gives 3.
  const u32 bpp = (bitDepth + 7) >> 3;
  const u64 pitch = static_cast<u64>(bpp) * w;
  const u64 size = pitch * h;
  // The size is capped at 2^31 bytes. The standard page, 1280 x 2 x 960, is 2,457,600 bytes.
  if (size > (u64{1} << 31)) return 0;
  try {
    // Cleared, so that what is never drawn is black and runs repeat exactly.
    virtualPage.assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  bytesPerPixel = bpp;
  virtualPagePitch = static_cast<u32>(pitch);
  virtualPageWidth = w;
  virtualPageHeight = h;
  return 1;
}

void CDXScreen::DestroyVirtualPage() {
  // Swapping with an empty vector frees the storage itself, which clear alone would keep.
  std::vector<u8>().swap(virtualPage);
}

void CDXScreen::PresentFrame() {
  if (!frontBuffer || !frontBuffer->surface) return;
  // The screen window: 640 x 480 pixels from row 480 of the page.
  if (virtualPage.size() < static_cast<std::size_t>(kScreenWindowOffset) + 480u * kPagePitch ||
      virtualPagePitch != kPagePitch)
    return;
  platform::DisplaySurface& front = *frontBuffer->surface;
  u8* dest = nullptr;
  i32 pitch = 0;
  DdResult r = front.Lock(dest, pitch);
  // A lost front buffer gets up to 64 restore-and-lock attempts.
  for (int attempt = 0; r == platform::kDdErrSurfaceLost && attempt < kRestoreAttempts; ++attempt) {
    front.Restore();
    r = front.Lock(dest, pitch);
  }
  if (r != kDdOk) return;  // nothing is copied into a surface that is not locked
  // Rows and row bytes are clamped to the front buffer's size, so a smaller mode shows the
  // top-left part of the screen window.
  const u32 rows = std::min<u32>(480, front.Height());
  const u32 rowBytes = std::min<u32>(1280, front.Width() * 2);
  const u8* src = virtualPage.data() + kScreenWindowOffset;
  // When the surface pitch is shorter than a row, nothing is copied, but the surface is still
  // unlocked.
  if (pitch >= static_cast<i32>(rowBytes)) {
    if (rowBytes == 1280) {
      // The usual case, with the row length known to the compiler.
      for (u32 row = 0; row < rows; ++row)
        std::memcpy(dest + static_cast<std::ptrdiff_t>(row) * pitch, src + row * kPagePitch, 1280);
    } else {
      for (u32 row = 0; row < rows; ++row)
        std::memcpy(dest + static_cast<std::ptrdiff_t>(row) * pitch, src + row * kPagePitch, rowBytes);
    }
  }
  front.Unlock();
}

}  // namespace velqara
