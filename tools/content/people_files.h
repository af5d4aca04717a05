#pragma once
// Writers of a map's people file (Map\StyNNNNN) and talk file (Map\TlkNNNNN),
// the inverses of world/map_people.h's readers.
#include <span>
#include <string_view>

#include "content/byte_writer.h"
#include "core/types.h"
#include "world/map_people.h"

namespace velqara::content {

// The 63008 bytes of a people file. Throws std::invalid_argument for a
// trigger whose fields.slot does not follow from its stored person value
// (person / 200, or 0 for an empty record).
Bytes EncodePeopleFile(const PeopleFile& file);
// The 84 bytes of one trigger record (same check).
Bytes EncodeTalkTrigger(const TalkTriggerRecord& record);

// A used trigger record for the person in `slot` (stored as 200 x slot),
// with no conditions, no flag changes and the passage at `textOffset`.
TalkTriggerRecord TriggerFor(u32 slot, u32 textOffset = kNoPassage);

// A talk file: passages one after another, each a u32 length and its
// bytes (Big5 talk text).
class TalkFileWriter {
 public:
  // Appends a passage; answers its offset, for a trigger's textOffset.
  u32 Add(std::span<const u8> text);
  u32 Add(std::string_view big5) { return Add(std::span(reinterpret_cast<const u8*>(big5.data()), big5.size())); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace velqara::content
