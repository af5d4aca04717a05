// The people file, the talk triggers over the story flags, the talk file's
// passages, and the set-up of a map's people.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/big5.h"
#include "content/people_files.h"
#include "content/tables.h"
#include "core/debug.h"
#include "core/random.h"
#include "demo/demo.h"
#include "test_support.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/map_people.h"
#include "world/story_flags.h"

namespace velqara {
namespace {

using testing::PutU32;

class MapPeople : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMapPeople();
    ResetCharacters();
    ClearStoryFlags();
    ClearDebugLines();
  }
  void TearDown() override {
    ResetMapPeople();
    ResetCharacters();
    ClearStoryFlags();
  }
};

PersonRecord Person(const char* big5Name, u8 shape, u16 hp, u8 behaviour, u32 x, u32 y, std::array<u16, 4> box) {
  PersonRecord p = content::BlankPerson();
  content::SetTextField(p.name, big5Name);
  p.shapeId = shape;
  p.hp = p.maxHp = hp;
  p.behaviour = behaviour;
  p.startX = x;
  p.startY = y;
  std::copy(box.begin(), box.end(), p.wanderBox);
  return p;
}

TEST_F(MapPeople, WriterAndReaderAreInverses) {
  PeopleFile file;
  file.people[0] = Person("placeholder", 9, 1, 0, 1, 2, {3, 4, 5, 6});
  file.people[5] = Person("\xA4\xFD" /* 王 */, 60, 90, 2, 16320, 16256, {258, 250, 263, 254});
  file.people[99] = Person("last", 130, 120, 0, 1, 1, {0, 0, 0, 0});
  file.people[99].bytes92[107] = 0xAB;
  file.triggers[0] = content::TriggerFor(5, 77);
  file.triggers[0].fields.needSet = {1, 2, 3, 8191};
  file.triggers[0].fields.setOnFire = {4, 0, 0, 9000};
  file.triggers[0].fields.needClear = {5, 0, 6, 0};
  file.triggers[0].fields.clearOnFire = {7, 0, 0, 0};
  file.triggers[0].fields.kept72 = 0xDEADBEEF;
  file.triggers[0].fields.kept76 = {1, 2, 3, 4, 5, 6, 7, 8};
  file.triggers[3].person = 1234;  // not a multiple of 200: slot 6
  file.triggers[3].fields.slot = 6;
  file.triggers[511] = content::TriggerFor(99, kNoPassage);
  file.triggers[7].fields.kept72 = 5;  // an empty record's other bytes are kept too

  const content::Bytes bytes = content::EncodePeopleFile(file);
  ASSERT_EQ(bytes.size(), kPeopleFileBytes);
  const PeopleFile back = ParsePeopleFile(bytes);
  for (u32 k = 0; k < kPeopleRecords; ++k)
    EXPECT_EQ(std::memcmp(&back.people[k], &file.people[k], kPersonRecordBytes), 0) << "person " << k;
  EXPECT_EQ(back.triggers, file.triggers);
  EXPECT_EQ(content::EncodePeopleFile(back), bytes);

  // Any 63008 bytes come back as they were.
  std::vector<u8> noise(kPeopleFileBytes);
  ResetRandom(7);
  for (u8& b : noise) b = static_cast<u8>(NextRandom());
  for (u32 k = 0; k < kTalkTriggerCount; k += 3)  // some empty records among them
    std::memset(noise.data() + kTalkTriggerBlock + k * kTalkTriggerBytes, 0xFF, 4);
  EXPECT_EQ(content::EncodePeopleFile(ParsePeopleFile(noise)), noise);
  ResetRandom();

  // A slot that does not follow from the stored value is refused.
  PeopleFile bad;
  bad.triggers[2] = content::TriggerFor(5);
  bad.triggers[2].fields.slot = 6;
  EXPECT_THROW(content::EncodePeopleFile(bad), std::invalid_argument);
  bad.triggers[2] = TalkTriggerRecord{};
  bad.triggers[2].fields.slot = 3;  // empty records carry slot 0
  EXPECT_THROW(content::EncodeTalkTrigger(bad.triggers[2]), std::invalid_argument);
}

TEST_F(MapPeople, TriggerTableFromTheFile) {
  PeopleFile file;
  file.triggers[1] = content::TriggerFor(5, 10);
  file.triggers[4] = content::TriggerFor(7, 20);
  file.triggers[4].person = 7 * 200 + 199;  // the slot is the quotient
  file.triggers[4].fields.kept72 = 9;
  file.triggers[6].fields.textOffset = 33;  // empty: nothing of it is taken
  SetTalkTriggers(content::EncodePeopleFile(file));
  EXPECT_EQ(talkTriggerCount, 2u);
  EXPECT_EQ(talkTriggers[1].slot, 5u);
  EXPECT_EQ(talkTriggers[1].textOffset, 10u);
  EXPECT_EQ(talkTriggers[4].slot, 7u);
  EXPECT_EQ(talkTriggers[4].kept72, 9u);
  EXPECT_EQ(talkTriggers[6], TalkTrigger{});
  EXPECT_EQ(talkTriggers[0], TalkTrigger{});

  // A short file reads as padded with zeros: records past its end are slot
  // 0 records with no conditions (as for a missing file), which no talk
  // with a person of the map ever chooses.
  std::vector<u8> shortFile(kTalkTriggerBlock + 2 * kTalkTriggerBytes + 10, 0);
  std::memset(shortFile.data() + kTalkTriggerBlock, 0xFF, 4);
  SetTalkTriggers(shortFile);
  EXPECT_EQ(talkTriggerCount, 511u);
  EXPECT_EQ(talkTriggers[0], TalkTrigger{});
  EXPECT_EQ(talkTriggers[511].slot, 0u);
  for (u32 slot = 5; slot < kPeopleRecords; ++slot) EXPECT_FALSE(ChooseTalkTrigger(slot)) << slot;

  testing::ScratchDataDir dir("people-missing");
  LoadTalkTriggers(110);
  EXPECT_TRUE(DebugHasLine("Open File failed !"));
  EXPECT_EQ(talkTriggerCount, kTalkTriggerCount);
  dir.Write("Map/Sty00110", content::EncodePeopleFile(file));
  LoadTalkTriggers(110);
  EXPECT_EQ(talkTriggerCount, 2u);
}

TEST_F(MapPeople, ConditionsAndFiring) {
  struct Case {
    const char* name;
    std::array<u32, 4> needSet, needClear;
    std::vector<u32> flagsSet;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"no conditions", {}, {}, {}, true},
      {"needs a set flag", {12, 0, 0, 0}, {}, {12}, true},
      {"needs a clear flag", {12, 0, 0, 0}, {}, {}, false},
      {"all four needed", {1, 2, 3, 4}, {}, {1, 2, 3}, false},
      {"must be clear", {}, {13, 0, 0, 0}, {13}, false},
      {"must be clear and is", {}, {13, 0, 0, 0}, {14}, true},
      {"needClear 0 places no condition", {}, {0, 0, 0, 0}, {}, true},
      {"flag past the last reads as 0", {8192, 0, 0, 0}, {}, {}, false},
      {"clear past the last holds", {}, {0xFFFFFFFF, 0, 0, 0}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStoryFlags();
    for (u32 f : c.flagsSet) storyFlags[f] = 1;
    talkTriggers[3].needSet = c.needSet;
    talkTriggers[3].needClear = c.needClear;
    EXPECT_EQ(TriggerConditionsHold(3), c.holds);
  }
  EXPECT_FALSE(TriggerConditionsHold(kTalkTriggerCount));

  ClearStoryFlags();
  storyFlags[40] = 1;
  talkTriggers[2].setOnFire = {30, 0, 31, 9000};
  talkTriggers[2].clearOnFire = {40, 0, 0, 0xFFFFFFFF};
  FireTrigger(2);
  EXPECT_EQ(storyFlags[30], 1);
  EXPECT_EQ(storyFlags[31], 1);
  EXPECT_EQ(storyFlags[40], 0);
  EXPECT_EQ(storyFlags[0], 1);  // a clear entry 0 clears nothing
  FireTrigger(kTalkTriggerCount);  // nothing
}

TEST_F(MapPeople, TheLastHoldingTriggerOfThePersonIsChosen) {
  talkTriggers[0].slot = 5;  // no conditions; sets 101
  talkTriggers[0].setOnFire[0] = 101;
  talkTriggers[0].textOffset = 0;
  talkTriggers[1].slot = 6;
  talkTriggers[2].slot = 5;  // needs 101
  talkTriggers[2].needSet[0] = 101;
  talkTriggers[2].textOffset = kNoPassage;
  EXPECT_EQ(ChooseTalkTrigger(5), 0u);
  FireTrigger(0);
  EXPECT_EQ(ChooseTalkTrigger(5), 2u);  // both hold: the later record
  EXPECT_EQ(ChooseTalkTrigger(6), 1u);
  EXPECT_FALSE(ChooseTalkTrigger(7));
}

TEST_F(MapPeople, PassagesAreCutToTheBufferAndTheFile) {
  std::array<u8, 16> buffer{};
  EXPECT_FALSE(CopyTalkPassage(0, buffer));  // no talk file
  std::vector<u8> file;
  PutU32(file, 3);
  file.insert(file.end(), {'a', 'b', 'c'});
  PutU32(file, 40);  // longer than the buffer and the file
  for (u8 i = 0; i < 20; ++i) file.push_back(static_cast<u8>('A' + i));
  PutU32(file, 0);
  file.insert(file.end(), {1, 2, 3});  // three bytes: no room for a length
  talkFile = file;
  struct Case {
    u32 offset;
    std::optional<u32> copied;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, 3, "abc"},
      {7, 16, "ABCDEFGHIJKLMNOP"},
      {31, 0, ""},
      {35, std::nullopt, ""},
      {static_cast<u32>(file.size()), std::nullopt, ""},
      {0x7FFFFFFF, std::nullopt, ""},
      {kNoPassage, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    buffer.fill(0);
    const auto n = CopyTalkPassage(c.offset, buffer);
    EXPECT_EQ(n, c.copied);
    if (n) {
      EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + *n), c.text);
    }
  }
  // With a bigger buffer the passage at 7 runs to the file's end.
  std::array<u8, 100> big{};
  EXPECT_EQ(CopyTalkPassage(7, big), 27u);

  testing::ScratchDataDir dir("talk-file");
  dir.Write("Map/Tlk00110", {3, 0, 0, 0, 'x', 'y', 'z'});
  LoadTalkFile(110);
  ASSERT_TRUE(talkFile);
  EXPECT_EQ(talkFile->size(), 7u);
  ClearDebugLines();
  LoadTalkFile(111);  // missing: the previous one is gone too
  EXPECT_TRUE(DebugHasLine("Open File failed !"));
  EXPECT_FALSE(talkFile);
  EXPECT_FALSE(CopyTalkPassage(0, big));
}

TEST_F(MapPeople, SetsUpThePeopleOfTheMap) {
  PeopleFile file;
  const MapPixel at = CellToPixel(260, 252);
  file.people[2] = Person("ignored", 77, 5, 2, 1, 1, {1, 1, 2, 2});  // a placeholder
  file.people[5] = Person("villager", 60, 90, 2, at.x, at.y, {258, 250, 263, 254});
  file.people[6] = Person("small", 12, 10, 2, at.x, at.y, {0, 0, 0, 0});     // below 13: stands
  file.people[7] = Person("bandit", 130, 120, 0, at.x, at.y, {1, 2, 3, 4});  // always hostile
  file.people[8] = Person("beaten", 150, 0, 1, at.x, at.y, {0, 0, 0, 0});    // hostile, hp 0: away
  file.people[9] = Person("guard", 195, 0, 2, at.x, at.y, {0, 0, 0, 0});     // hp 0 but stays
  file.people[10] = Person("monk", 200, 50, 0, at.x, at.y, {0, 0, 0, 0});    // 200 up: wanders
  file.people[11] = Person("nobody", 0, 0, 0, at.x, at.y, {0, 0, 0, 0});
  characters[11].recordTag = 61;  // left from the last map
  characters[2].profile.shapeId = 3;
  characterCount = kPartySlots;
  SetUpMapPeople(content::EncodePeopleFile(file));

  EXPECT_EQ(characterCount, 100);
  EXPECT_EQ(characters[2].profile.shapeId, 3);  // placeholders are not read
  const CharacterRecord& v = characters[5];
  EXPECT_EQ(v.recordTag, 60u);
  EXPECT_EQ(v.profile.behaviour, 2);
  EXPECT_EQ(v.pixelX, at.x);
  EXPECT_EQ(v.pixelY, at.y);
  EXPECT_EQ(v.homePixelX, at.x);
  EXPECT_EQ(v.homePixelY, at.y);
  EXPECT_EQ(v.cellX, 260);
  EXPECT_EQ(v.cellY, 252);
  EXPECT_EQ((std::array<u16, 4>{v.wanderMinX, v.wanderMinY, v.wanderMaxX, v.wanderMaxY}),
            (std::array<u16, 4>{258, 250, 263, 254}));
  EXPECT_EQ(v.savedHp, 90);
  EXPECT_EQ(v.action, kActionStand);
  EXPECT_GE(v.facing, 1);
  EXPECT_LE(v.facing, 6);
  EXPECT_EQ((std::vector<u16>(v.skills.begin(), v.skills.begin() + 6)), (std::vector<u16>{1, 11, 21, 31, 41, 0}));

  EXPECT_EQ(characters[6].profile.behaviour, 0);
  EXPECT_EQ(characters[7].profile.behaviour, 1);
  EXPECT_EQ(characters[7].pixelX, at.x);
  EXPECT_EQ(characters[8].recordTag, 150u);
  EXPECT_EQ(characters[8].pixelX, 0u);
  EXPECT_EQ(characters[8].pixelY, 0u);
  EXPECT_TRUE(DebugHasLine("ShapePicID = 150 x=" + std::to_string(at.x) + " y=" + std::to_string(at.y) + " HP=0\n"));
  EXPECT_EQ(characters[9].pixelX, at.x);
  EXPECT_EQ(characters[9].profile.behaviour, 2);
  EXPECT_TRUE(DebugHasLine("ShapePicID = 195 x=" + std::to_string(at.x) + " y=" + std::to_string(at.y) + " HP=0\n"));
  EXPECT_EQ(characters[10].profile.behaviour, 2);
  EXPECT_EQ(characters[11].recordTag, 0u);
  EXPECT_EQ(characters[11].pixelX, 0u);
  EXPECT_EQ(characters[12].recordTag, 0u);

  // A missing file: its line, and nothing changes.
  testing::ScratchDataDir dir("people-setup");
  characterCount = kPartySlots;
  ClearDebugLines();
  LoadMapPeople(110);
  EXPECT_TRUE(DebugHasLine("open sty file to add styman failed!\n"));
  EXPECT_EQ(characterCount, kPartySlots);
  EXPECT_EQ(characters[5].recordTag, 60u);
  // A short file: the records it lacks are nobody.
  const content::Bytes whole = content::EncodePeopleFile(file);
  dir.Write("Map/Sty00110", std::vector<u8>(whole.begin(), whole.begin() + 6 * 200 + 20));  // up to record 6's name
  LoadMapPeople(110);
  EXPECT_EQ(characterCount, 100);
  EXPECT_EQ(characters[5].recordTag, 60u);
  EXPECT_EQ(characters[6].recordTag, 0u);
  EXPECT_EQ(characters[7].recordTag, 0u);
}

TEST_F(MapPeople, TheVillagePeople) {
  // The builder itself refuses a start on a blocked cell of the village (the
  // demo's tests make the whole village); here an open map will do.
  content::MapCells open;
  const demo::VillagePeopleFiles files = demo::BuildVillagePeople(open);
  content::MapCells fenced;
  fenced.SetCollision(259, 251, 1);
  EXPECT_THROW(demo::BuildVillagePeople(fenced), std::logic_error);
  ASSERT_EQ(files.people.size(), kPeopleFileBytes);
  const PeopleFile file = ParsePeopleFile(files.people);
  std::vector<u8> shapes;
  for (u32 k = 5; k < kPeopleRecords; ++k) {
    const PersonRecord& p = file.people[k];
    if (p.shapeId == 0) continue;
    shapes.push_back(p.shapeId);
    SCOPED_TRACE(k);
    EXPECT_TRUE(content::Big5ToUtf8(std::string(p.name, strnlen(p.name, sizeof p.name))));
    EXPECT_NE(p.hp, 0);
    const MapCell c = PixelToCell(p.startX, p.startY);
    EXPECT_TRUE(p.wanderBox[0] <= c.x && c.x <= p.wanderBox[2] && p.wanderBox[1] <= c.y && c.y <= p.wanderBox[3]);
    // The villagers stroll; 蘇晴, keeping watch in the party's own shape,
    // stands where she is.
    if (p.shapeId >= 13) {
      EXPECT_LT(p.wanderBox[0], p.wanderBox[2]);
      EXPECT_LT(p.wanderBox[1], p.wanderBox[3]);
    }
  }
  EXPECT_EQ(shapes, (std::vector<u8>{60, 61, 62, 130, 3}));

  // Every person has something to say, and every passage is Big5 talk
  // text ending the talk.
  SetTalkTriggers(files.people);
  talkFile = files.talk;
  for (u32 slot = 5; slot <= 8; ++slot) {
    SCOPED_TRACE(slot);
    const auto t = ChooseTalkTrigger(slot);
    ASSERT_TRUE(t);
    std::array<u8, kTalkBufferBytes> buffer{};
    const auto n = CopyTalkPassage(talkTriggers[*t].textOffset, buffer);
    ASSERT_TRUE(n);
    const std::string text(buffer.begin(), buffer.begin() + *n);
    EXPECT_TRUE(content::Big5ToUtf8(text));
    EXPECT_EQ(text.substr(text.size() - 3), "/oo");
  }
  // Shunzi gives his key once; Auntie Wang's first talk leads to her
  // second, and changes what Shunzi says.
  const u32 key = *ChooseTalkTrigger(7);
  FireTrigger(key);
  EXPECT_EQ(storyFlags[demo::kShunziKeyFlag], 1);
  const u32 first = *ChooseTalkTrigger(5), shunziFirst = *ChooseTalkTrigger(7);
  EXPECT_NE(shunziFirst, key);
  FireTrigger(first);
  EXPECT_EQ(storyFlags[demo::kHeardOfBanditFlag], 1);
  EXPECT_NE(*ChooseTalkTrigger(5), first);
  EXPECT_NE(*ChooseTalkTrigger(7), shunziFirst);
}

}  // namespace
}  // namespace velqara
