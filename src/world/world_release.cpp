#include "world/world_release.h"

namespace velqara {
void ReleaseCharacters() {}
void FreeMap() {}
void FreePathGrid() {}
void ReleaseShop() {}
void ReleaseWorldEffects() {}
}  // namespace velqara
