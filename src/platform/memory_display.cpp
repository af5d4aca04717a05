/*
 * Implements the display device with 16-bit pixel blocks in memory. SetDisplayMode only records
 * the size; CreateSurface builds a primary surface of that size, in the format chosen by the
 * layout, whose Unlock runs the device's present callback. A primary's attached back buffer copies
 * its size and format but has no callback. The last primary created is kept in a file-level
 * pointer for CurrentPrimarySurface.
 */
#include "platform/memory_display.h"

namespace velqara::platform {
namespace {
// Non-owning; set by CreateSurface and cleared only when that same surface is destroyed.
const MemorySurface* primary = nullptr;
}

PixelFormat PixelFormatFor(PixelLayoutChoice layout) {
  PixelFormat f;
  f.flags = 0x40;  // RGB
  f.bitCount = 16;
  // Rgb555 puts red in bits 10..14 and green in 5..9; Rgb565 uses bits 11..15 and 5..10; blue is
  // bits 0..4 in both.
  if (layout == PixelLayoutChoice::Rgb555) {
    f.redMask = 0x7C00;
    f.greenMask = 0x03E0;
  } else {
    f.redMask = 0xF800;
    f.greenMask = 0x07E0;
  }
  f.blueMask = 0x001F;
  return f;
}

MemorySurface::MemorySurface(u32 width, u32 height, const PixelFormat& format,
                             std::function<void(const MemorySurface&)> onUnlock)
    : width_(width), height_(height), format_(format),
      pixels_(static_cast<std::size_t>(width) * height, 0), onUnlock_(std::move(onUnlock)) {}

MemorySurface::~MemorySurface() {
  // Destroying an older primary after a newer one was made leaves the pointer on the newer one.
  if (primary == this) primary = nullptr;
}

DdResult MemorySurface::GetAttachedSurface(u32 caps, std::unique_ptr<DisplaySurface>& out) {
  if (!(caps & kCapsBackBuffer)) return kDdErrInvalidParams;
  // The back buffer gets no unlock callback, so unlocking it never presents a frame.
  out = std::make_unique<MemorySurface>(width_, height_, format_, nullptr);
  return kDdOk;
}

DdResult MemorySurface::GetPixelFormat(PixelFormat& out) {
  out = format_;
  return kDdOk;
}

DdResult MemorySurface::Lock(u8*& pixels, i32& pitch) {
  // A second Lock without an Unlock fails; the pitch is width * 2 bytes, 1280 for 640 pixels.
  if (locked_) return kDdErrSurfaceBusy;
  locked_ = true;
  pixels = reinterpret_cast<u8*>(pixels_.data());
  pitch = Pitch();
  return kDdOk;
}

DdResult MemorySurface::Unlock() {
  if (!locked_) return kDdErrNotLocked;
  // The flag is cleared before the callback, so the callback sees the surface unlocked.
  locked_ = false;
  if (onUnlock_) onUnlock_(*this);
  return kDdOk;
}

MemoryDisplayDevice::MemoryDisplayDevice(PixelLayoutChoice layout,
                                         std::function<void(const MemorySurface&)> present)
    : layout_(layout), present_(std::move(present)) {}

DdResult MemoryDisplayDevice::SetCooperativeLevel(WindowHandle, u32) { return kDdOk; }

DdResult MemoryDisplayDevice::SetDisplayMode(u32 width, u32 height, u32 bitDepth) {
  // Only 16-bit modes up to 4096 x 4096 are accepted; a rejected call keeps the previous size, 640
  // x 480 at first.
  if (width == 0 || height == 0 || width > 4096 || height > 4096 || bitDepth != 16)
    return kDdErrInvalidMode;
  width_ = width;
  height_ = height;
  return kDdOk;
}

DdResult MemoryDisplayDevice::CreateSurface(const SurfaceDescription& desc,
                                            std::unique_ptr<DisplaySurface>& out) {
  if (!(desc.caps & kCapsPrimarySurface)) return DdError(100);  // invalid caps
  auto surface = std::make_unique<MemorySurface>(width_, height_, PixelFormatFor(layout_), present_);
  primary = surface.get();
  out = std::move(surface);
  return kDdOk;
}

const MemorySurface* CurrentPrimarySurface() { return primary; }

}  // namespace velqara::platform
