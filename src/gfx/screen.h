#pragma once
// The screen: the display device, its two surfaces, and the one software
// frame buffer (the virtual page) that every other part draws into.
//
// The virtual page is 1280 x 960 pixels, rows 2560 bytes apart. Only its
// screen window (columns 0..639 of rows 480..959) reaches the display; the
// rest is the invisible band that sprites sticking out of the screen window
// land in.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/types.h"
#include "platform/display.h"

namespace velqara {

class CDXScreen;

inline constexpr u32 kScreenWidth = 640;
inline constexpr u32 kScreenHeight = 480;
inline constexpr u32 kPageWidth = 1280;
inline constexpr u32 kPageHeight = 960;
inline constexpr u32 kPagePitch = 2560;
inline constexpr u32 kScreenWindowOffset = 1228800;  // bytes: 480 rows of the page
// Sprites start drawing only below this many bytes into the page.
inline constexpr u32 kPageSpriteBoundBytes = 2456000;

struct SurfaceRect {
  i32 left = 0, top = 0, right = 0, bottom = 0;
};

// One display surface with what the screen layer keeps about it.
class CDXSurface {
 public:
  CDXSurface();
  // Deletes the graphics object, gives back a device context, releases the
  // surface.
  virtual ~CDXSurface();
  // Blits of this surface onto `dest`; each answers the blit's result.
  virtual platform::DdResult Draw(CDXSurface& dest, bool wait = true);
  virtual platform::DdResult DrawFast(i32 x, i32 y, CDXSurface& dest);
  virtual platform::DdResult DrawTrans(i32 x, i32 y, CDXSurface& dest);
  virtual platform::DdResult DrawClipped(i32 x, i32 y, CDXSurface& dest, const SurfaceRect& clip);
  virtual platform::DdResult DrawWindowed(CDXSurface& dest);
  virtual platform::DdResult DrawScaled(i32 x, i32 y, i32 sx, i32 sy, CDXSurface& dest);
  virtual platform::DdResult DrawScaledFactor(i32 x, i32 y, float factor, CDXSurface& dest);
  virtual platform::DdResult DrawMirrorLeftRight(i32 x, i32 y, CDXSurface& dest);
  virtual platform::DdResult DrawMirrorUpDown(i32 x, i32 y, CDXSurface& dest);

  // Reads the surface's pixel format into bitCount and the masks; a failure
  // is reported as a display error.
  bool GetRGBFormat();

  platform::SurfaceDescription description;
  std::unique_ptr<platform::DisplaySurface> surface;
  CDXScreen* screen = nullptr;
  u32 width = 0;
  u32 height = 0;
  u32 unused = 0xFFFFFFFFu;
  std::string bitmapFile;
  void* deviceContext = nullptr;
  SurfaceRect srcRect;
  SurfaceRect destRect;
  void* graphicsObject = nullptr;
  u32 reserved = 0;
  u32 bitCount = 0;
  u32 redMask = 0;
  u32 greenMask = 0;
  u32 blueMask = 0;
  u16 colourKey = 0;  // source colour key of the keyed blits

 private:
  // Copies src (clipped to both surfaces) to (x, y) of dest scaled to
  // dw x dh, optionally keyed and mirrored; restores a lost surface.
  platform::DdResult Blit(CDXSurface& dest, SurfaceRect src, i32 x, i32 y, i32 dw, i32 dh,
                          bool keyed, bool mirrorX, bool mirrorY, bool restoreWhenLost);
};

class CDXScreen {
 public:
  using DeviceFactory = std::function<platform::DdResult(std::unique_ptr<platform::DisplayDevice>&)>;

  // InitScreen: clears the fields and creates the display device through
  // `factory` (the current back end's when none is given).
  explicit CDXScreen(DeviceFactory factory = nullptr);
  ~CDXScreen();
  CDXScreen(const CDXScreen&) = delete;
  CDXScreen& operator=(const CDXScreen&) = delete;

  int CreateFullScreen(platform::WindowHandle window, u32 width, u32 height, u32 bitDepth);
  int CreateVirtualPage(u32 width, u32 height);
  void DestroyVirtualPage();
  // Copies the screen window of the virtual page to the front buffer.
  void PresentFrame();

  std::unique_ptr<platform::DisplayDevice> directDraw;
  std::unique_ptr<CDXSurface> frontBuffer;
  std::unique_ptr<CDXSurface> backBuffer;
  void* zBuffer = nullptr;
  void* palette = nullptr;
  void* clipper = nullptr;
  u32 width = 0;
  u32 height = 0;
  u32 bitDepth = 0;
  platform::WindowHandle window = 0;
  u32 fullScreen = 0;
  u32 useVideoMemory = 1;
  u32 tripleBuffering = 0;
  std::vector<u8> virtualPage;  // the pixels, owned
  u32 virtualPagePitch = 0;
  u32 virtualPageWidth = 0;
  u32 virtualPageHeight = 0;
  u32 bytesPerPixel = 0;

  u16* Pixels() { return virtualPage.empty() ? nullptr : reinterpret_cast<u16*>(virtualPage.data()); }

 private:
  // Releases the z-buffer, the clipper and the palette, each after its line.
  void ReleaseAttachments();
  int CreateSurfaces(platform::SurfaceDescription& desc);
  bool SetUpSurface(CDXSurface& s);
};

// The name of a display result code, or "Unknown Error".
const char* DirectDrawErrorName(u32 code);
// Shows "DirectDraw Error %s\nFILE: %s\nLINE: %d" in a message box titled
// "Error", owned by `window`, then posts the quit message.
void ReportDirectDrawError(u32 code, platform::WindowHandle window, const char* sourceFile, int line);

}  // namespace velqara
