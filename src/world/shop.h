#pragma once
// The shop: a map event that lists up to ten objects. Stepping on its cell
// opens a panel over the map with the objects, their prices and the counts
// left, and seven small picture buttons; clicked lines go into a cart, the
// pay button buys the cart with the leader's money.
#include <array>
#include <memory>

#include "core/types.h"
#include "ui/base/button.h"

namespace velqara {

inline constexpr u32 kShopEntries = 10;
inline constexpr u32 kShopControls = 7;
inline constexpr u32 kShopButtons = kShopControls + kShopEntries;
inline constexpr u8 kShopStartCount = 10;

struct ShopEntry {
  u32 id = 0;                  // object id, 0 = no entry
  u8 count = 0;                // count offered (10 at fill)
  u32 price = 0;               // the object record's price
  std::array<char, 20> name{};  // Big5, terminated
};

struct Shop {
  std::array<ShopEntry, kShopEntries> entries;
  std::array<std::unique_ptr<Button>, kShopButtons> buttons;  // controls 0..6, lines 7..16
  u32 cartTotal = 0;  // the price of what is in the cart
  u32 shopPurse = 0;  // the leader's purse when the shop opened
  // How many of each entry are in the cart, unpaid.
  std::array<u32, kShopEntries> cartCounts{};
};

// The shop record, or none before CreateShop.
Shop* CurrentShop();

extern u32 shopOpen;
extern u32 shopMayOpen;
extern u16 shopCellX, shopCellY;
extern u8 shopCellEvent;

// Makes the record and its 17 buttons (the controls' pictures from button
// files 6..10); shopOpen = 0.
void CreateShop();
// Whether a shop event may open the shop now: a shop exists, none is open,
// no talk runs and the shop has re-armed since it was last opened.
bool ShopMayOpen();
// Fills entry k with object ids[k] (name, price, count 10) and opens the
// shop. An id of 0 or past the object table gives a hidden line. An open
// shop is not filled again.
void FillShop(const std::array<u32, 10>& ids);
// Opens the shop (not while one is open or a talk runs): the lines show the
// entries, shopPurse = the leader's purse, and the leader's cell gives up
// its event code until the shop re-arms.
void OpenShop();
// The world frame's shop step. Re-arming: once the shop is closed and the
// leader has left the remembered cell, the cell gets its code back,
// shopMayOpen = 1 and eventBusy = 0. Then, while open: the buttons animate
// and follow the mouse; a click on a line puts one of its objects in the
// cart when the purse covers the cart; control 4 closes the shop (the cart
// goes back), control 5 pays: each object the leader's bag takes is charged,
// the rest goes back onto its line.
void ShopFrame();
void DrawShop();
// Closes the shop, drops an unpaid cart and forgets the remembered cell
// (without writing anything into the map), re-armed: every map load and
// game load.
void ForgetShop();
void FreeShop();
// Tests: FreeShop, and the globals back to their start values.
void ResetShop();

}  // namespace velqara
