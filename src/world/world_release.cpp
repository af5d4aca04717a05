#include "world/world_release.h"

namespace velqara {
void ReleaseCharacters() {}
void ReleaseShop() {}
void ReleaseWorldEffects() {}
}  // namespace velqara
