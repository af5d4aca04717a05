// Saved games: the file's layout, the round trip through the game, the
// checks a load makes, a write that fails halfway, and the slot list.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/atomic_file.h"
#include "core/clock.h"
#include "game/game_state.h"
#include "media/sound.h"
#include "test_support.h"
#include "platform/messages.h"
#include "ui/base/interface.h"
#include "ui/data/lang_str.h"
#include "ui/game/confirm_form.h"
#include "ui/game/menu_common.h"
#include "ui/game/save_load_form.h"
#include "world/characters.h"
#include "world/map_events.h"
#include "world/save_game.h"
#include "world/save_state.h"
#include "world/story_flags.h"
#include "world/view.h"
#include "world/world_seams.h"

namespace velqara {
namespace {

using testing::ScratchDataDir;

std::vector<u8> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

u16 U16At(const std::vector<u8>& b, std::size_t at) { return static_cast<u16>(b[at] | b[at + 1] << 8); }
u32 U32At(const std::vector<u8>& b, std::size_t at) { return U16At(b, at) | static_cast<u32>(U16At(b, at + 2)) << 16; }

class SaveGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCharacters();
    ResetGameState();
    ResetMapEvents();
    ResetStoryFlags();
    SetSaveDirectory("");
    FailFileWritesAfter(-1);
    ReleaseSaveLoadForm();
  }
  void TearDown() override {
    FailFileWritesAfter(-1);
    ReleaseSaveLoadForm();
    UseRealClock();
  }

  // A game in progress: running, no companion, money, flags, objects.
  void MakeGame() {
    targetMap = 120;
    moveMode = 2;
    companionSlot = -1;
    partyShapes = {1, 2, 3, 4, 5};
    characters[0].cellX = 200;
    characters[0].cellY = 300;
    std::strcpy(characters[0].profile.name, "Hero");
    characters[0].profile.level = 7;
    characters[0].profile.hp = 55;
    characters[0].purse = 1234;
    characters[0].itemIds[0] = 3;
    characters[0].itemCounts[0] = 12;
    characters[0].equipment[1] = 3;
    characters[0].skills[0] = 9;
    characters[0].itemKinds = 2;
    characters[2].purse = 77;
    characters[2].recordTag = 2;
    storyFlags[5] = 1;
    storyFlags[8191] = 1;
    MusicLevel = 3;
    SoundLevel = 4;
    textSpeed = 6;
    walkingSpeed = 7;
    battleSpeed = 8;
  }
};

TEST_F(SaveGameTest, TheFileLaysEveryFieldAtItsOffset) {
  SaveData s;
  s.map = 0x0102;
  s.leaderCellX = 0x0304;
  s.leaderCellY = 0x0506;
  s.moveMode = 2;
  s.companionSlot = -1;
  s.partyShapes = {11, 12, 13, 14, 15};
  s.storyFlags[0] = 0xA1;
  s.storyFlags[8191] = 0xA2;
  SavedMember& m = s.members[1];
  m.profile[0] = 0xB1;
  m.profile[199] = 0xB2;
  m.skills[0] = 0xC1C2;
  m.skills[49] = 0xC3C4;
  m.itemIds[0] = 0xD1D2;
  m.itemIds[55] = 0xD3D4;
  m.itemCounts[0] = 0xE1E2;
  m.itemCounts[55] = 0xE3E4;
  m.reserved0 = 0xF1F2;
  m.equipment = {0x11, 0x22, 0x33, 0x44, 0x55};
  m.purse = 0x01020304;
  m.recordTag = 0x05060708;
  m.cellX = 0x0A0B;
  m.cellY = 0x0C0D;
  m.reserved2 = 0x10203040;
  m.itemKinds = 0x50607080;
  m.reserved3 = 0x90A0B0C0;
  s.settings = {1, 2, 3, 4, 5};

  const std::vector<u8> b = SerializeSave(s);
  ASSERT_EQ(b.size(), 11013u);
  EXPECT_EQ(U16At(b, 0), 0x0102);
  EXPECT_EQ(U16At(b, 2), 0x0304);
  EXPECT_EQ(U16At(b, 4), 0x0506);
  EXPECT_EQ(b[6], 2);
  EXPECT_EQ(U32At(b, 7), 0xFFFFFFFFu);
  EXPECT_EQ(b[11], 11);
  EXPECT_EQ(b[15], 15);
  EXPECT_EQ(b[16], 0xA1);
  EXPECT_EQ(b[8207], 0xA2);
  const std::size_t r = 8208 + 560;  // member 1
  EXPECT_EQ(b[r + 0], 0xB1);
  EXPECT_EQ(b[r + 199], 0xB2);
  EXPECT_EQ(U16At(b, r + 200), 0xC1C2);
  EXPECT_EQ(U16At(b, r + 298), 0xC3C4);
  EXPECT_EQ(U16At(b, r + 300), 0xD1D2);
  EXPECT_EQ(U16At(b, r + 410), 0xD3D4);
  EXPECT_EQ(U16At(b, r + 412), 0xE1E2);
  EXPECT_EQ(U16At(b, r + 522), 0xE3E4);
  EXPECT_EQ(U16At(b, r + 524), 0xF1F2);
  EXPECT_EQ(U16At(b, r + 526), 0x11);
  EXPECT_EQ(U16At(b, r + 534), 0x55);
  EXPECT_EQ(U32At(b, r + 536), 0x01020304u);
  EXPECT_EQ(U32At(b, r + 540), 0x05060708u);
  EXPECT_EQ(U16At(b, r + 544), 0x0A0B);
  EXPECT_EQ(U16At(b, r + 546), 0x0C0D);
  EXPECT_EQ(U32At(b, r + 548), 0x10203040u);
  EXPECT_EQ(U32At(b, r + 552), 0x50607080u);
  EXPECT_EQ(U32At(b, r + 556), 0x90A0B0C0u);
  EXPECT_EQ(std::vector<u8>(b.begin() + 11008, b.end()), (std::vector<u8>{1, 2, 3, 4, 5}));

  const auto back = ParseSave(ByteSpan(b));
  ASSERT_TRUE(back);
  EXPECT_EQ(SerializeSave(*back), b);
}

TEST_F(SaveGameTest, ASaveComesBackWhole) {
  ScratchDataDir dir("save-round-trip");
  MakeGame();
  ASSERT_TRUE(SaveGame(3));
  const auto path = dir.root() / "Recd" / "vol.s3";
  const std::vector<u8> first = ReadAll(path);
  ASSERT_EQ(first.size(), kSaveFileBytes);
  EXPECT_EQ(std::vector<u8>(first.begin() + 11008, first.end()), (std::vector<u8>{3, 4, 6, 7, 8}));

  // Another game, other settings.
  const CharacterRecord saved0 = characters[0];
  ResetCharacters();
  ResetStoryFlags();
  targetMap = 110;
  companionSlot = 2;
  MusicLevel = 10;

  newGameFlag = 0;
  ASSERT_EQ(ReadSaveHeader(3), 1u);
  EXPECT_EQ(targetMap, 120);
  EXPECT_EQ(moveMode, 1);  // the header forces walking...
  EXPECT_EQ(companionSlot, -1);
  EXPECT_EQ(savedLeaderCellX, 200);
  EXPECT_EQ(savedLeaderCellY, 300);
  EXPECT_EQ(viewX, 200);
  EXPECT_EQ(gameInitialised, 0u);
  EXPECT_EQ(scriptNumber, 0u);
  LoadSaveBody(3);
  EXPECT_EQ(moveMode, 2);  // ...and the body brings running back
  EXPECT_EQ(newGameFlag, 1u);
  EXPECT_EQ(companionSlot, -1);
  EXPECT_EQ(partyShapes, (std::array<u8, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(characters[0].purse, 1234u);
  EXPECT_EQ(characters[2].purse, 77u);
  EXPECT_EQ(characters[0].itemIds, saved0.itemIds);
  EXPECT_EQ(characters[0].itemCounts, saved0.itemCounts);
  EXPECT_EQ(characters[0].equipment, saved0.equipment);
  EXPECT_EQ(characters[0].skills, saved0.skills);
  EXPECT_EQ(characters[0].itemKinds, 2u);
  EXPECT_EQ(std::memcmp(&characters[0].profile, &saved0.profile, sizeof saved0.profile), 0);
  EXPECT_EQ(characters[0].cellX, 200);
  EXPECT_TRUE(storyFlags[5] && storyFlags[8191]);
  EXPECT_EQ(MusicLevel, 10);  // settings are saved but not loaded
  EXPECT_EQ(battleSpeed, 2);

  // Saved again unchanged (with the same settings), it is the same file.
  MusicLevel = 3;
  SoundLevel = 4;
  textSpeed = 6;
  walkingSpeed = 7;
  battleSpeed = 8;
  ASSERT_TRUE(SaveGame(3));
  EXPECT_EQ(ReadAll(path), first);
}

TEST_F(SaveGameTest, ALoadForgetsWhatWasWaitingBeforeIt) {
  ScratchDataDir dir("save-events");
  MakeGame();
  ASSERT_TRUE(SaveGame(0));
  eventMessagePending = 1;
  currentEventType = 5;
  useItemEvent = 3;
  useItemObject = 7;
  shopOpen = 1;
  shopMayOpen = 0;  // a shop cell remembered on the map being left
  LoadSaveBody(0);
  EXPECT_EQ(eventMessagePending, 0u);
  EXPECT_EQ(currentEventType, 239);
  EXPECT_EQ(useItemEvent, -1);
  EXPECT_EQ(useItemObject, -1);
  EXPECT_EQ(shopOpen, 0u);
  EXPECT_EQ(shopMayOpen, 1u);
}

TEST_F(SaveGameTest, ADamagedOrMissingSaveChangesNothing) {
  ScratchDataDir dir("save-damaged");
  MakeGame();
  const std::vector<u8> good = BuildSaveFile();
  struct Case {
    const char* what;
    std::size_t at;  // a byte to change, or the length to cut to
    u8 value;
    bool cut;
  };
  const Case cases[] = {
      {"short", 11012, 0, true},
      {"cell x outside the map", 3, 0x02, false},  // x = 200 + 512
      {"cell y outside the map", 5, 0x02, false},
      {"move mode 0", 6, 0, false},
      {"move mode 3", 6, 3, false},
      {"companion 0", 7, 0, false},
      {"companion 5", 7, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> bad = good;
    if (c.cut) bad.resize(c.at);
    else bad[c.at] = c.value;
    if (!c.cut && c.at == 7) bad[8] = bad[9] = bad[10] = 0;
    dir.Write("Recd/vol.s4", bad);
    targetMap = 99;
    moveMode = 2;
    companionSlot = 3;
    newGameFlag = 0;
    EXPECT_FALSE(SaveExists(4));
    EXPECT_EQ(ReadSaveHeader(4), 0u);
    LoadSaveBody(4);
    EXPECT_EQ(targetMap, 99);
    EXPECT_EQ(moveMode, 2);
    EXPECT_EQ(companionSlot, 3);
    EXPECT_EQ(newGameFlag, 0u);
  }
  // A long file is not a save either; a missing one does nothing.
  std::vector<u8> longer = good;
  longer.push_back(0);
  dir.Write("Recd/vol.s4", longer);
  EXPECT_FALSE(SaveExists(4));
  EXPECT_FALSE(SaveExists(7));
  newGameFlag = 1;
  dir.Write("Recd/vol.s4", good);
  EXPECT_TRUE(SaveExists(4));
  EXPECT_EQ(ReadSaveHeader(4), 0u);  // not while a new game is set up
}

TEST_F(SaveGameTest, AWriteThatFailsHalfwayKeepsTheOldSlotAndItsLine) {
  ScratchDataDir dir("save-interrupted");
  ParseLangStr({});
  MakeGame();
  UseVirtualClock(0);
  BuildSaveLineFormat("Village");
  ASSERT_TRUE(ConfirmedSave(2));
  const auto save = dir.root() / "Recd" / "vol.s2";
  const auto list = dir.root() / "Recd" / "Files.idx";
  const std::vector<u8> oldSave = ReadAll(save), oldList = ReadAll(list);
  ASSERT_EQ(oldList.size(), kSlotListBytes);

  characters[0].purse = 1;
  AdvanceVirtualClock(3 * 60 * 60000);
  BuildSaveLineFormat("Wood");
  FailFileWritesAfter(5000);
  EXPECT_FALSE(ConfirmedSave(2));
  FailFileWritesAfter(-1);
  EXPECT_EQ(ReadAll(save), oldSave);
  EXPECT_EQ(ReadAll(list), oldList);
  EXPECT_STREQ(SlotListLines()[2].data(), " 3. Village           12:00");
  auto files = [&] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.root() / "Recd")) ++n;
    return n;
  };
  EXPECT_EQ(files(), 2u);  // no temporary file left behind

  // A write killed before its rename leaves its temporary file; the next
  // save of that file clears it (and only its own).
  std::ofstream(dir.root() / "Recd" / ".vol.s2.a1B2c3") << "half a save";
  std::ofstream(dir.root() / "Recd" / ".vol.s20.a1B2c3") << "not ours";
  ASSERT_TRUE(ConfirmedSave(2));
  EXPECT_FALSE(std::filesystem::exists(dir.root() / "Recd" / ".vol.s2.a1B2c3"));
  EXPECT_TRUE(std::filesystem::exists(dir.root() / "Recd" / ".vol.s20.a1B2c3"));
  EXPECT_EQ(files(), 3u);
}

TEST_F(SaveGameTest, TheSlotLineIsComposedAndCutAtAWholeCharacter) {
  ScratchDataDir dir("save-line");
  ParseLangStr({});
  UseVirtualClock(0);
  AdvanceVirtualClock((2 * 60 + 5) * 60000);  // 14:05
  BuildSaveLineFormat("%s%n Town");  // a map name is text, never a format
  ASSERT_TRUE(WriteSlotLine(3));
  const std::vector<u8> list = ReadAll(dir.root() / "Recd" / "Files.idx");
  ASSERT_EQ(list.size(), 360u);
  const std::string expected = " 4. %s%n Town         14:05";
  ASSERT_EQ(expected.size(), 27u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.data()) + 108, expected.size()), expected);
  EXPECT_EQ(list[108 + 27], 0);

  // A long Big5 name: the line keeps 35 bytes at most, and whole characters.
  std::string name;
  for (int k = 0; k < 20; ++k) name += "\xa4\x40";  // 40 bytes
  BuildSaveLineFormat(name);
  ASSERT_TRUE(WriteSlotLine(9));
  const SlotLine& line = SlotListLines()[9];
  EXPECT_EQ(std::strlen(line.data()), 34u);  // "10. " and 15 characters
  EXPECT_EQ(std::string(line.data(), 4), "10. ");
}

TEST_F(SaveGameTest, ASlotListIsReadWithinItsBytes) {
  ParseLangStr({'x', '\r', '\n'});
  std::vector<u8> bytes(50, 'A');  // line 0 with no terminator, line 1 cut short
  const SlotLines lines = ParseSlotList(ByteSpan(bytes));
  EXPECT_EQ(std::string(lines[0].data()), std::string(36, 'A'));
  EXPECT_STREQ(lines[1].data(), " 2. ");
  EXPECT_STREQ(lines[9].data(), "10. ");
}

// The screen's input: keys stay within the thirteen entries; opened from the
// title there is no save; a load needs a slot holding a save, whatever its
// line says.
TEST_F(SaveGameTest, TheScreenChoosesOnlyWhatCanBeDone) {
  ScratchDataDir dir("save-screen");
  ParseLangStr({'x', '\r', '\n'});
  CreateSaveLoadForm();
  CreateConfirmForm();
  auto& form = *static_cast<SaveLoadForm*>(SaveLoadFormPtr());
  auto key = [&](u32 vk) { DispatchInput(*activeForm, platform::kMsgKeyDown, vk, 0); };
  auto point = [&](i32 x, i32 y) {
    cursorPointX = x;
    cursorPointY = y;
    DispatchInput(*activeForm, platform::kMsgMouseMove, 0, 0);
  };

  OpenSaveLoad(1);
  EXPECT_EQ(form.chosen, 0);
  for (int k = 0; k < 13; ++k) key(40);  // Down, from none
  EXPECT_EQ(form.hovered, 12);
  point(89 + 104 + 5, 72 + 12 + 29 * 10 + 5);  // where the save button would be
  EXPECT_EQ(form.hovered, 10);
  point(89 + 104 + 5, 72 + 12 + 29 * 3 + 26);  // the gap under a row: no change
  EXPECT_EQ(form.hovered, 10);
  key(13);
  EXPECT_EQ(activeForm, &form) << "no save from the title";

  // Load on a slot whose line is empty and which has no save: nothing.
  point(89 + 104 + 5, 72 + 12 + 29 * 2 + 5);
  key(13);
  EXPECT_EQ(form.chosen, 2);
  point(89 + 104 + 85 + 5, 72 + 12 + 29 * 10 + 5);
  EXPECT_EQ(form.hovered, 11);
  key(13);
  EXPECT_EQ(activeForm, &form);
  // A valid save makes the same line loadable.
  MakeGame();
  ASSERT_TRUE(SaveGame(2));
  key(13);
  EXPECT_EQ(activeForm, ConfirmFormPtr());
  ShowForm(nullptr);

  // With no entry hovered a choice chooses no slot, and load does nothing.
  key(27);  // back: hovered and chosen cleared, the interface closed
  EXPECT_EQ(activeForm, nullptr);
  OpenSaveLoad(1);
  form.hovered = -1;
  key(13);
  EXPECT_EQ(form.chosen, -1);
  ReleaseConfirmForm();
  ShowForm(nullptr);
}

TEST(SaveFileNames, TheSlotIsWrittenWithAtLeastOneDigit) {
  EXPECT_EQ(SaveFileName(3), "Recd\\vol.s3");
  EXPECT_EQ(SaveFileName(0), "Recd\\vol.s0");
  EXPECT_EQ(SaveFileName(12), "Recd\\vol.s12");
}

// Where saves go. The installed demo is shared and replaced by the next
// install, so its saves go to the user's own directory even when its
// folder can be written (as it can for root), apart from other games'.
TEST(SaveDirectoryChoice, TheInstalledDemoSavesInTheUsersOwnDirectory) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("velqara-savedir-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "data");
  testing::ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").string());
  const std::string data = (root / "data").string(), user = (root / "xdg" / "velqara").string();
  struct Case {
    std::string overrideDir, dataDir;
    bool installedDemo;
    std::string expected;
  } cases[] = {
      {"/chosen", data, true, "/chosen"},
      {"", data, false, data},
      {"", data, true, user + "/demo"},
      {"", (root / "missing").string(), false, user},
  };
  for (const Case& c : cases) {
    ChooseSaveDirectory(c.overrideDir, c.dataDir, c.installedDemo);
    EXPECT_EQ(SaveDirectory(), c.expected) << c.dataDir << " installed " << c.installedDemo;
  }
  SetSaveDirectory("");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace velqara
