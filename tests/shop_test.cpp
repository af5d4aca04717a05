// The shop: opening from its map event, the lines as they open, the cart,
// paying into the leader's bag, closing, the shop cell's re-arming, and a
// map load while the shop is open.
#include "world/shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/event_files.h"
#include "content/tables.h"
#include "core/clock.h"
#include "game/game_state.h"
#include "game/input.h"
#include "test_support.h"
#include "ui/data/tables.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/map_events.h"
#include "world/talk.h"
#include "world/world_seams.h"

namespace velqara {
namespace {

constexpr u32 kShopX = 100, kShopY = 100;
constexpr u8 kShopCode = 1;

class ShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wasVirtual_ = VirtualClockActive();
    UseVirtualClock(1000);
    ResetShop();
    ResetMapEvents();
    ResetCharacters();
    ResetGameState();
    ResetInput();
    ResetTalk();
    ResetStoryFlags();
    currentMap = std::make_unique<MapRecord>();
    currentMap->cells.assign(kCellDataBytes, 0);
    characterCount = 100;
    leaderSlot = 0;
    characters[0].purse = 100;
    PlaceLeader(kShopX, kShopY);
    // Object 1 costs 30, object 2 more than the purse, object 3 nothing.
    std::vector<ObjectEntry> objects(3, content::BlankObject());
    const char* names[] = {"Herb", "Sword", "Pebble"};
    const u32 prices[] = {30, 500, 0};
    for (u32 k = 0; k < 3; ++k) {
      content::SetTextField(objects[k].name, names[k]);
      objects[k].price = prices[k];
    }
    ASSERT_TRUE(ParseTable(content::BuildObjectTable(objects), kObjectRecordBytes, objectTable));
    CreateShop();  // its button files are missing: no pictures, the shop still works
  }
  void TearDown() override {
    ResetShop();
    currentMap.reset();
    ResetMapEvents();
    ResetCharacters();
    ResetStoryFlags();
    ResetInput();
    FreeTables();
    if (!wasVirtual_) UseRealClock();
  }

  static void PlaceLeader(u32 x, u32 y) {
    CharacterRecord& leader = characters[0];
    leader.cellX = static_cast<u16>(x);
    leader.cellY = static_cast<u16>(y);
    const MapPixel p = CellToPixel(x, y);
    leader.pixelX = p.x;
    leader.pixelY = p.y;
  }
  // A shop event (code 1) on the shop cell offering `ids`, stepped on.
  static void StepOnShop(std::array<u32, 10> ids = {1, 2, 0, 4, 3}) {
    MapEvent shop;
    shop.type = 8;
    shop.p = ids;
    const content::Bytes file = content::EncodeEventFile(std::span<const MapEvent>(&shop, 1));
    ParseMapEvents(file);
    SetEventCode(kShopX, kShopY, kShopCode);
    StepEvents();
  }
  static Button& LineButton(u32 k) { return *CurrentShop()->buttons[kShopControls + k]; }
  static Button& Control(u32 k) { return *CurrentShop()->buttons[k]; }
  // A click inside a button (the lines overlap by their last rows, so well
  // inside).
  static void Click(const Button& b) {
    mouseX = static_cast<u16>(b.x + 10);
    mouseY = static_cast<u16>(b.y + 10);
    leftDown = 1;
    ShopFrame();
  }
  static u32 Carried(u16 id) {
    const CharacterRecord& r = characters[0];
    for (u32 k = 0; k < kItemSlots; ++k)
      if (r.itemIds[k] == id) return r.itemCounts[k];
    return 0;
  }

  testing::ScratchDataDir dir_{"shop"};
  bool wasVirtual_ = false;
};

TEST_F(ShopTest, SteppingOnTheShopOpensItWithItsLines) {
  StepOnShop();
  ASSERT_EQ(shopOpen, 1u);
  EXPECT_EQ(shopMayOpen, 0u);
  EXPECT_EQ(eventBusy, 1u);
  EXPECT_EQ(CurrentShop()->shopPurse, 100u);
  // The cell gives up its code while the shop is armed off.
  EXPECT_EQ(EventCodeAt(kShopX, kShopY), 0);
  EXPECT_EQ(shopCellEvent, kShopCode);
  EXPECT_EQ(shopCellX, kShopX);
  EXPECT_EQ(shopCellY, kShopY);

  struct Line {
    const char* what;
    u32 visible;
    const char* label;
    u32 price, count, availability;
  } lines[] = {
      {"object 1", 1, "Herb", 30, 10, kButtonEnabled},
      {"dearer than the purse", 2, "Sword", 500, 10, kButtonGreyed},
      {"no object", 0, "", 0, 0, kButtonHidden},
      {"past the table", 0, "", 0, 0, kButtonHidden},
      {"free", 3, "Pebble", 0, 10, kButtonEnabled},
  };
  for (u32 k = 0; k < std::size(lines); ++k) {
    const Button& b = LineButton(k);
    const Line& l = lines[k];
    EXPECT_EQ(b.visible, l.visible) << l.what;
    EXPECT_STREQ(b.label.data(), l.label) << l.what;
    EXPECT_EQ(b.value1, l.price) << l.what;
    EXPECT_EQ(b.value2, l.count) << l.what;
    EXPECT_EQ(b.availability, l.availability) << l.what;
    EXPECT_EQ(b.kind, kListButton);
    EXPECT_EQ(b.y, 120 + 20 * k);
  }

  // The greyed line cannot go into the cart; a hidden line is not there to
  // click (the click stays for the world).
  Click(LineButton(1));
  EXPECT_EQ(CurrentShop()->cartTotal, 0u);
  EXPECT_EQ(LineButton(1).value2, 10u);
  EXPECT_EQ(leftDown, 0u);
  Click(LineButton(2));
  EXPECT_EQ(leftDown, 1u);
  EXPECT_EQ(LineButton(2).state, kButtonNormal);
  // An open shop is not filled again.
  FillShop({3});
  EXPECT_EQ(LineButton(0).visible, 1u);
}

TEST_F(ShopTest, ClicksFillTheCartWhileThePurseCoversIt) {
  StepOnShop();
  for (int click = 0; click < 4; ++click) Click(LineButton(0));
  const Shop& shop = *CurrentShop();
  EXPECT_EQ(shop.cartTotal, 90u);
  EXPECT_EQ(shop.entries[0].count, 7);
  EXPECT_EQ(shop.cartCounts[0], 3u);
  EXPECT_EQ(LineButton(0).value2, 7u);
  EXPECT_EQ(LineButton(0).state, kButtonHot);
  // Nothing is paid yet.
  EXPECT_EQ(characters[0].purse, 100u);
  EXPECT_EQ(Carried(1), 0u);
}

TEST_F(ShopTest, PayingDeliversWhatTheBagTakesAndChargesOnlyThat) {
  struct Case {
    const char* what;
    void (*bag)(CharacterRecord&);
    u32 taken;
  } cases[] = {
      {"an empty bag", [](CharacterRecord&) {}, 3},
      {"a full bag",
       [](CharacterRecord& r) {
         for (u32 k = 0; k < kItemSlots; ++k) {
           r.itemIds[k] = static_cast<u16>(50 + k);
           r.itemCounts[k] = 1;
         }
       },
       0},
      {"a stack one short of its limit",
       [](CharacterRecord& r) {
         r.itemIds[0] = 1;
         r.itemCounts[0] = kItemCountLimit - 1;
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.bag(characters[0]);
    const u32 before = Carried(1);
    StepOnShop();
    for (int click = 0; click < 3; ++click) Click(LineButton(0));
    Click(Control(5));
    const u32 purse = 100 - 30 * c.taken;
    EXPECT_EQ(characters[0].purse, purse);
    EXPECT_EQ(Carried(1), before + c.taken);
    const Shop& shop = *CurrentShop();
    EXPECT_EQ(shop.cartTotal, 0u);
    EXPECT_EQ(shop.cartCounts[0], 0u);
    EXPECT_EQ(shop.entries[0].count, 10 - c.taken);  // what the bag refused is back on the shelf
    EXPECT_EQ(shop.shopPurse, purse);
    EXPECT_EQ(LineButton(0).availability, purse < 30 ? kButtonGreyed : kButtonEnabled);
    EXPECT_EQ(shopOpen, 1u);
    // A second pay has nothing to charge.
    Click(Control(5));
    EXPECT_EQ(characters[0].purse, purse);
    EXPECT_EQ(Carried(1), before + c.taken);
  }
}

TEST_F(ShopTest, ClosingWithoutPayingPutsTheCartBack) {
  StepOnShop();
  Click(LineButton(0));
  Click(LineButton(4));
  Click(Control(4));
  EXPECT_EQ(shopOpen, 0u);
  const Shop& shop = *CurrentShop();
  EXPECT_EQ(shop.cartTotal, 0u);
  EXPECT_EQ(shop.entries[0].count, 10);
  EXPECT_EQ(shop.entries[4].count, 10);
  EXPECT_EQ(shop.cartCounts[0] + shop.cartCounts[4], 0u);
  EXPECT_EQ(characters[0].purse, 100u);
  EXPECT_EQ(Carried(1) + Carried(3), 0u);
  // Closed, it takes no clicks.
  Click(LineButton(0));
  EXPECT_EQ(leftDown, 1u);
  EXPECT_EQ(shop.cartTotal, 0u);
}

TEST_F(ShopTest, TheCellComesBackOnceTheShopIsClosedAndTheLeaderHasLeftIt) {
  StepOnShop();
  // Walking off leaves the shop open and its cell armed off.
  PlaceLeader(kShopX + 1, kShopY);
  ShopFrame();
  EXPECT_EQ(shopOpen, 1u);
  EXPECT_EQ(shopMayOpen, 0u);
  EXPECT_EQ(EventCodeAt(kShopX, kShopY), 0);
  // Back on the cell and closed there: still armed off until the leader leaves.
  PlaceLeader(kShopX, kShopY);
  Click(Control(4));
  ShopFrame();
  EXPECT_EQ(shopMayOpen, 0u);
  EXPECT_EQ(EventCodeAt(kShopX, kShopY), 0);
  StepEvents();
  EXPECT_EQ(shopOpen, 0u);

  PlaceLeader(kShopX, kShopY + 1);
  ShopFrame();
  EXPECT_EQ(shopMayOpen, 1u);
  EXPECT_EQ(eventBusy, 0u);
  EXPECT_EQ(EventCodeAt(kShopX, kShopY), kShopCode);
  // Stepping on it anew opens the shop again, with full shelves.
  PlaceLeader(kShopX, kShopY);
  StepEvents();
  EXPECT_EQ(shopOpen, 1u);
  EXPECT_EQ(CurrentShop()->entries[0].count, 10);
}

TEST_F(ShopTest, AMapLoadWhileTheShopIsOpenWritesNothingIntoTheNewMap) {
  StepOnShop();
  Click(LineButton(0));
  // The next map: the same cell holds another event's code.
  currentMap = std::make_unique<MapRecord>();
  currentMap->cells.assign(kCellDataBytes, 0);
  SetEventCode(kShopX, kShopY, 5);
  ForgetShop();
  EXPECT_EQ(shopOpen, 0u);
  EXPECT_EQ(shopMayOpen, 1u);
  EXPECT_EQ(eventBusy, 0u);
  EXPECT_EQ(CurrentShop()->entries[0].count, 10);
  EXPECT_EQ(CurrentShop()->cartTotal, 0u);
  for (auto [x, y] : {std::pair{kShopX + 3, kShopY}, std::pair{kShopX, kShopY}}) {
    PlaceLeader(x, y);
    ShopFrame();
  }
  EXPECT_EQ(EventCodeAt(kShopX, kShopY), 5);
  EXPECT_TRUE(ShopMayOpen());
}

TEST_F(ShopTest, ObjectIdsAreKeptWhole) {
  // Object 300 (whose low byte names object 44) costs 77.
  std::vector<ObjectEntry> objects(300, content::BlankObject());
  objects[43].price = 5;
  objects[299].price = 77;
  ASSERT_TRUE(ParseTable(content::BuildObjectTable(objects), kObjectRecordBytes, objectTable));
  FillShop({300, 301});
  ASSERT_EQ(shopOpen, 1u);
  EXPECT_EQ(CurrentShop()->entries[0].id, 300u);
  EXPECT_EQ(LineButton(0).visible, 300u);
  EXPECT_EQ(LineButton(0).value1, 77u);
  EXPECT_EQ(LineButton(1).visible, 0u);  // past the table
  Click(LineButton(0));
  Click(Control(5));
  EXPECT_EQ(Carried(300), 1u);
  EXPECT_EQ(characters[0].purse, 23u);
}

}  // namespace
}  // namespace velqara
