#pragma once
// The display device: what the screen layer asks of the display system. It
// stands in for the original's DirectDraw object and surfaces, with the few
// result codes and capability bits the screen layer looks at.
#include <memory>

#include "core/types.h"

namespace velqara::platform {

using WindowHandle = u32;
using DdResult = u32;

inline constexpr DdResult kDdOk = 0;
inline constexpr DdResult DdError(u32 code) { return 0x88760000u | code; }
inline constexpr DdResult kDdErrGeneric = 0x80004005u;
inline constexpr DdResult kDdErrOutOfMemory = 0x8007000Eu;
inline constexpr DdResult kDdErrInvalidParams = 0x80070057u;
inline constexpr DdResult kDdErrUnsupported = 0x80004001u;
inline constexpr DdResult kDdErrNotInitialized = 0x800401F0u;
inline constexpr DdResult kDdErrInvalidMode = DdError(120);
inline constexpr DdResult kDdErrInvalidPixelFormat = DdError(145);
inline constexpr DdResult kDdErrNoDirectDrawHw = DdError(563);
inline constexpr DdResult kDdErrOutOfVideoMemory = DdError(380);
inline constexpr DdResult kDdErrSurfaceBusy = DdError(430);
inline constexpr DdResult kDdErrSurfaceLost = DdError(450);
inline constexpr DdResult kDdErrNotLocked = DdError(584);

// Surface capability bits.
inline constexpr u32 kCapsBackBuffer = 0x00000004;
inline constexpr u32 kCapsComplex = 0x00000008;
inline constexpr u32 kCapsFlip = 0x00000010;
inline constexpr u32 kCapsPrimarySurface = 0x00000200;
inline constexpr u32 kCapsSystemMemory = 0x00000800;
inline constexpr u32 kCaps3DDevice = 0x00002000;
inline constexpr u32 kCapsVideoMemory = 0x00004000;

// Cooperative level: exclusive, full screen, allow reboot, allow Mode X.
inline constexpr u32 kCoopExclusiveFullScreen = 0x53;

struct SurfaceDescription {
  u32 caps = 0;
  u32 backBufferCount = 0;
};

// The 32-byte pixel-format record read from a surface.
struct PixelFormat {
  u32 size = 32;
  u32 flags = 0;
  u32 fourCc = 0;
  u32 bitCount = 0;
  u32 redMask = 0;
  u32 greenMask = 0;
  u32 blueMask = 0;
  u32 alphaMask = 0;
};
static_assert(sizeof(PixelFormat) == 32);

class DisplaySurface {
 public:
  virtual ~DisplaySurface() = default;
  // The back buffer attached to a primary surface.
  virtual DdResult GetAttachedSurface(u32 caps, std::unique_ptr<DisplaySurface>& out) = 0;
  virtual DdResult GetPixelFormat(PixelFormat& out) = 0;
  // Locks the whole surface, waiting until it can be locked.
  virtual DdResult Lock(u8*& pixels, i32& pitch) = 0;
  virtual DdResult Unlock() = 0;
  virtual DdResult Restore() = 0;
  virtual u32 Width() const = 0;
  virtual u32 Height() const = 0;
};

class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;
  virtual DdResult SetCooperativeLevel(WindowHandle window, u32 flags) = 0;
  virtual DdResult SetDisplayMode(u32 width, u32 height, u32 bitDepth) = 0;
  virtual DdResult RestoreDisplayMode() = 0;
  virtual DdResult CreateSurface(const SurfaceDescription& desc,
                                 std::unique_ptr<DisplaySurface>& out) = 0;
};

}  // namespace velqara::platform
