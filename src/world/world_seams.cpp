#include "world/world_seams.h"

namespace velqara {

u32 shopActive = 0;
void CreateShop() {}
bool ShopMayOpen() { return false; }
void FillShop(const std::array<u32, 10>&) {}
void ShopStep() {}
void DrawShop() {}
void LoadSaveSlot(i32) {}

}  // namespace velqara
