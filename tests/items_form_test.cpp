// Tests for the items and moves screen: scrolling and the scroll bar, the
// pointer's areas with their gaps, the category tabs, closing back to where
// the screen was opened from, a list that shrinks under the form, and what
// the form draws where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "content/tables.h"
#include "content/ui_files.h"
#include "font_fixtures.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "media/sound.h"
#include "platform/messages.h"
#include "test_support.h"
#include "ui/base/interface.h"
#include "ui/data/fonts.h"
#include "ui/data/tables.h"
#include "ui/game/items_form.h"
#include "ui/game/menu_common.h"
#include "world/characters.h"

namespace velqara {
namespace {

using testing::ScratchDataDir;

// Objects 1..20: 1 usable, 2 a key object that is also usable, the rest plain.
// Moves 1..30: category by number (below).
constexpr u16 kUsable = 1, kKey = 2;
u8 MoveCategory(u16 move) { return move <= 20 ? 1 : move <= 24 ? 8 : 0; }

class ItemsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInterface();
    ResetCharacters();
    ResetSoundEffectRequests();
    menuParty = {};
    std::vector<ObjectEntry> objects;
    for (u16 n = 1; n <= 20; ++n) {
      ObjectEntry o = content::BlankObject();
      content::SetTextField(o.name, "object" + std::to_string(n));
      o.usable = n == kUsable || n == kKey;
      o.keyObject = n == kKey;
      objects.push_back(o);
    }
    ASSERT_TRUE(ParseTable(content::BuildObjectTable(objects), kObjectRecordBytes, objectTable));
    std::vector<MoveEntry> moves;
    for (u16 n = 1; n <= 30; ++n) {
      MoveEntry m = content::BlankMove();
      content::SetTextField(m.name, "move" + std::to_string(n));
      m.category = MoveCategory(n);
      moves.push_back(m);
    }
    ASSERT_TRUE(ParseTable(content::BuildMoveTable(moves), kMoveRecordBytes, moveTable));
  }
  void TearDown() override {
    ReleaseItemsForm();
    ResetInterface();
    FreeTables();
    ResetCharacters();
    menuParty = {};
    uiColours = {};
    ResetTextPrinters();
    FreeAllDrawPages();
  }

  // Member m (slot m) with `objects` objects numbered 1.. (count 1 + id),
  // these moves and quick objects.
  static void SetMember(i32 m, u32 objects, std::vector<u16> moves = {}, std::vector<u16> quick = {}) {
    CharacterRecord& r = characters[static_cast<u32>(m)];
    content::SetTextField(r.profile.name, m == 0 ? "Hero" : "Mei");
    r.profile.faceId = static_cast<u8>(5 + m);
    for (u32 i = 0; i < objects; ++i) {
      r.itemIds[i] = static_cast<u16>(i + 1);
      r.itemCounts[i] = static_cast<u16>(i + 2);
    }
    for (std::size_t i = 0; i < moves.size(); ++i) r.skills[i] = moves[i];
    for (std::size_t i = 0; i < quick.size(); ++i) r.equipment[i] = quick[i];
    menuParty.members[static_cast<u32>(m)] = {&r, objects, static_cast<u32>(moves.size())};
  }
  // Takes entry i out of member m's list, closing it up.
  static void RemoveEntry(i32 m, u32 i) {
    MenuMember& member = menuParty.members[static_cast<u32>(m)];
    CharacterRecord& r = *member.record;
    for (u32 k = i; k + 1 < member.itemCount; ++k) {
      r.itemIds[k] = r.itemIds[k + 1];
      r.itemCounts[k] = r.itemCounts[k + 1];
    }
    --member.itemCount;
    r.itemIds[member.itemCount] = r.itemCounts[member.itemCount] = 0;
  }

  ItemsForm& Open(i32 m, u32 returnTo) {
    if (ItemsFormObject() == nullptr) CreateItemsForm();
    OpenItems(m, returnTo);
    ShowItems();
    return *ItemsFormObject();
  }

  static void Send(u32 message, u32 wParam, i32 x, i32 y) {
    cursorPointX = x;
    cursorPointY = y;
    DispatchInput(*activeForm, message, wParam, platform::MakeMouseLParam(x, y));
  }
  static void MoveTo(i32 x, i32 y, bool leftHeld = false) { Send(platform::kMsgMouseMove, leftHeld ? 1 : 0, x, y); }
  static void Click(i32 x, i32 y) { Send(platform::kMsgLButtonDown, 1, x, y); }
  static void Key(u32 key) { DispatchInput(*activeForm, platform::kMsgKeyDown, key, 0); }
};

// ---------------------------------------------------------------------------
// Scrolling

TEST_F(ItemsScreen, TwelveObjectsScrollByKeysButtonsAndTheThumb) {
  SetMember(0, 12);
  ItemsForm& f = Open(0, 1);
  EXPECT_EQ(f.scroll, 0);
  EXPECT_EQ(f.thumbY, 184);

  // Page Down shows entries 2..11; the thumb sits at the end of its track.
  Key(platform::vk::kNext);
  EXPECT_EQ(f.scroll, 2);
  EXPECT_EQ(f.thumbY, 184 + 2 * 247 / 2);
  Key(platform::vk::kNext);
  Key(platform::vk::kDown);
  EXPECT_EQ(f.scroll, 2);
  MoveTo(450, 179 + 28 * 9);  // the last row shows the last entry
  EXPECT_EQ(f.hover, 209);

  Key(platform::vk::kPrior);
  EXPECT_EQ(f.scroll, 0);
  EXPECT_EQ(f.thumbY, 184);
  Key(platform::vk::kUp);
  EXPECT_EQ(f.scroll, 0);

  // The scroll buttons (a press on a button reaches the form as its own).
  Click(600, 460);
  EXPECT_EQ(f.scroll, 1);
  EXPECT_EQ(f.thumbY, 184 + 247 / 2);
  Click(600, 175);
  EXPECT_EQ(f.scroll, 0);
  EXPECT_EQ(SoundEffectRequests(0), 7u);  // every scroll

  // Dragging along the track; a move without the button does not drag.
  MoveTo(600, 431, true);
  EXPECT_EQ(f.scroll, 2);
  EXPECT_EQ(f.thumbY, 431);
  MoveTo(600, 250, true);
  EXPECT_EQ(f.scroll, (250 - 184) * 2 / 247);
  EXPECT_EQ(f.thumbY, 250);
  MoveTo(600, 431);
  EXPECT_EQ(f.thumbY, 250);
  MoveTo(600, 432, true);  // below the track
  EXPECT_EQ(f.thumbY, 250);
}

TEST_F(ItemsScreen, FiveObjectsHaveNoScrollBar) {
  SetMember(0, 5);
  ItemsForm& f = Open(0, 0);
  EXPECT_EQ(f.thumbY, -1);
  MoveTo(600, 300, true);
  EXPECT_EQ(f.thumbY, -1);
  EXPECT_EQ(f.scroll, 0);
  for (u32 key : {platform::vk::kNext, platform::vk::kDown, platform::vk::kPrior, platform::vk::kUp}) {
    Key(key);
    EXPECT_EQ(f.scroll, 0);
    EXPECT_EQ(f.thumbY, -1);
  }
}

TEST_F(ItemsScreen, AListThatShrinksUnderTheFormKeepsScrollThumbAndHoverInside) {
  SetMember(0, 15);
  ItemsForm& f = Open(0, 0);
  Key(platform::vk::kNext);
  EXPECT_EQ(f.scroll, 5);
  EXPECT_EQ(f.thumbY, 431);
  MoveTo(450, 179 + 28 * 9);
  EXPECT_EQ(f.hover, 209);

  // Two entries used up by a pop-up over the form: the last row still shows
  // the last entry, and the thumb moves with the shorter track.
  RemoveEntry(0, 0);
  RemoveEntry(0, 0);
  f.KeepInRange();
  EXPECT_EQ(f.scroll, 3);
  EXPECT_EQ(f.thumbY, 431);
  Key(platform::vk::kPrior);
  EXPECT_EQ(f.thumbY, 184);
  Key(platform::vk::kDown);
  EXPECT_EQ(f.thumbY, 184 + 247 / 3);  // the thumb follows the shorter list too

  // Down to eight entries: no scroll bar, and the row under the pointer is
  // gone, so Enter does nothing with it.
  for (int i = 0; i < 5; ++i) RemoveEntry(0, 0);
  Key(platform::vk::kNext);
  EXPECT_EQ(f.scroll, 0);
  EXPECT_EQ(f.thumbY, -1);
  EXPECT_EQ(f.hover, -1);
  MoveTo(450, 179 + 28 * 7);
  EXPECT_EQ(f.hover, 207);
  RemoveEntry(0, 7);
  Key(platform::vk::kReturn);
  EXPECT_EQ(f.hover, -1);
  EXPECT_EQ(activeForm, &f);
}

// ---------------------------------------------------------------------------
// Pointer, tabs, members and closing

TEST_F(ItemsScreen, PointerAreasAndTheirGaps) {
  // Nine moves of category 1, quick objects in slots 0 and 2, twelve objects, a companion.
  SetMember(0, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 0, 4});
  SetMember(1, 2);
  ItemsForm& f = Open(0, 0);
  struct Case {
    i32 x, y, hover;
  };
  const Case cases[] = {
      {34, 92, 0},    {34, 113, 0},   {34, 114, -1},  {34, 116, 1},   {33, 92, -1},   {34, 281, 7},   {34, 282, -1},
      {196, 92, 8},   {351, 92, 8},   {196, 116, -1}, {352, 92, -1},                   // ninth move, second column
      {438, 17, 100}, {587, 40, 100}, {438, 41, -1},  {438, 45, -1},  {438, 73, 102}, {588, 73, -1},
      {437, 179, -1}, {438, 179, 200}, {438, 202, 200}, {438, 203, -1}, {438, 207, 201}, {438, 454, 209},
      {50, 442, 300}, {129, 469, 300}, {130, 450, -1}, {156, 450, 301}, {235, 450, 301}, {236, 450, -1},
      {262, 442, 400}, {341, 469, 400}, {342, 450, -1}, {300, 441, -1},
  };
  for (const Case& c : cases) {
    MoveTo(c.x, c.y);
    EXPECT_EQ(f.hover, c.hover) << c.x << "," << c.y;
  }

  // Without a companion its tab is no hover, and a click there does nothing.
  menuParty.members[1] = {};
  MoveTo(160, 450);
  EXPECT_EQ(f.hover, -1);
  Click(160, 450);
  EXPECT_EQ(f.member, 0);
}

TEST_F(ItemsScreen, CategoryTabsAndNameTabs) {
  // Moves 1..20 are category 1, 21..24 category 8, 25..30 category 0.
  std::vector<u16> moves = {25, 21};
  for (u16 m = 1; m <= 18; ++m) moves.push_back(m);
  moves.push_back(26);
  SetMember(0, 3, moves);
  SetMember(1, 2, {22});
  ItemsForm& f = Open(0, 0);

  // Tab 0 lists category 1: the first sixteen in skill order.
  EXPECT_EQ(f.categoryTab, 0);
  ASSERT_EQ(f.moveCount, 16);
  EXPECT_EQ(f.moveList[0], 1);
  EXPECT_EQ(f.moveList[15], 16);
  EXPECT_EQ(f.selectedMove, 0);

  // A tab is clicked within its first 52 pixels of each 53.
  MoveTo(100, 100);
  Click(26 + 53 * 4 + 10, 60);
  EXPECT_EQ(f.categoryTab, 4);  // category 0
  EXPECT_EQ(f.hover, -1);
  ASSERT_EQ(f.moveCount, 2);
  EXPECT_EQ(f.moveList[0], 25);
  EXPECT_EQ(f.moveList[1], 26);
  Click(26 + 53 * 3, 34);
  EXPECT_EQ(f.categoryTab, 3);  // category 8
  ASSERT_EQ(f.moveCount, 1);
  EXPECT_EQ(f.moveList[0], 21);
  Click(26 + 53 * 2 - 1, 85);  // the gap after tab 1
  EXPECT_EQ(f.categoryTab, 3);
  Click(26 + 53 + 5, 50);
  EXPECT_EQ(f.categoryTab, 1);  // category 2: none
  EXPECT_EQ(f.moveCount, 0);
  EXPECT_EQ(f.selectedMove, -1);
  Click(26, 50);
  EXPECT_EQ(f.categoryTab, 0);

  // Choosing a move selects it.
  MoveTo(34 + 162, 92 + 24);
  Click(34 + 162, 92 + 24);
  EXPECT_EQ(f.selectedMove, 9);

  // The companion's tab: its own moves from tab 0, its list from the top.
  Key(platform::vk::kNext);
  MoveTo(160, 450);
  Click(160, 450);
  EXPECT_EQ(f.member, 1);
  EXPECT_EQ(f.categoryTab, 0);
  EXPECT_EQ(f.moveCount, 0);
  EXPECT_EQ(f.scroll, 0);
  Click(26 + 53 * 3, 40);
  ASSERT_EQ(f.moveCount, 1);
  EXPECT_EQ(f.moveList[0], 22);
  MoveTo(60, 450);
  Key(platform::vk::kReturn);  // Enter acts on the tab under the pointer
  EXPECT_EQ(f.member, 0);
  EXPECT_EQ(f.categoryTab, 0);
}

TEST_F(ItemsScreen, ClosingReturnsWhereTheScreenWasOpenedFrom) {
  SetMember(0, 3);
  struct Case {
    u32 returnTo;
    UiForm* expected;
  };
  const Case cases[] = {{0, nullptr}, {1, MainMenuFormPtr()}, {2, StatusFormPtr()}};
  const auto closers = {
      +[] { Key(platform::vk::kEscape); },
      +[] { Key('X'); },
      +[] { Key(platform::vk::kF1 + 8); },
      +[] { Click(300, 450); },
      +[] {
        MoveTo(300, 450);
        Key(platform::vk::kReturn);
      },
  };
  for (const Case& c : cases) {
    for (const auto close : closers) {
      Open(0, c.returnTo);
      ASSERT_TRUE(InterfaceFormOpen());
      close();
      EXPECT_EQ(activeForm, c.expected) << c.returnTo;
    }
  }
  // Opened from the world, closing goes straight back to the game.
  Open(0, 0);
  Key(platform::vk::kEscape);
  EXPECT_FALSE(InterfaceFormOpen());
}

TEST_F(ItemsScreen, OpenedForAnAbsentMemberShowsNobody) {
  SetMember(0, 12, {1}, {3});
  ItemsForm& f = Open(0, 0);
  Key(platform::vk::kNext);
  Open(1, 2);
  EXPECT_EQ(f.member, -1);
  EXPECT_EQ(f.scroll, 0);
  EXPECT_EQ(f.thumbY, -1);
  EXPECT_EQ(f.moveCount, 0);
  for (const auto& [x, y] : std::vector<std::pair<i32, i32>>{{34, 92}, {438, 17}, {438, 179}}) {
    MoveTo(x, y);
    EXPECT_EQ(f.hover, -1);
  }
  MoveTo(60, 450);  // the leader's tab is there to choose
  Click(60, 450);
  EXPECT_EQ(f.member, 0);
}

// ---------------------------------------------------------------------------
// Drawing

class ItemsScreenDrawing : public ItemsScreen {
 protected:
  static constexpr u16 kIconColour[3] = {0x1111, 0x2222, 0x3333};
  static constexpr u16 kThumb = 0x4444, kFace5 = 0x5555, kFace6 = 0x6666, kTab3 = 0x7777;

  void SetUp() override {
    ItemsScreen::SetUp();
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    ASSERT_TRUE(DefineDrawPage(0, reinterpret_cast<u8*>(page_.data()), 1280, 1280, 480));
    ASSERT_TRUE(SelectDrawPage(0));

    // Three icons 2 x 2 with offsets (3, 2); the thumb, two member pictures
    // and tab 3's strip as single colours.
    std::vector<content::IconFileEntry> icons;
    for (u16 c : kIconColour) icons.push_back({3, 2, content::EncodeUiBitmap(Solid(2, 2, c)), false});
    dir_.Write("Forms/Icons.bin", content::BuildIconTable(icons));
    dir_.Write("Forms/1000.rle", content::EncodeUiRunBitmap(Solid(4, 3, kThumb)));
    dir_.Write("Forms/S05.bin", content::PackLzo(content::EncodeUiBitmap(Solid(2, 2, kFace5))));
    dir_.Write("Forms/S06.bin", content::PackLzo(content::EncodeUiBitmap(Solid(2, 2, kFace6))));
    dir_.Write("Forms/T03.bin", content::PackLzo(content::EncodeUiBitmap(Solid(2, 2, kTab3))));
    dir_.Write("Forms/Cursor.rle", content::EncodeUiRunBitmap(Solid(1, 1, 0xFFFF)));
    InitInterface(&CreateItemsForm);
  }
  void TearDown() override {
    ShutdownInterface(&ReleaseItemsForm);
    ItemsScreen::TearDown();
  }

  static content::UiPicture Solid(u32 w, u32 h, u16 colour) {
    content::UiPicture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<std::size_t>(w) * h, colour);
    return p;
  }
  u16 At(i32 x, i32 y) const { return page_[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)]; }
  void Redraw() {
    std::fill(page_.begin(), page_.end(), 0);
    ItemsFormObject()->Draw();
  }

  ScratchDataDir dir_{"items-form"};
  std::vector<u16> page_ = std::vector<u16>(640 * 480, 0);
};

TEST_F(ItemsScreenDrawing, IconsByKindRowsThumbAndMemberPicture) {
  // Quick slot 0 a key object that is also usable, the list: usable, key, plain ...
  SetMember(0, 12, {1}, {kKey});
  SetMember(1, 0);
  Open(0, 0);
  Redraw();
  EXPECT_EQ(At(34 + 1 + 3, 92 - 2 + 2), kIconColour[0]);   // a move: icon 0
  EXPECT_EQ(At(421 + 3, 17 + 2), kIconColour[2]);          // quick key object
  EXPECT_EQ(At(421 + 3, 17 + 28 + 2), 0);                  // empty quick slot
  EXPECT_EQ(At(421 + 3, 179 + 2), kIconColour[1]);         // usable
  EXPECT_EQ(At(421 + 3, 179 + 28 + 2), kIconColour[2]);    // key
  EXPECT_EQ(At(421 + 3, 179 + 28 * 2 + 2), kIconColour[0]);  // plain
  EXPECT_EQ(At(421 + 3, 179 + 28 * 9 + 2), kIconColour[0]);
  EXPECT_EQ(At(590, 184), kThumb);
  EXPECT_EQ(At(294, 10), kFace5);
  EXPECT_EQ(At(23, 34), 0);  // tab 0 has no picture of its own

  // Scrolled to the end, then all but three entries used up: the rows
  // close up from the top and nothing is drawn past the list's end.
  Key(platform::vk::kNext);
  Redraw();
  EXPECT_EQ(At(421 + 3, 179 + 2), kIconColour[0]);  // entry 2 on top
  EXPECT_EQ(At(590, 431), kThumb);
  for (int i = 0; i < 9; ++i) RemoveEntry(0, 3);
  Redraw();
  EXPECT_EQ(At(421 + 3, 179 + 2), kIconColour[1]);
  EXPECT_EQ(At(421 + 3, 179 + 28 + 2), kIconColour[2]);
  EXPECT_EQ(At(421 + 3, 179 + 28 * 2 + 2), kIconColour[0]);
  EXPECT_EQ(At(421 + 3, 179 + 28 * 3 + 2), 0);
  EXPECT_EQ(At(590, 431), 0);
  EXPECT_EQ(At(590, 184), 0);

  // The companion's picture; tab 3's strip.
  MoveTo(160, 450);
  Click(160, 450);
  Click(26 + 53 * 3, 40);
  Redraw();
  EXPECT_EQ(At(294, 10), kFace6);
  EXPECT_EQ(At(23, 34), kTab3);
}

TEST_F(ItemsScreenDrawing, ADescriptionThatFillsItsFieldStopsAtTheFieldsEnd) {
  // The last object of the table with a description of 59 letters and no
  // zero after them (nothing of the table follows it).
  std::vector<ObjectEntry> objects(2, content::BlankObject());
  std::memset(objects[1].description, 'A', sizeof objects[1].description);
  std::memset(objects[1].name, 'B', sizeof objects[1].name);
  ASSERT_TRUE(ParseTable(content::BuildObjectTable(objects), kObjectRecordBytes, objectTable));
  ASSERT_EQ(LoadFontBytes(printer16, 0, testing::NumberedFont(1, 8, 16, 96), 8, 16, 0), 1);
  printer16.charSpacing = 1;
  uiColours.normal = 0xFFFF;
  uiColours.disabled = 0x8888;
  uiColours.outline = 0x2222;

  SetMember(0, 2);
  Open(0, 0);
  MoveTo(450, 179 + 28);
  Redraw();
  // Box (46, 311)-(337, 416): 32 letters of 9 pixels a line, the last pass in
  // the normal colour; 59 letters are 32 then 27.
  const auto inked = [&](int x, int y) { return At(x, y) == 0xFFFF; };
  EXPECT_EQ(testing::NumberedGlyphAt(46, 311, 8, inked), 'A' - 32);
  EXPECT_EQ(testing::NumberedGlyphAt(46 + 9 * 31, 311, 8, inked), 'A' - 32);
  EXPECT_EQ(testing::NumberedGlyphAt(46 + 9 * 26, 311 + 16, 8, inked), 'A' - 32);
  EXPECT_EQ(testing::NumberedGlyphAt(46 + 9 * 27, 311 + 16, 8, inked), -1);

  // It stays after the pointer leaves.
  MoveTo(10, 10);
  Redraw();
  EXPECT_EQ(testing::NumberedGlyphAt(46, 311, 8, inked), 'A' - 32);
}

}  // namespace
}  // namespace velqara
