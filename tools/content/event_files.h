#pragma once
// Writer of a map's event file (Map\EvnNNNNN): 100-byte records, the inverse
// of world/map_events.h's reader.
#include <array>
#include <span>
#include <vector>

#include "content/byte_writer.h"
#include "core/types.h"
#include "world/map_events.h"

namespace velqara::content {

inline constexpr u32 kEventSpareBytes = kMapEventRecordBytes - kEventParamOffset;  // 35

// One record as written: the event, and the bytes of the parameter area that
// its type does not use (kept so that a file read and written again comes
// back byte for byte; zeros for a new record).
struct EventRecord {
  MapEvent event;
  std::array<u8, kEventSpareBytes> spare{};
};

// The 100 bytes of one record. The type's parameters are written over the
// spare bytes. Throws std::invalid_argument for a parameter too large for
// its field, or for overlapping parameters that disagree (a receive event
// keeps p0 as a u32 and p1..p6 as the bytes from the same offset).
Bytes EncodeMapEvent(const EventRecord& record);
Bytes EncodeMapEvent(const MapEvent& event);
// A whole file: the records one after another.
Bytes EncodeEventFile(std::span<const EventRecord> records);
Bytes EncodeEventFile(std::span<const MapEvent> events);

// Reads a record back with its spare bytes (the parameter bytes its type
// uses are zero in `spare`).
EventRecord DecodeEventRecord(ByteSpan record100);

// Builders of the common events; conditions and flag changes are added by
// the caller.
MapEvent MapExitEvent(u16 targetMap, u8 targetEntry);
MapEvent ReceiveMoneyEvent(u32 amount);
// Up to four object ids (each 1..255).
MapEvent ReceiveItemsEvent(std::span<const u8> ids);

}  // namespace velqara::content
