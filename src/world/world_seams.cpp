#include "world/world_seams.h"

#include "world/save_game.h"

namespace velqara {

u32 shopActive = 0;
void CreateShop() {}
bool ShopMayOpen() { return false; }
void FillShop(const std::array<u32, 10>&) {}
void ShopStep() {}
void DrawShop() {}
void LoadSaveSlot(i32 slot) { LoadSaveBody(slot); }

}  // namespace velqara
