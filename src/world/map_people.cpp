/*
 * Reads a map's people file and talk file and turns them into game state. ParsePeopleFile and
 * ParseTalkTrigger decode zero-padded bytes, SetTalkTriggers fills the shared trigger table, and
 * SetUpMapPeople copies person records into the character slots and readies each new slot at its
 * start pixel. Talk goes through ChooseTalkTrigger, which picks a trigger by person slot and story
 * flags, and then through CopyTalkPassage. CopyTalkPassage reads that trigger's passage from the
 * talk file that LoadTalkFile loaded, so the talk file has to be loaded first.
 */
#include "world/map_people.h"

#include <algorithm>
#include <cstring>

#include "core/clock.h"
#include "core/debug.h"
#include "core/numbered_file.h"
#include "core/random.h"
#include "gfx/pixel_layout.h"
#include "world/character_images.h"
#include "world/characters.h"
#include "world/movement.h"
#include "world/story_flags.h"

namespace velqara {

std::array<TalkTrigger, kTalkTriggerCount> talkTriggers{};
u32 talkTriggerCount = 0;
std::optional<std::vector<u8>> talkFile;

namespace {

// The file's bytes, padded with zeros to the people file's size.
std::vector<u8> Padded(ByteSpan bytes) {
  // Copying at most 63008 bytes and leaving the rest zero lets every fixed record offset below be
  // read whatever the file's size.
  std::vector<u8> out(kPeopleFileBytes, 0);
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), kPeopleFileBytes), out.begin());
  return out;
}

void ReadFlags(const u8* p, std::array<u32, 4>& flags) {
  for (u32 i = 0; i < 4; ++i) flags[i] = LoadU32(p + 4 * i);
}

constexpr std::array<u16, 5> kFirstMoves = {1, 11, 21, 31, 41};

}  // namespace

std::string PeopleFileName(u32 mapNumber) { return NumberedFileName("Map", "\\Sty", mapNumber); }
std::string TalkFileName(u32 mapNumber) { return NumberedFileName("Map", "\\Tlk", mapNumber); }

TalkTriggerRecord ParseTalkTrigger(ByteSpan record) {
  u8 b[kTalkTriggerBytes] = {};
  std::copy_n(record.begin(), std::min<std::size_t>(record.size(), kTalkTriggerBytes), b);
  TalkTriggerRecord r;
  r.person = LoadU32(b);
  TalkTrigger& t = r.fields;
  // The slot is the first word divided by the 200-byte person record size, so 1000 gives slot 5;
  // an empty record keeps slot 0.
  t.slot = r.empty() ? 0 : r.person / kPersonRecordBytes;
  ReadFlags(b + 4, t.needSet);
  ReadFlags(b + 20, t.setOnFire);
  ReadFlags(b + 36, t.needClear);
  ReadFlags(b + 52, t.clearOnFire);
  t.textOffset = LoadU32(b + 68);
  t.kept72 = LoadU32(b + 72);
  std::copy_n(b + 76, 8, t.kept76.begin());
  return r;
}

PeopleFile ParsePeopleFile(ByteSpan bytes) {
  const std::vector<u8> file = Padded(bytes);
  PeopleFile out;
  for (u32 k = 0; k < kPeopleRecords; ++k)
    std::memcpy(&out.people[k], file.data() + k * kPersonRecordBytes, kPersonRecordBytes);
  for (u32 k = 0; k < kTalkTriggerCount; ++k)
    out.triggers[k] = ParseTalkTrigger(ByteSpan(file).subspan(kTalkTriggerBlock + k * kTalkTriggerBytes, kTalkTriggerBytes));
  return out;
}

void SetTalkTriggers(ByteSpan peopleFile) {
  talkTriggers.fill(TalkTrigger{});
  talkTriggerCount = 0;
  const std::vector<u8> file = Padded(peopleFile);
  for (u32 k = 0; k < kTalkTriggerCount; ++k) {
    const TalkTriggerRecord r =
        ParseTalkTrigger(ByteSpan(file).subspan(kTalkTriggerBlock + k * kTalkTriggerBytes, kTalkTriggerBytes));
    // An empty record leaves its entry zeroed, so table indexes stay equal to record indexes. A
    // zero first word is not the empty marker, so a missing file's zero padding makes all 512
    // records triggers of slot 0 with no flags.
    if (r.empty()) continue;
    talkTriggers[k] = r.fields;
    ++talkTriggerCount;
  }
}

void LoadTalkTriggers(u32 mapNumber) {
  const auto file = ReadNumberedFile("Map", "\\Sty", mapNumber);
  SetTalkTriggers(file ? ByteSpan(*file) : ByteSpan());
}

void LoadTalkFile(u32 mapNumber) {
  talkFile.reset();
  talkFile = ReadNumberedFile("Map", "\\Tlk", mapNumber);
}

bool TriggerConditionsHold(u32 index) {
  if (index >= kTalkTriggerCount) return false;
  const TalkTrigger& t = talkTriggers[index];
  return FlagConditionsHold(t.needSet, t.needClear);
}

void FireTrigger(u32 index) {
  if (index >= kTalkTriggerCount) return;
  const TalkTrigger& t = talkTriggers[index];
  ApplyFlagChanges(t.setOnFire, t.clearOnFire);
}

std::optional<u32> ChooseTalkTrigger(u32 slot) {
  std::optional<u32> chosen;
  // Later records overwrite earlier matches, so the highest-numbered trigger whose flags hold
  // wins.
  for (u32 k = 0; k < kTalkTriggerCount; ++k)
    if (talkTriggers[k].slot == slot && TriggerConditionsHold(k)) chosen = k;
  return chosen;
}

std::optional<u32> CopyTalkPassage(u32 offset, std::span<u8> buffer) {
  if (!talkFile || offset == kNoPassage) return std::nullopt;
  const std::vector<u8>& f = *talkFile;
  u32 length = 0;
  if (!ReadU32(f, offset, length)) return std::nullopt;
  const std::size_t start = static_cast<std::size_t>(offset) + 4;
  // The copy stops at the smallest of three sizes: the stored length, the bytes after the length
  // word, and the buffer. With a 100-byte file, offset 90 and length 20, the passage starts at 94
  // and only 6 bytes are copied.
  const std::size_t n = std::min<std::size_t>({length, f.size() - start, buffer.size()});
  std::copy_n(f.begin() + static_cast<std::ptrdiff_t>(start), n, buffer.begin());
  return static_cast<u32>(n);
}

void SetUpMapPeople(ByteSpan peopleFile) {
  const PeopleFile file = ParsePeopleFile(peopleFile);
  // Profiles of slots 5..99 are replaced from the file even below characterCount; the loop below
  // resets world state only from characterCount on.
  for (u32 k = kPeoplePlaceholders; k < kPeopleRecords; ++k) characters[k].profile = file.people[k];
  for (u32 k = characterCount; k < kPeopleRecords; ++k) {
    CharacterRecord& r = characters[k];
    ResetWorldState(r);
    const u8 shape = r.profile.shapeId;
    // A slot nobody fills is not in use, whoever held it on the last map.
    if (shape == 0) r.recordTag = 0;
    if (shape != 0) {
      r.recordTag = shape;
      // Hostile shapes 100..189 get behaviour 1 and shapes 200 and up get 2. Shapes under 13 get
      // 0, and shapes 13..99 and 190..199 keep the behaviour stored in the file.
      if (IsHostileShape(shape)) r.profile.behaviour = 1;
      else if (shape >= 200) r.profile.behaviour = 2;
      else if (shape < 13) r.profile.behaviour = 0;
      u32 x = r.profile.startX, y = r.profile.startY;
      if (shape >= 100 && shape <= 199 && r.profile.hp == 0)
        DebugPrint("ShapePicID = %d x=%d y=%d HP=%d\n", shape, static_cast<int>(x), static_cast<int>(y), r.profile.hp);
      if (IsHostileShape(shape) && r.profile.hp == 0) x = y = 0;  // a beaten enemy stays away
      r.savedHp = r.profile.hp;
      PlaceAtPixel(r, x, y);
      r.homePixelX = x;
      r.homePixelY = y;
      r.wanderMinX = r.profile.wanderBox[0];
      r.wanderMinY = r.profile.wanderBox[1];
      r.wanderMaxX = r.profile.wanderBox[2];
      r.wanderMaxY = r.profile.wanderBox[3];
      LoadCharacterAnimation(r, shape);
      LoadCharacterImages(r, shape, SpriteLayoutCode());
      r.action = kActionStand;
      SetStepSizes(r);
      r.facing = static_cast<u8>(RandomRange(1, 7));
      r.idleLast = r.idleNow = TimeGetTime();
      // Every new person starts with moves 1, 11, 21, 31 and 41 in its first five skill places.
      std::copy(kFirstMoves.begin(), kFirstMoves.end(), r.skills.begin());
    }
    // Every slot is counted, filled or not, so characterCount ends at 100 and a second call sets
    // up nothing.
    ++characterCount;
  }
}

void LoadMapPeople(u32 mapNumber) {
  const auto file = ReadDataFile(PeopleFileName(mapNumber));
  if (!file) {
    DebugPrint("open sty file to add styman failed!\n");
    return;
  }
  SetUpMapPeople(*file);
}

void ResetMapPeople() {
  talkTriggers.fill(TalkTrigger{});
  talkTriggerCount = 0;
  talkFile.reset();
}

}  // namespace velqara
