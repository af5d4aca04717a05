#include "world/world_release.h"

namespace velqara {
void ReleaseCharacters() {}
void ReleaseShop() {}
}  // namespace velqara
