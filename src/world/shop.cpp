#include "world/shop.h"

namespace velqara {

u32 shopOpen = 0;
u32 shopMayOpen = 1;
u16 shopCellX = 0, shopCellY = 0;
u8 shopCellEvent = 0;

namespace {
std::unique_ptr<Shop> shop;
}

// Placeholders until the shop opens.
Shop* CurrentShop() { return shop.get(); }
void CreateShop() {}
bool ShopMayOpen() { return false; }
void FillShop(const std::array<u32, 10>&) {}
void OpenShop() {}
void ShopFrame() {}
void DrawShop() {}
void ForgetShop() { shopOpen = 0; }
void FreeShop() { shop.reset(); }

}  // namespace velqara
