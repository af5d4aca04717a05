// Tests for the game's menu forms: the add and take of objects, the lists'
// compaction, the gauge and the highlight, the pop-ups' places, and the
// main menu, status, settings, object-action and confirmation forms driven
// through their input.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "content/tables.h"
#include "content/ui_files.h"
#include "core/clock.h"
#include "core/debug.h"
#include "game/input.h"
#include "game/modes.h"
#include "game/world_cursor_state.h"
#include "gfx/clipped.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "media/sound.h"
#include "platform/messages.h"
#include "shell/title.h"
#include "story/dialogue.h"
#include "test_support.h"
#include "ui/base/interface.h"
#include "ui/data/tables.h"
#include "ui/game/confirm_form.h"
#include "ui/game/game_forms.h"
#include "ui/game/main_menu_form.h"
#include "ui/game/menu_common.h"
#include "ui/game/object_action_form.h"
#include "ui/game/settings_form.h"
#include "ui/game/status_form.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/map_events.h"

namespace velqara {
namespace {

using Items = std::vector<std::pair<u16, u16>>;

// The objects of the fixture's table.
constexpr u16 kRope = 1;  // nothing to do with it but keep it or give it
constexpr u16 kHerb = 2;  // usable: heals half the maximum hp
constexpr u16 kJade = 3;  // a key object
constexpr u16 kTea = 4;   // usable
constexpr u16 kCompanion = 2;

u16 Pack(u32 r, u32 g, u32 b) { return static_cast<u16>(PackColour(r, g, b)); }

// The screen window as draw page 0: 640 x 480 pixels.
class ScreenPage {
 public:
  explicit ScreenPage(u16 fill = 0) : pixels_(640 * 480, fill) {
    FreeDrawPage(0);
    DefineDrawPage(0, reinterpret_cast<u8*>(pixels_.data()), 1280, 1280, 480);
    SelectDrawPage(0);
  }
  ~ScreenPage() { FreeDrawPage(0); }
  u16 at(i32 x, i32 y) const { return pixels_[static_cast<std::size_t>(y * 640 + x)]; }

 private:
  std::vector<u16> pixels_;
};

class MenuForms : public ::testing::Test {
 protected:
  void SetUp() override {
    wasVirtual_ = VirtualClockActive();
    UseVirtualClock(1000);
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    ResetInterface();
    ResetInput();
    ResetCharacters();
    ResetMapEvents();
    ResetSoundEffectRequests();
    ResetSoundVolumes();
    ClearDebugLines();

    std::vector<ObjectEntry> objects(4);
    for (ObjectEntry& o : objects) {
      o.mod1 = o.mod4 = o.modHp = o.modIe = o.modStrike = o.modGuard = o.modAgility = o.modTime = 100;
    }
    std::strcpy(objects[kRope - 1].name, "Rope");
    std::strcpy(objects[kHerb - 1].name, "Herb");
    objects[kHerb - 1].usable = 1;
    objects[kHerb - 1].modHp = 150;
    std::strcpy(objects[kJade - 1].name, "Jade");
    objects[kJade - 1].keyObject = 1;
    std::strcpy(objects[kTea - 1].name, "Tea");
    objects[kTea - 1].usable = 1;
    ASSERT_TRUE(ParseTable(content::BuildObjectTable(objects), kObjectRecordBytes, objectTable));

    std::strcpy(characters[0].profile.name, "Hero");
    characters[0].profile.hp = 20;
    characters[0].profile.maxHp = 100;
    std::strcpy(characters[kCompanion].profile.name, "Su");
    characterCount = 100;

    CreateGameForms();
  }
  void TearDown() override {
    ReleaseGameForms();
    ResetInterface();
    ResetInput();
    ResetCharacters();
    ResetMapEvents();
    ResetSoundVolumes();
    FreeTables();
    FreeAllDrawPages();
    ResetPixelLayout();
    frameCallback = nullptr;
    if (!wasVirtual_) UseRealClock();
  }

  static void SetItems(CharacterRecord& r, const Items& items) {
    r.itemIds.fill(0);
    r.itemCounts.fill(0);
    for (std::size_t k = 0; k < items.size(); ++k) {
      r.itemIds[k] = items[k].first;
      r.itemCounts[k] = items[k].second;
    }
  }
  // The list up to its last object, holes included.
  static Items ListOf(const CharacterRecord& r) {
    std::size_t n = kItemSlots;
    while (n > 0 && r.itemIds[n - 1] == 0) --n;
    Items items;
    for (std::size_t k = 0; k < n; ++k) items.emplace_back(r.itemIds[k], r.itemCounts[k]);
    return items;
  }
  static void WithCompanion() { companionSlot = kCompanion; }

  // Input as the interface frame hands it to the active form.
  static void Send(u32 message, u32 wParam, i32 x, i32 y) {
    cursorPointX = x;
    cursorPointY = y;
    ASSERT_NE(activeForm, nullptr);
    DispatchInput(*activeForm, message, wParam, static_cast<u32>(y) << 16 | static_cast<u32>(x));
  }
  static void Move(i32 x, i32 y, u32 buttons = 0) { Send(platform::kMsgMouseMove, buttons, x, y); }
  static void Press(i32 x, i32 y) { Send(platform::kMsgLButtonDown, 1, x, y); }
  static void Key(u32 key) { Send(platform::kMsgKeyDown, key, cursorPointX, cursorPointY); }

  bool wasVirtual_ = false;
  testing::ScratchDataDir dir_{"menu-forms"};
};

// ------------------------------------------------------------ add and take

TEST_F(MenuForms, AddAndTakeFollowTheListRules) {
  struct Case {
    const char* what;
    Items before;
    bool add;
    u16 object;
    u32 count;
    u32 answer;  // add: 1 taken, 0 refused; take: the count left
    Items after;
  };
  const std::vector<Case> cases = {
      {"add raises the stack", {{kHerb, 5}}, true, kHerb, 3, 1, {{kHerb, 8}}},
      {"add stops at the cap", {{kHerb, 990}}, true, kHerb, 20, 1, {{kHerb, 999}}},
      {"a stack at the cap takes nothing", {{kHerb, 999}}, true, kHerb, 1, 0, {{kHerb, 999}}},
      {"a count above the cap is never lowered", {{kHerb, 1500}}, true, kHerb, 1, 0, {{kHerb, 1500}}},
      {"a new object goes at the end, capped", {{kHerb, 5}}, true, kTea, 2000, 1, {{kHerb, 5}, {kTea, 999}}},
      {"object 0 is ignored", {{kHerb, 5}}, true, 0, 1, 0, {{kHerb, 5}}},
      {"an object past the table is ignored", {{kHerb, 5}}, true, 5, 1, 0, {{kHerb, 5}}},
      {"a count of 0 is ignored", {{kHerb, 5}}, true, kTea, 0, 0, {{kHerb, 5}}},
      {"add into a list with holes closes them", {{0, 0}, {kHerb, 5}}, true, kTea, 1, 1, {{kHerb, 5}, {kTea, 1}}},
      {"take lowers the stack", {{kHerb, 5}, {kTea, 1}}, false, kHerb, 3, 2, {{kHerb, 2}, {kTea, 1}}},
      {"take of the whole stack closes the list", {{kHerb, 5}, {kTea, 1}}, false, kHerb, 5, 0, {{kTea, 1}}},
      {"take of more than the stack removes it", {{kRope, 1}, {kHerb, 5}, {kTea, 1}}, false, kHerb, 9, 0,
       {{kRope, 1}, {kTea, 1}}},
      {"an object not held is not taken", {{kHerb, 5}}, false, kTea, 1, 0, {{kHerb, 5}}},
  };
  for (const Case& c : cases) {
    SetItems(characters[0], c.before);
    FillMenuParty();
    const u32 answer = c.add ? static_cast<u32>(AddObject(0, c.object, c.count)) : TakeObject(0, c.object, c.count);
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(ListOf(characters[0]), c.after) << c.what;
    EXPECT_EQ(menuParty.members[0].itemCount, c.after.size()) << c.what;
  }

  // A full list takes no new object but still raises one it holds; there is
  // no second member to add to.
  Items full;
  for (u16 k = 0; k < kItemSlots; ++k) full.emplace_back(static_cast<u16>(100 + k), 1);
  full[10] = {kHerb, 1};
  SetItems(characters[0], full);
  FillMenuParty();
  EXPECT_FALSE(AddObject(0, kTea, 1));
  EXPECT_TRUE(AddObject(0, kHerb, 1));
  EXPECT_EQ(characters[0].itemCounts[10], 2);
  EXPECT_FALSE(AddObject(1, kTea, 1));
  EXPECT_EQ(TakeObject(1, kTea, 1), 0u);
}

TEST_F(MenuForms, ListsCompactWithEachCountBesideItsObject) {
  std::array<u16, 6> list = {0, 3, 0, 0, 7, 1};
  EXPECT_EQ(CompactList(list), 3u);
  EXPECT_EQ(list, (std::array<u16, 6>{3, 7, 1, 0, 0, 0}));

  // Ids and counts move as pairs: a count left in an empty slot does not
  // slide under the next object.
  CharacterRecord& leader = characters[0];
  leader.itemIds[0] = 0, leader.itemCounts[0] = 4;
  leader.itemIds[1] = kHerb, leader.itemCounts[1] = 2;
  leader.itemIds[3] = kTea, leader.itemCounts[3] = 6;
  leader.skills[2] = 9;
  WithCompanion();
  currentMap = std::make_unique<MapRecord>();
  std::memcpy(currentMap->name.data(), "\xAA\x4C\xA4\xF4", 4);  // a Big5 name
  FillMenuParty();
  EXPECT_EQ(ListOf(leader), (Items{{kHerb, 2}, {kTea, 6}}));
  EXPECT_EQ(menuParty.members[0].itemCount, 2u);
  EXPECT_EQ(menuParty.members[0].skillCount, 1u);
  EXPECT_EQ(leader.skills[0], 9);
  EXPECT_EQ(menuParty.members[1].record, &characters[kCompanion]);
  EXPECT_EQ(menuParty.mapName, "\xAA\x4C\xA4\xF4");
  currentMap.reset();

  companionSlot = 7;  // not a party slot
  FillMenuParty();
  EXPECT_FALSE(MenuMemberPresent(1));
  EXPECT_TRUE(menuParty.mapName.empty());
}

// ------------------------------------------------------------ drawing

TEST_F(MenuForms, GaugeRunsFromGreenThroughYellowToRed) {
  const auto& ramp = GaugeRamp();
  EXPECT_EQ(ramp[0], Pack(0, 255, 0));
  EXPECT_EQ(ramp[100], Pack(255 * 28 / 72, 255, 0));
  EXPECT_EQ(ramp[180], Pack(255, 255, 0));
  EXPECT_EQ(ramp[250], Pack(255, 255 * 37 / 72, 0));
  EXPECT_EQ(ramp[359], Pack(255, 0, 0));

  const u16 paper = 0x1234;
  struct Case {
    u32 current, maximum;
    i32 length;     // pixels drawn
    u32 firstRamp;  // the ramp entry of the first pixel
  };
  const std::vector<Case> cases = {
      {100, 100, 72, 0},        // full: green
      {50, 100, 72, 180},       // half: yellow on
      {20, 100, 72, 288},       // a fifth: red
      {10, 100, 36, 324},       // short: only n pixels
      {500, 100, 72, 0},        // more than the maximum counts as full
      {0xFFFFFFFF, 3, 72, 0},   // no overflow on the way
      {0, 100, 0, 0},
      {5, 0, 0, 0},             // no maximum: empty
  };
  for (const Case& c : cases) {
    ScreenPage page(paper);
    DrawGauge(100, 50, c.current, c.maximum);
    for (i32 y = 50; y < 54; ++y) {
      if (c.length > 0) {
        EXPECT_EQ(page.at(100, y), ramp[c.firstRamp]) << c.current << "/" << c.maximum;
        EXPECT_EQ(page.at(100 + c.length - 1, y), ramp[c.firstRamp + static_cast<u32>(c.length) - 1]);
      }
      if (c.length < 72) EXPECT_EQ(page.at(100 + c.length, y), paper) << c.current << "/" << c.maximum;
    }
    // The black frame and the two lines in the frame colour, whatever the value.
    EXPECT_EQ(page.at(99, 49), 0);
    EXPECT_EQ(page.at(172, 54), 0);
    EXPECT_EQ(page.at(100, 55), uiColours.frame);
    EXPECT_EQ(page.at(173, 50), uiColours.frame);
    EXPECT_EQ(page.at(99, 55), paper);
  }
}

TEST_F(MenuForms, TiledFrameTakesCornersEdgesAndMiddleFromTheNinePictures) {
  // Picture i covers only its pixel (i, 0), fully.
  std::vector<content::Bytes> pictures;
  for (u8 i = 0; i < 9; ++i) {
    content::Bytes p = {18, 0, 18, 0};
    p.resize(4 + 18 * 18, 0);
    p[4 + i] = 255;
    pictures.push_back(p);
  }
  dir_.Write("Forms/0000.bin", content::BuildIndexedFile(pictures));
  InitInterface();
  ScreenPage page;
  const u16 ink = Pack(255, 0, 255);
  DrawTiledFrame(10, 20, 4, 3, ink);
  const std::array<std::array<u32, 4>, 3> expected = {{{0, 1, 1, 2}, {3, 4, 4, 5}, {6, 7, 7, 8}}};
  for (i32 r = 0; r < 3; ++r)
    for (i32 c = 0; c < 4; ++c)
      for (i32 i = 0; i < 9; ++i)
        EXPECT_EQ(page.at(10 + 18 * c + i, 20 + 18 * r), static_cast<u32>(i) == expected[r][c] ? ink : 0)
            << "tile " << c << "," << r << " pixel " << i;

  ScreenPage narrow;
  DrawTiledFrame(10, 20, 1, 3, ink);
  DrawTiledFrame(10, 20, 3, 1, ink);
  for (i32 i = 0; i < 9; ++i) EXPECT_EQ(narrow.at(10 + i, 20), 0);

  // A framed highlight is centred on its rectangle: 126 x 25 takes 8 x 2
  // tiles, from (91, 95).
  ScreenPage framed;
  DrawHighlight(100, 100, 126, 25, true);
  EXPECT_NE(framed.at(91, 95), 0);  // picture 0 at the frame's corner
  EXPECT_EQ(framed.at(91 + 18 * 7 + 8, 95 + 18), framed.at(91, 95));  // picture 8 at the far corner
  EXPECT_EQ(framed.at(90, 95), 0);
  EXPECT_EQ(framed.at(91, 94), 0);
  ShutdownInterface();
}

TEST_F(MenuForms, HighlightPulsesOnTheInterfaceClock) {
  ShowForm(TheMainMenuForm());
  InterfaceFrame();
  ResetHighlightPulse();
  const auto frameAfter = [](u32 ms) {
    AdvanceVirtualClock(ms);
    InterfaceFrame();
    DrawHighlight(0, 0, 1, 1, false);
    DrawHighlight(0, 0, 1, 1, false);  // twice in one frame: one step at most
    return HighlightLevel();
  };
  EXPECT_EQ(HighlightLevel(), 150);
  EXPECT_EQ(frameAfter(80), 150);  // 80 ms is not more than 80
  EXPECT_EQ(frameAfter(1), 160);
  std::vector<i32> levels;
  for (int k = 0; k < 11; ++k) levels.push_back(frameAfter(81));
  EXPECT_EQ(levels, (std::vector<i32>{150, 140, 130, 120, 110, 100, 90, 80, 70, 60, 70}));

  // Unframed, it is a half-strength box of (v, 70, v + 70).
  ScreenPage page;
  DrawHighlight(10, 10, 4, 2, false);
  BlendRect50(100, 100, 100, 100, Pack(70, 70, 140));
  EXPECT_EQ(page.at(10, 10), page.at(100, 100));
  EXPECT_EQ(page.at(13, 11), page.at(100, 100));
  EXPECT_EQ(page.at(14, 11), 0);
  EXPECT_EQ(page.at(10, 12), 0);
}

TEST_F(MenuForms, ElementBarsStayWithinAHundred) {
  EXPECT_EQ(ElementBarLength(50), 84);
  EXPECT_EQ(ElementBarLength(100), 168);
  EXPECT_EQ(ElementBarLength(255), 168);   // an affinity beyond 100
  EXPECT_EQ(ElementBarLength(-155), 0);    // and its other side
  EXPECT_EQ(ElementBarLength(0), 0);
}

// ------------------------------------------------------------ pop-ups

TEST_F(MenuForms, PopUpsOpenBelowThePointerOrAboveItNearTheBottom) {
  struct Case {
    i32 px, py, width, height;
    bool toBottom;
    i32 x, y;
  };
  const std::vector<Case> cases = {
      {300, 100, 137, 194, false, 280, 120},
      {630, 100, 137, 194, false, 502, 120},  // kept inside the right edge
      {300, 265, 137, 194, false, 280, 285},  // just fits
      {300, 266, 137, 194, false, 280, 266 + 20 - 194 - 41},
      {300, 440, 121, 82, false, 280, 440 + 20 - 82 - 41},
      {300, 440, 121, 82, true, 280, 397},  // the removal question: lowered to the edge
  };
  for (const Case& c : cases) {
    const PopUpPlace p = PopUpPosition(c.px, c.py, c.width, c.height, c.toBottom);
    EXPECT_EQ(p.x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(p.y, c.y) << c.px << "," << c.py;
  }

  // The pop-up itself moves there and opens over the form below.
  SetItems(characters[0], {{kHerb, 2}});
  FillMenuParty();
  ShowForm(StatusFormPtr());
  OpenObjectActions(0, 0, 300, 440);
  ASSERT_EQ(activeForm, ObjectActionFormPtr());
  EXPECT_EQ(backForm, StatusFormPtr());
  EXPECT_EQ(activeForm->left, 280);
  EXPECT_EQ(activeForm->top, 440 + 20 - 194 - 41);
  EXPECT_EQ(activeForm->bottom - activeForm->top, 194);
  // An entry past the list opens nothing.
  ShowForm(nullptr);
  OpenObjectActions(0, 1, 300, 100);
  EXPECT_EQ(activeForm, StatusFormPtr());
}

// ------------------------------------------------------------ main menu

TEST_F(MenuForms, MainMenuEntriesUnderThePointerAndByKey) {
  OpenMainMenu();
  MainMenuForm& menu = *TheMainMenuForm();
  ASSERT_EQ(activeForm, &menu);
  // Rows of 92 x 25 at (274, 133 + 37 k).
  Move(274, 133);
  EXPECT_EQ(menu.selected, 0);
  Move(365, 133 + 37 * 5 + 24);
  EXPECT_EQ(menu.selected, 5);
  Move(366, 133);
  EXPECT_EQ(menu.selected, -1);
  Move(300, 133 + 25);  // between two rows
  EXPECT_EQ(menu.selected, -1);

  Key(40);  // Down from nothing: the first entry
  EXPECT_EQ(menu.selected, 0);
  Key(38);  // Up stays within the entries
  EXPECT_EQ(menu.selected, 0);
  for (int k = 0; k < 8; ++k) Key(39);
  EXPECT_EQ(menu.selected, 5);
  Key(37);
  EXPECT_EQ(menu.selected, 4);
  EXPECT_EQ(SoundEffectRequests(kChoiceSound), 0u);

  // Entry 4 by Enter: the settings applied, the menu closed.
  MusicLevel = 3;
  Key(13);
  EXPECT_EQ(activeForm, nullptr);
  EXPECT_EQ(SoundEffectRequests(kChoiceSound), 1u);
  EXPECT_TRUE(DebugHasLine("MusicLevel = 3\n"));
  EXPECT_EQ(MusicVolume(), -2100);

  // Esc, X and F9 go back to the game too; the right button chooses nothing.
  for (const u32 key : {27u, 88u, 120u}) {
    OpenMainMenu();
    Key(key);
    EXPECT_EQ(activeForm, nullptr) << key;
  }
  OpenMainMenu();
  Send(platform::kMsgRButtonDown, 2, 280, 133 + 37 * 3);
  EXPECT_EQ(activeForm, &menu);

  // Settings, status, and the quit question at the pointer over the menu.
  Press(280, 133 + 37 * 3);
  EXPECT_EQ(activeForm, SettingsFormPtr());
  ShowForm(&menu);
  Press(280, 133);
  EXPECT_EQ(activeForm, StatusFormPtr());
  ShowForm(&menu);
  Press(280, 133 + 37 * 5);
  EXPECT_EQ(activeForm, ConfirmFormPtr());
  EXPECT_EQ(backForm, &menu);
  EXPECT_EQ(TheConfirmForm()->mode, kConfirmQuit);
  EXPECT_EQ(activeForm->left, 260);
  EXPECT_EQ(activeForm->top, 133 + 37 * 5 + 20);
}

// ------------------------------------------------------------ status

TEST_F(MenuForms, StatusWithoutACompanionShowsOnlyTheLeader) {
  // Two pictures of different colours tell which one is drawn.
  const auto picture = [](u16 colour) {
    content::UiPicture p;
    p.width = 2;
    p.height = 1;
    p.pixels = {colour, colour};
    return content::PackLzo(content::EncodeUiBitmap(p));
  };
  dir_.Write("Forms/Form01A.bin", picture(0x1111));
  dir_.Write("Forms/Form01B.bin", picture(0x2222));
  ReleaseGameForms();
  CreateGameForms();

  FillMenuParty();
  cursorPointX = 300;
  cursorPointY = 100;
  ShowStatus();
  StatusForm& status = *TheStatusForm();
  ASSERT_EQ(activeForm, &status);
  EXPECT_EQ(status.selected, StatusForm::kLeaderHalf);  // from the cursor point
  {
    ScreenPage page;
    status.Draw();
    EXPECT_EQ(page.at(0, 0), 0x1111);
  }

  // The lower half is nothing without a companion.
  Move(300, 300);
  EXPECT_EQ(status.selected, -1);
  Press(300, 300);
  EXPECT_EQ(activeForm, &status);
  EXPECT_EQ(SoundEffectRequests(kChoiceSound), 0u);
  Move(11, 100);
  EXPECT_EQ(status.selected, -1);
  Move(300, 450);
  EXPECT_EQ(status.selected, StatusForm::kBackButton);

  // With a companion the other picture and the lower half.
  WithCompanion();
  FillMenuParty();
  ShowStatus();
  Move(300, 300);
  EXPECT_EQ(status.selected, StatusForm::kCompanionHalf);
  {
    ScreenPage page;
    status.Draw();
    EXPECT_EQ(page.at(0, 0), 0x2222);
  }

  // Back, by the button or by Esc, is the main menu.
  Press(300, 450);
  EXPECT_EQ(activeForm, MainMenuFormPtr());
  ShowStatus();
  Key(27);
  EXPECT_EQ(activeForm, MainMenuFormPtr());
}

TEST_F(MenuForms, StatusReadsAPortraitAgainUntilItLoads) {
  characters[0].profile.faceId = 3;
  FillMenuParty();
  ShowStatus();
  StatusForm& status = *TheStatusForm();
  EXPECT_FALSE(status.portraits[0].loaded());
  // A portrait: a 1 x 1 UI bitmap and its alpha plane.
  dir_.Write("Forms/H03.bin", {2, 0, 1, 0, 0x34, 0x12, 1, 0, 1, 0, 255});
  ShowStatus();
  ASSERT_TRUE(status.portraits[0].loaded());
  EXPECT_EQ(status.portraitFace[0], 3);
  // A face that does not load leaves none (the old one released).
  characters[0].profile.faceId = 4;
  ShowStatus();
  EXPECT_FALSE(status.portraits[0].loaded());
}

// ------------------------------------------------------------ settings

TEST_F(MenuForms, SettingsSlidersFollowThePointerAndTheKeys) {
  OpenMainMenu();
  Press(280, 133 + 37 * 3);
  SettingsForm& settings = *TheSettingsForm();
  ASSERT_EQ(activeForm, &settings);
  // Rows at (126 + 73, 120 + 14 + 37 k); the slider from x = 287.
  const i32 textRow = 134 + 37 * 2;
  Move(510, textRow);  // a row counts at any x in the form; no button, no change
  EXPECT_EQ(settings.selected, 2);
  EXPECT_EQ(textSpeed, 5);
  Move(400, textRow + 25);  // between rows: the selection stays
  EXPECT_EQ(settings.selected, 2);

  struct Drag {
    i32 x;
    i8 level;
  };
  for (const Drag d : {Drag{250, 0}, Drag{287, 1}, Drag{300, 1}, Drag{301, 2}, Drag{287 + 14 * 9, 10},
                       Drag{510, 10}}) {
    Move(d.x, textRow, 1);
    EXPECT_EQ(textSpeed, d.level) << d.x;
  }
  Press(250, 134 + 37 * 3);
  EXPECT_EQ(settings.selected, 3);
  EXPECT_EQ(walkingSpeed, 0);

  // Left and Right step the selected row within 0..10; Up and Enter do
  // nothing there; Down goes to OK.
  Key(37);
  EXPECT_EQ(walkingSpeed, 0);
  Key(39);
  Key(39);
  EXPECT_EQ(walkingSpeed, 2);
  Key(38);
  Key(13);
  EXPECT_EQ(settings.selected, 3);
  EXPECT_EQ(activeForm, &settings);
  Key(40);
  EXPECT_EQ(settings.selected, SettingsForm::kOk);
  Key(39);  // Right on OK leaves as Enter does
  EXPECT_EQ(activeForm, MainMenuFormPtr());
  EXPECT_EQ(settings.selected, -1);

  // OK under the pointer, and Esc.
  ShowForm(&settings);
  Move(264 + 111, 320 + 23);
  EXPECT_EQ(settings.selected, SettingsForm::kOk);
  Press(264, 320);
  EXPECT_EQ(activeForm, MainMenuFormPtr());
  ShowForm(&settings);
  Move(300, 134);
  Key(27);
  EXPECT_EQ(activeForm, MainMenuFormPtr());
  EXPECT_EQ(settings.selected, -1);
}

TEST_F(MenuForms, SettingsTakeEffectWhenTheMenuCloses) {
  MusicLevel = 4;
  SoundLevel = 7;
  textSpeed = 0;
  walkingSpeed = 5;
  ApplySettings();
  EXPECT_EQ(MusicVolume(), -1800);
  EXPECT_EQ(EffectVolume(), -1500);
  EXPECT_TRUE(DebugHasLine("MusicLevel = 4\n"));
  EXPECT_EQ(typingDelay, 140u);
  EXPECT_EQ(characters[0].walkFrameMs, 27u);
  EXPECT_EQ(characters[99].runFrameMs, 18u);
  textSpeed = 4;
  ApplySettings();
  EXPECT_EQ(typingDelay, 30u);
}

// ------------------------------------------------------------ object actions

class ObjectActions : public MenuForms {
 protected:
  // Opens the pop-up over the status screen for member m's entry, at a
  // pointer that puts its first entry at (26, 131).
  ObjectActionForm& Open(i32 m, i32 entry) {
    FillMenuParty();
    ShowForm(StatusFormPtr());
    OpenObjectActions(m, entry, 40, 100);
    EXPECT_EQ(activeForm, ObjectActionFormPtr());
    return *TheObjectActionForm();
  }
  static void Choose(i32 entry) { Press(26, 131 + 37 * entry); }
};

TEST_F(ObjectActions, EntriesThatDoNotFitTheObjectAreGrey) {
  WithCompanion();
  characters[0].equipment = {kTea, 0, 0, 0, 0};
  SetItems(characters[0], {{kRope, 1}, {kHerb, 1}, {kJade, 1}, {kTea, 1}});
  struct Case {
    i32 entry;
    std::array<bool, 5> enabled;  // quick, use, use here, give, close
  };
  const std::vector<Case> cases = {
      {0, {true, false, false, true, true}},    // rope
      {1, {true, true, false, true, true}},     // herb
      {2, {false, false, true, false, true}},   // key object
      {3, {false, true, false, true, true}},    // already quick
  };
  for (const Case& c : cases) {
    ObjectActionForm& form = Open(0, c.entry);
    for (i32 k = 0; k < 5; ++k) EXPECT_EQ(form.Enabled(k), c.enabled[static_cast<std::size_t>(k)]) << c.entry << " " << k;
  }
  // A grey entry is neither highlighted nor chosen.
  ObjectActionForm& form = Open(0, 3);
  Move(26, 131);
  Choose(0);
  EXPECT_EQ(activeForm, &form);
  EXPECT_EQ(characters[0].equipment, (std::array<u16, 5>{kTea, 0, 0, 0, 0}));
  EXPECT_EQ(SoundEffectRequests(kChoiceSound), 0u);
  // Close, by entry or by Esc.
  Choose(4);
  EXPECT_EQ(activeForm, StatusFormPtr());
  Open(0, 3);
  Key(27);
  EXPECT_EQ(activeForm, StatusFormPtr());
}

TEST_F(ObjectActions, QuickObjectsTakeTheFirstFreeSlotOnce) {
  SetItems(characters[0], {{kRope, 1}, {kHerb, 4}});
  characters[0].equipment = {kRope, 0, kTea, 0, 0};
  Open(0, 1);
  Choose(0);
  EXPECT_EQ(characters[0].equipment, (std::array<u16, 5>{kRope, kHerb, kTea, 0, 0}));
  EXPECT_EQ(activeForm, StatusFormPtr());
  // Already quick: nothing changes, the pop-up stays.
  Open(0, 1);
  Choose(0);
  Key(13);
  EXPECT_EQ(characters[0].equipment, (std::array<u16, 5>{kRope, kHerb, kTea, 0, 0}));
  EXPECT_EQ(activeForm, ObjectActionFormPtr());
  // All five slots taken: nothing.
  characters[0].equipment = {kTea, kTea, kTea, kTea, kTea};
  Open(0, 0);
  Choose(0);
  EXPECT_EQ(characters[0].equipment, (std::array<u16, 5>{kTea, kTea, kTea, kTea, kTea}));
  EXPECT_EQ(activeForm, ObjectActionFormPtr());
}

TEST_F(ObjectActions, UsingTheLastUnitTakesItFromTheListAndTheQuickSlots) {
  SetItems(characters[0], {{kHerb, 2}, {kTea, 1}});
  characters[0].equipment = {0, kHerb, 0, kHerb, 0};
  Open(0, 0);
  Choose(1);
  EXPECT_EQ(characters[0].profile.hp, 70);
  EXPECT_EQ(ListOf(characters[0]), (Items{{kHerb, 1}, {kTea, 1}}));
  EXPECT_EQ(characters[0].equipment, (std::array<u16, 5>{0, kHerb, 0, kHerb, 0}));
  EXPECT_EQ(activeForm, StatusFormPtr());
  EXPECT_EQ(SoundEffectRequests(kChoiceSound), 1u);
  Open(0, 0);
  Choose(1);
  EXPECT_EQ(characters[0].profile.hp, 100);
  EXPECT_EQ(ListOf(characters[0]), (Items{{kTea, 1}}));
  EXPECT_EQ(menuParty.members[0].itemCount, 1u);
  EXPECT_EQ(characters[0].equipment, (std::array<u16, 5>{0, 0, 0, 0, 0}));
}

TEST_F(ObjectActions, GivingNeedsRoomWithTheOtherMember) {
  WithCompanion();
  CharacterRecord& su = characters[kCompanion];
  SetItems(characters[0], {{kHerb, 1}, {kTea, 3}});
  characters[0].equipment = {kHerb, 0, 0, 0, 0};

  // Su's list is full: the give is refused and the hero keeps the herb.
  Items full;
  for (u16 k = 0; k < kItemSlots; ++k) full.emplace_back(static_cast<u16>(100 + k), 1);
  SetItems(su, full);
  Open(0, 0);
  Choose(3);
  EXPECT_EQ(ListOf(characters[0]), (Items{{kHerb, 1}, {kTea, 3}}));
  EXPECT_EQ(ListOf(su), full);
  EXPECT_EQ(activeForm, ObjectActionFormPtr());

  // Su's tea is at the cap: refused too.
  SetItems(su, {{kTea, 999}});
  Open(0, 1);
  Choose(3);
  EXPECT_EQ(ListOf(characters[0]), (Items{{kHerb, 1}, {kTea, 3}}));
  EXPECT_EQ(ListOf(su), (Items{{kTea, 999}}));

  // With room: one unit moves; the last one clears the giver's quick slot.
  SetItems(su, {{kTea, 1}});
  Open(0, 0);
  Choose(3);
  EXPECT_EQ(ListOf(characters[0]), (Items{{kTea, 3}}));
  EXPECT_EQ(characters[0].equipment[0], 0);
  EXPECT_EQ(ListOf(su), (Items{{kTea, 1}, {kHerb, 1}}));
  EXPECT_EQ(activeForm, StatusFormPtr());
  // And back from the companion.
  Open(1, 0);
  Choose(3);
  EXPECT_EQ(ListOf(characters[0]), (Items{{kTea, 4}}));
  EXPECT_EQ(ListOf(su), (Items{{kHerb, 1}}));
}

TEST_F(ObjectActions, UseHereOffersTheKeyObjectToTheClickedPoint) {
  ResetStoryFlags();
  std::vector<u8> file(kMapEventRecordBytes, 0);
  file[0] = kEventItemUsePoint;
  ParseMapEvents(file);
  useItemEvent = 0;
  useItemObject = kJade;
  SetItems(characters[0], {{kRope, 1}, {kJade, 2}, {kTea, 1}});
  characters[0].equipment = {kJade, 0, 0, 0, 0};

  // Another map's point (forgotten at the load): nothing is used, both forms close.
  useItemEvent = -1;
  Open(0, 1);
  Choose(2);
  EXPECT_EQ(ListOf(characters[0]), (Items{{kRope, 1}, {kJade, 2}, {kTea, 1}}));
  EXPECT_EQ(activeForm, nullptr);

  useItemEvent = 0;
  Open(0, 1);
  Choose(2);
  EXPECT_EQ(ListOf(characters[0]), (Items{{kRope, 1}, {kTea, 1}}));
  EXPECT_EQ(menuParty.members[0].itemCount, 2u);
  EXPECT_EQ(characters[0].equipment[0], 0);
  EXPECT_EQ(SoundEffectRequests(5), 1u);
  EXPECT_EQ(activeForm, nullptr);
}

// ------------------------------------------------------------ confirmation

TEST_F(MenuForms, ConfirmationDoesWhatItsModeAsks) {
  OpenMainMenu();
  UiForm* menu = activeForm;
  ConfirmForm& confirm = *TheConfirmForm();
  // Yes is the first row of 112 x 25 at (left + 5, top + 10).
  const auto yes = [&] { Press(confirm.left + 5, confirm.top + 10); };
  const auto no = [&] { Press(confirm.left + 5 + 111, confirm.top + 10 + 37 + 24); };

  // A save: only a real slot; the question closes whether the save worked or not.
  for (const i32 slot : {-1, 10}) {
    OpenConfirm(kConfirmSave, slot, 0, 300, 300, false);
    yes();
    EXPECT_EQ(activeForm, &confirm) << slot;
    ShowForm(nullptr);
  }
  OpenConfirm(kConfirmSave, 3, 0, 300, 300, false);
  yes();
  EXPECT_EQ(activeForm, menu);

  // No and Esc only close.
  characters[0].equipment = {kTea, kHerb, kTea, 0, 0};
  FillMenuParty();
  OpenConfirm(kConfirmRemoveQuick, 0, 0, 300, 300, true);
  no();
  EXPECT_EQ(activeForm, menu);
  OpenConfirm(kConfirmRemoveQuick, 0, 0, 300, 300, true);
  Key(27);
  EXPECT_EQ(activeForm, menu);
  EXPECT_EQ(characters[0].equipment, (std::array<u16, 5>{kTea, kHerb, kTea, 0, 0}));
  // The removal takes the object out of every quick slot.
  OpenConfirm(kConfirmRemoveQuick, 0, 2, 300, 300, true);
  Move(confirm.left + 5, confirm.top + 10);
  Key('Y');
  EXPECT_EQ(characters[0].equipment, (std::array<u16, 5>{0, kHerb, 0, 0, 0}));
  EXPECT_EQ(activeForm, menu);

  // Quitting: the title's mode, the plain cursor, and no form left open.
  SetCursorShape(4);
  OpenConfirm(kConfirmQuit, 0, 0, 300, 300, false);
  yes();
  EXPECT_EQ(frameCallback, &TitleFrame);
  EXPECT_EQ(cursorShape, 0);
  EXPECT_EQ(activeForm, nullptr);
  EXPECT_EQ(backForm, nullptr);
}

// ------------------------------------------------------------ in the game

#if defined(VELQARA_BINARY) && defined(VELQARA_TEST_DEMO)
TEST(MenuInTheGame, ARightClickOpensTheMenuAndItsFormsTakeTheInput) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("velqara-menu-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The interface reads the cursor point at the end of each frame pass, so
  // every pointer position is sent on two frames. The settings entry is
  // the fourth row; the click in the world afterwards falls outside the
  // settings and must not walk the party.
  std::ofstream(dir / "menu.txt") << "20 move 320 240\n21 rdown 320 240\n22 rup 320 240\n"
                                     "30 move 300 250\n31 move 300 251\n40 ldown 300 251\n41 lup 300 251\n"
                                     "50 move 60 420\n51 move 60 421\n60 ldown 60 421\n61 lup 60 421\n";
  const fs::path state = dir / "state.json";
  const std::string cmd = std::string(VELQARA_BINARY) + " --data " + VELQARA_TEST_DEMO +
                          " --headless --frames 120 --start-map 110 --entry 10 --input " + (dir / "menu.txt").string() +
                          " --state-out " + state.string() + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(state);
  const auto j = nlohmann::json::parse(in);
  // Without the menu the party would still be on its way to the click.
  ASSERT_GE(j["characters"].size(), 1u) << j.dump();
  EXPECT_EQ(j["characters"][0]["slot"], 0);
  EXPECT_EQ(j["characters"][0]["action"], 0);
  if (j.contains("form")) EXPECT_EQ(j["form"]["active"], 103);
  fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace velqara
