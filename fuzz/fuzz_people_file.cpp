// People files and talk files from any bytes. The input is read three ways:
// as the start of a people file (the person records), as its trigger block
// (placed at the block's offset), and as a talk file whose passages the
// triggers and a few offsets of the input point into. Then the triggers'
// conditions and firing over the story flags, and the set-up of the people.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/bytes.h"
#include "core/data_path.h"
#include "world/characters.h"
#include "world/map_people.h"
#include "world/story_flags.h"

namespace {

using namespace velqara;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    // Nothing to load: the people's image files are not looked for anywhere.
    datapath::SetDataDirectory("/nonexistent/velqara-fuzz-people");
    return true;
  }();
  (void)once;
  const ByteSpan input(data, size);

  // The input as the people file's start.
  const PeopleFile asPeople = ParsePeopleFile(input);
  if (size <= kTalkTriggerBlock)  // the whole trigger block reads as zeros
    for (const TalkTriggerRecord& t : asPeople.triggers) Check(t.person == 0 && t.fields == TalkTrigger{});

  // The input as the trigger block.
  std::vector<u8> file(kTalkTriggerBlock, 0);
  file.insert(file.end(), input.begin(), input.end());
  SetTalkTriggers(file);
  Check(talkTriggerCount <= kTalkTriggerCount);
  for (u32 k = 0; k < kTalkTriggerCount; ++k) {
    const TalkTriggerRecord r = ParseTalkTrigger(ByteSpan(file).subspan(std::min<std::size_t>(file.size(), kTalkTriggerBlock + k * kTalkTriggerBytes)));
    Check(talkTriggers[k].slot == (r.empty() ? 0 : r.person / 200));
  }

  // The input as the talk file.
  talkFile = std::vector<u8>(input.begin(), input.end());
  std::vector<u8> buffer(size > 0 ? data[0] : 0);
  std::vector<u32> offsets = {0, 1, 4, static_cast<u32>(size), static_cast<u32>(size) - 4, kNoPassage};
  for (std::size_t i = 0; i + 4 <= std::min<std::size_t>(size, 64); i += 4) offsets.push_back(LoadU32(data + i));
  for (const TalkTrigger& t : talkTriggers) offsets.push_back(t.textOffset);
  for (u32 o : offsets) {
    const auto n = CopyTalkPassage(o, buffer);
    if (n) Check(*n <= buffer.size() && o + 4ull + *n <= size);
  }
  std::vector<u8> full(kTalkBufferBytes);
  for (u32 o : offsets) (void)CopyTalkPassage(o, full);

  // Conditions and firing, whatever the flag numbers.
  ClearStoryFlags();
  for (u32 k = 0; k < kTalkTriggerCount; ++k) {
    if (TriggerConditionsHold(k)) FireTrigger(k);
    if (k % 97 == 0) (void)ChooseTalkTrigger(k % kPeopleRecords);
  }
  Check(storyFlags[0] == 1);
  Check(std::all_of(storyFlags.begin(), storyFlags.end(), [](u8 f) { return f <= 1; }));

  // The people set up from the input's records.
  characterCount = static_cast<u16>(size > 1 ? data[1] % 8 : 5);
  const u16 before = characterCount;
  SetUpMapPeople(input);
  Check(characterCount == std::max<u16>(before, kPeopleRecords));
  // Slots below the count kept their state (only their profiles are new).
  for (u32 k = std::max<u32>(before, kPeoplePlaceholders); k < kPeopleRecords; ++k) {
    const CharacterRecord& r = characters[k];
    Check(r.recordTag == r.profile.shapeId);
    Check(r.profile.shapeId == 0 || (r.facing >= 1 && r.facing <= 6));
  }

  ResetMapPeople();
  return 0;
}
