#include "world/effects.h"

#include "core/debug.h"
#include "gfx/image_formats.h"
#include "game/display_handles.h"
#include "world/world_release.h"

namespace velqara {
namespace {

ImageSet loadingBar;

}  // namespace

u32 arrivalPixelX = 0, arrivalPixelY = 0;

void SetArrivalPoint(u32 px, u32 py) {
  arrivalPixelX = px;
  arrivalPixelY = py;
}

bool LoadLoadingBarSet() {
  const ImageSetLoad r = LoadImageSetPair(loadingBar, "Misc\\LdBar.dat", "Misc\\LdBar.tbl", pixelLayoutFlag, kEffectShadowCount);
  if (r == ImageSetLoad::NoData) DebugPrint("Open LdBarData Image Data File Error !");
  if (r == ImageSetLoad::NoTable) DebugPrint("Open LdBarTab Image Table File Error !");
  return r == ImageSetLoad::Ok;
}

ByteSpan LoadingBarFrame() { return loadingBar.ready ? ByteSpan(loadingBar.data) : ByteSpan(); }

void ReleaseWorldEffects() { loadingBar.Clear(); }

void ResetWorldEffects() {
  loadingBar = ImageSet();
  arrivalPixelX = arrivalPixelY = 0;
}

}  // namespace velqara
