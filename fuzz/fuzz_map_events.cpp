// Map event files from any bytes: read into the event table (first as a
// whole file, then again over it, as a second map's load would), the dump
// and its pack give the bytes back, and the automatic events run over the
// table read, with no map loaded.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/event_files.h"
#include "core/bytes.h"
#include "core/data_path.h"
#include "game/game_state.h"
#include "velqara-tool/events_json.h"
#include "world/characters.h"
#include "world/map_events.h"
#include "world/story_flags.h"
#include "world/world_seams.h"

namespace {

using namespace velqara;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    datapath::SetDataDirectory("/nonexistent/velqara-fuzz-events");
    return true;
  }();
  (void)once;
  const ByteSpan input(data, size);
  ResetMapEvents();
  ResetStoryFlags();
  ParseMapEvents(input);
  Check(eventCount == std::min<std::size_t>(size / kMapEventRecordBytes, kMapEventSlots));
  // A second, shorter load over the first.
  ParseMapEvents(input.subspan(size / 2));

  // Dump, pack, the same bytes.
  const nlohmann::ordered_json dump = tool::DumpEventFile(input);
  std::string error;
  const auto packed = tool::PackEventFile(nlohmann::json::parse(dump.dump()), error);
  Check(packed.has_value());
  Check(packed->size() == size && std::equal(packed->begin(), packed->end(), input.begin()));

  // Every event examined and fired over the flags; the story flags and the
  // characters stay inside their arrays whatever the numbers.
  for (u32 i = 0; i < kMapEventSlots + 2; ++i) {
    (void)EventConditionsHold(i);
    (void)MapEventType(i);
    (void)MapEventPerson(i);
    (void)MapExitTarget(static_cast<u8>(i));
  }
  ForceAutoEvents();
  RunAutoEvents();
  for (u32 i = 0; i < eventCount; ++i) ForceMapEvent(i);
  Check(StoryFlag(0) == 1);  // no event can clear flag 0
  ResetCharacters();
  ResetMapEvents();
  ResetGameState();
  return 0;
}
