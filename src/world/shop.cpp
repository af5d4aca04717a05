#include "world/shop.h"

#include <algorithm>
#include <cstring>

#include "game/display_handles.h"
#include "game/input.h"
#include "gfx/panels.h"
#include "media/sound.h"
#include "ui/data/tables.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/talk.h"
#include "world/world_seams.h"

namespace velqara {

u32 shopOpen = 0;
u32 shopMayOpen = 1;
u16 shopCellX = 0, shopCellY = 0;
u8 shopCellEvent = 0;

namespace {

std::unique_ptr<Shop> shop;

constexpr u32 kClickSound = 0;
constexpr u32 kCloseControl = 4;
constexpr u32 kPayControl = 5;
constexpr i32 kWindowPitch = 1280;

// The seven controls: small picture buttons beside the list.
struct Control {
  u16 x, y;
  u32 files;  // button picture and animation files
};
constexpr std::array<Control, kShopControls> kControls = {{
    {250, 140, 6},   // up by 1
    {250, 160, 7},   // up by 10
    {250, 270, 8},   // down by 1
    {250, 290, 9},   // down by 10
    {250, 108, 10},  // close
    {250, 310, 10},  // pay
    {250, 330, 10},  // nothing
}};
constexpr u16 kControlSize = 18;
constexpr u16 kLineX = 30, kLineWidth = 188, kLineHeight = 24;

CharacterRecord& Leader() { return characters[leaderSlot < kCharacterSlots ? leaderSlot : 0]; }

Button& Line(u32 k) { return *shop->buttons[kShopControls + k]; }

// Whether object `id` is one the table has.
bool KnownObject(u32 id) { return id != 0 && objectTable.loaded() && id <= objectTable.count; }

// The lines show the entries: counts as they stand, greyed when the entry
// costs more than the purse the shop opened with or none is left.
void RefreshLines() {
  for (u32 k = 0; k < kShopEntries; ++k) {
    const ShopEntry& e = shop->entries[k];
    Button& line = Line(k);
    line.visible = e.id;
    if (e.id == 0) {
      line.availability = kButtonHidden;
      continue;
    }
    line.value1 = e.price;
    line.value2 = e.count;
    line.availability = e.price > shop->shopPurse || e.count == 0 ? kButtonGreyed : kButtonEnabled;
  }
}

// An unpaid cart goes back onto the shelves.
void DiscardCart() {
  for (u32 k = 0; k < kShopEntries; ++k) {
    ShopEntry& e = shop->entries[k];
    e.count = static_cast<u8>(std::min<u32>(e.count + shop->cartCounts[k], 255));
    shop->cartCounts[k] = 0;
  }
  shop->cartTotal = 0;
}

void AddToCart(u32 k) {
  ShopEntry& e = shop->entries[k];
  if (e.id == 0 || e.count == 0) return;
  if (static_cast<u64>(shop->cartTotal) + e.price > shop->shopPurse) return;
  shop->cartTotal += e.price;
  e.count -= 1;
  shop->cartCounts[k] += 1;
  RefreshLines();
}

u32 CarriedCount(const CharacterRecord& r, u32 id) {
  u32 n = 0;
  for (u32 k = 0; k < kItemSlots; ++k)
    if (r.itemIds[k] == id) n += r.itemCounts[k];
  return n;
}

// One object into the leader's bag: whether the bag took it (a full bag, or
// a stack at its limit, does not).
bool HandOver(CharacterRecord& leader, u32 id) {
  const u32 before = CarriedCount(leader, id);
  AddItem(leader, static_cast<u16>(id), 1);
  return CarriedCount(leader, id) > before;
}

// Buys the cart: what the bag takes is paid for, what it does not goes back
// onto the shelf.
void Pay() {
  CharacterRecord& leader = Leader();
  const bool empty = std::all_of(shop->cartCounts.begin(), shop->cartCounts.end(), [](u32 n) { return n == 0; });
  if (empty || shop->cartTotal > leader.purse) return;
  u64 charged = 0;
  for (u32 k = 0; k < kShopEntries; ++k) {
    ShopEntry& e = shop->entries[k];
    u32 taken = 0;
    while (taken < shop->cartCounts[k] && HandOver(leader, e.id)) ++taken;
    charged += static_cast<u64>(e.price) * taken;
    shop->cartCounts[k] -= taken;
  }
  // Never more than the cart's total, which the purse holds.
  leader.purse -= static_cast<u32>(std::min<u64>(charged, leader.purse));
  DiscardCart();
  shop->shopPurse = leader.purse;
  RefreshLines();
}

void CloseShop() {
  DiscardCart();
  RefreshLines();
  shopOpen = 0;
}

}  // namespace

Shop* CurrentShop() { return shop.get(); }

void CreateShop() {
  shop = std::make_unique<Shop>();
  for (u32 k = 0; k < kShopButtons; ++k) {
    auto b = std::make_unique<Button>();
    ResetButton(*b);
    b->id = k;
    b->reserved = 0;
    if (k < kShopControls) {
      const Control& c = kControls[k];
      b->kind = kPictureButton;
      b->x = c.x;
      b->y = c.y;
      b->width = b->height = kControlSize;
      LoadButtonImages(*b, c.files);
      LoadButtonAnimation(*b, c.files);
    } else {
      b->kind = kListButton;
      b->x = kLineX;
      b->y = static_cast<u16>(20 * k - 20);
      b->width = kLineWidth;
      b->height = kLineHeight;
    }
    shop->buttons[k] = std::move(b);
  }
  shopOpen = 0;
}

bool ShopMayOpen() { return shop && !shopOpen && shopMayOpen && !talkActive; }

void FillShop(const std::array<u32, 10>& ids) {
  // An open shop keeps its entries and its cart.
  if (!shop || shopOpen) return;
  for (u32 k = 0; k < kShopEntries; ++k) {
    ShopEntry& e = shop->entries[k];
    e = ShopEntry{};
    if (!KnownObject(ids[k])) continue;  // a hidden line
    const ObjectEntry& o = ObjectRecord(ids[k]);
    e.id = ids[k];
    e.count = kShopStartCount;
    e.price = o.price;
    const std::size_t n = strnlen(o.name, std::min(sizeof o.name, e.name.size() - 1));
    std::memcpy(e.name.data(), o.name, n);
  }
  OpenShop();
}

void OpenShop() {
  if (!shop || shopOpen || talkActive) return;
  // A cell still taken away by the last opening gets its code back first.
  if (shopMayOpen == 0) SetEventCode(shopCellX, shopCellY, shopCellEvent);
  shopOpen = 1;
  DiscardCart();
  for (u32 k = 0; k < kShopEntries; ++k) {
    Button& line = Line(k);
    const ShopEntry& e = shop->entries[k];
    line.label.fill(0);
    std::memcpy(line.label.data(), e.name.data(), std::min(e.name.size() - 1, line.label.size() - 1));
    line.value1 = line.value2 = 0;
    line.state = kButtonNormal;
  }
  shop->shopPurse = Leader().purse;
  RefreshLines();
  const CharacterRecord& leader = Leader();
  shopCellX = leader.cellX;
  shopCellY = leader.cellY;
  shopCellEvent = EventCodeAt(shopCellX, shopCellY);
  SetEventCode(shopCellX, shopCellY, 0);
  shopMayOpen = 0;
}

void ShopFrame() {
  // The shop's cell comes back once the shop is closed and the leader has
  // stepped off it; the next step onto it opens the shop anew.
  const CharacterRecord& leader = Leader();
  if (shopMayOpen == 0 && shopOpen == 0 && (leader.cellX != shopCellX || leader.cellY != shopCellY)) {
    shopMayOpen = 1;
    SetEventCode(shopCellX, shopCellY, shopCellEvent);
    eventBusy = 0;
  }
  if (!shop || !shopOpen) return;

  // Hidden lines are not there to be pointed at or clicked.
  std::array<Button*, kShopButtons> targets{};
  for (u32 k = 0; k < kShopButtons; ++k) {
    Button& b = *shop->buttons[k];
    AnimateButton(b);
    const bool hidden = k >= kShopControls && shop->entries[k - kShopControls].id == 0;
    targets[k] = hidden ? nullptr : &b;
  }
  const i32 hit = HitTestButtons(targets.data(), kShopButtons, mouseX, mouseY);
  if (!leftDown || hit < 0) return;
  const u32 index = static_cast<u32>(hit);
  PlaySoundEffect(kClickSound);
  if (index >= kShopControls) AddToCart(index - kShopControls);
  if (index == kCloseControl) CloseShop();
  if (index == kPayControl) Pay();
  leftDown = 0;
}

void DrawShop() {
  if (!shop || !shopOpen) return;
  u16* window = ScreenWindow();
  if (window == nullptr) return;
  DrawPanel(80, 120, 360, 240, window, kWindowPitch, 0, 32, 14, 1);
  for (const auto& b : shop->buttons) DrawButton(*b, b->x, b->y, window);
}

void ForgetShop() {
  if (shop) {
    DiscardCart();
    RefreshLines();
  }
  shopOpen = 0;
  shopMayOpen = 1;
  shopCellX = shopCellY = 0;
  shopCellEvent = 0;
  eventBusy = 0;
}

void FreeShop() {
  if (shop)
    for (const auto& b : shop->buttons)
      if (b) FreeButton(*b);
  shop.reset();
  shopOpen = 0;
}

void ResetShop() {
  FreeShop();
  shopMayOpen = 1;
  shopCellX = shopCellY = 0;
  shopCellEvent = 0;
}

}  // namespace velqara
