#pragma once
// A display device whose surfaces are 16-bit pixel blocks in memory. Both
// back ends use it; they differ only in what happens when the front buffer
// is unlocked (the finished frame is shown, or the virtual clock moves on).
#include <functional>
#include <vector>

#include "platform/display.h"

namespace velqara::platform {

enum class PixelLayoutChoice { Rgb565, Rgb555 };

PixelFormat PixelFormatFor(PixelLayoutChoice layout);

class MemorySurface : public DisplaySurface {
 public:
  MemorySurface(u32 width, u32 height, const PixelFormat& format,
                std::function<void(const MemorySurface&)> onUnlock);
  ~MemorySurface() override;
  DdResult GetAttachedSurface(u32 caps, std::unique_ptr<DisplaySurface>& out) override;
  DdResult GetPixelFormat(PixelFormat& out) override;
  DdResult Lock(u8*& pixels, i32& pitch) override;
  DdResult Unlock() override;
  DdResult Restore() override { return kDdOk; }
  u32 Width() const override { return width_; }
  u32 Height() const override { return height_; }

  const u16* Pixels() const { return pixels_.data(); }
  i32 Pitch() const { return static_cast<i32>(width_ * 2); }
  const PixelFormat& Format() const { return format_; }

 private:
  u32 width_, height_;
  PixelFormat format_;
  std::vector<u16> pixels_;
  bool locked_ = false;
  std::function<void(const MemorySurface&)> onUnlock_;
};

class MemoryDisplayDevice : public DisplayDevice {
 public:
  // `present` runs each time the primary surface is unlocked.
  MemoryDisplayDevice(PixelLayoutChoice layout, std::function<void(const MemorySurface&)> present);
  DdResult SetCooperativeLevel(WindowHandle window, u32 flags) override;
  DdResult SetDisplayMode(u32 width, u32 height, u32 bitDepth) override;
  DdResult RestoreDisplayMode() override { return kDdOk; }
  DdResult CreateSurface(const SurfaceDescription& desc, std::unique_ptr<DisplaySurface>& out) override;

 private:
  PixelLayoutChoice layout_;
  std::function<void(const MemorySurface&)> present_;
  u32 width_ = 640, height_ = 480;
};

// The primary surface a device made last (screenshots read it), or none.
const MemorySurface* CurrentPrimarySurface();

}  // namespace velqara::platform
